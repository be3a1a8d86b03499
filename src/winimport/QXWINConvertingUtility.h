#pragma once

#include <cstdint>
#include <optional>
#include <string>

// Storage labels of the Windows edition turned into the model's numbers; 0 for a label not in a table.
class QXWINConvertingUtility {
public:
    static int32_t convertWinStorageLabelToBranchStyleFrameType(const std::optional<std::string>& label);
    static int32_t convertWinStorageLabelToBranchStyleLineType(const std::optional<std::string>& label);
    static int32_t convertWinStorageLabelToBranchCollapserType(const std::optional<std::string>& label);
    // Mind map 0, left-right 2, timeline 4, top-down 1.
    static int32_t convertWinStorageLabelToDocumentLayoutIndex(const std::optional<std::string>& label);
};
