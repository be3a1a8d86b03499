/*
 * Maps storage labels to numbers through one static table per kind of label, each built on the
 * first call that needs it. The lookups share a helper that treats a missing label like an unknown
 * one. Since 0 is also a listed value, as for "SubNodeMM" or "CDocumentNode", callers cannot tell
 * a known label from an unknown one by the result.
 */
#include "winimport/QXWINConvertingUtility.h"

#include <map>

namespace {

int32_t lookUp(const std::map<std::string, int32_t>& table, const std::optional<std::string>& label) {
    if (!label)
        return 0;
    auto found = table.find(*label);
    return found != table.end() ? found->second : 0;
}

} // namespace

int32_t QXWINConvertingUtility::convertWinStorageLabelToBranchStyleFrameType(const std::optional<std::string>& label) {
    static const std::map<std::string, int32_t> table = [] {
        std::map<std::string, int32_t> frames = {
            {"CShapeSubSquare", 1}, {"CTDSubNode", 1},           {"SubNodeMM", 0},          {"SubNodeMM_Image", 0},
            {"CMZVSubNode", 0},     {"CShapeSimpleNodeView", 0}, {"CSubNodeHandDrawn", 10}, {"CMZVMainNode1", 4},
        };
        // The two rows differ only for the second style. "MapStyle2RootNodeMM" takes first[1],
        // which is 1, whereas "MapStyle2RootNodeLR_Image" takes second[1], which is 3. The loop
        // counts from 0 but the labels from 1, hence the style + 1 below, and ten styles with six
        // endings add 60 labels to the fixed ones.
        const int32_t first[10] = {4, 1, 2, 3, 5, 6, 7, 8, 9, 10};
        const int32_t second[10] = {4, 3, 2, 3, 5, 6, 7, 8, 9, 10};
        for (int style = 0; style < 10; ++style) {
            const std::string stem = "MapStyle" + std::to_string(style + 1) + "RootNode";
            for (const char* ending : {"MM", "MM_Image", "LR"})
                frames[stem + ending] = first[style];
            for (const char* ending : {"LR_Image", "TD", "TD_Image"})
                frames[stem + ending] = second[style];
        }
        return frames;
    }();
    return lookUp(table, label);
}

int32_t QXWINConvertingUtility::convertWinStorageLabelToBranchStyleLineType(const std::optional<std::string>& label) {
    static const std::map<std::string, int32_t> table = {
        {"CMZVLineBranch", 1},    {"CSubNodeHandDrawn", 2}, {"CCrossCurvedBranchView", 3}, {"CCurvedLineBranch", 4},
        {"CArrowBranchView1", 5}, {"CArrowBranchView", 6},  {"CMZVMainBranch2", 7},
    };
    return lookUp(table, label);
}

int32_t QXWINConvertingUtility::convertWinStorageLabelToBranchCollapserType(const std::optional<std::string>& label) {
    static const std::map<std::string, int32_t> table = {
        {"CCollapsedView", 0},      {"CLRCollapsedView", 0}, {"CSquareRoundCollapsedView", 2},
        {"CRoundCollapsedView", 1}, {"CMMCollapsedView", 0}, {"CTLCollapsedView", 0},
    };
    return lookUp(table, label);
}

int32_t QXWINConvertingUtility::convertWinStorageLabelToDocumentLayoutIndex(const std::optional<std::string>& label) {
    static const std::map<std::string, int32_t> table = {
        {"CDocumentNode", 0},         {"CMMDocumentNode", 0}, {"CLRDocumentNode", 2},
        {"CTimeLineDocumentNode", 4}, {"CTDDocumentNode", 1},
    };
    return lookUp(table, label);
}
