#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

enum class TextAlignment { Left, Right, Center, Justified, Natural };

struct TextTab {
    TextAlignment alignment = TextAlignment::Left;
    double location = 0; // points from the leading margin

    friend bool operator==(const TextTab&, const TextTab&) = default;
};

// One level of a list: a marker format such as "{disc}" or "({decimal})".
struct TextList {
    std::string markerFormat;
    uint64_t listOptions = 0;
    int64_t startingItemNumber = 1;

    // The marker of an item: the format with its "{...}" token replaced; empty for an unknown token.
    std::string markerForItemNumber(int64_t itemNumber) const;

    friend bool operator==(const TextList&, const TextList&) = default;
};

// A row of a table: the paragraph's cells, each ended by a tab, stand side by side in equal columns. Rows
// that follow each other with rising numbers make one table.
struct TextTableBlock {
    int64_t columns = 1;
    int64_t row = 0;

    friend bool operator==(const TextTableBlock&, const TextTableBlock&) = default;
};

// Paragraph settings; lengths in points. tailIndent is measured from the trailing margin when zero or negative.
struct ParagraphStyle {
    TextAlignment alignment = TextAlignment::Natural;
    double firstLineHeadIndent = 0;
    double headIndent = 0;
    double tailIndent = 0;
    std::vector<TextTab> tabStops;
    double lineSpacing = 0;
    double paragraphSpacing = 0;
    double paragraphSpacingBefore = 0;
    double lineHeightMultiple = 0;
    double minimumLineHeight = 0;
    double maximumLineHeight = 0;
    std::vector<TextList> textLists; // outermost first
    std::vector<TextTableBlock> textBlocks; // the table row the paragraph is; outermost first

    friend bool operator==(const ParagraphStyle&, const ParagraphStyle&) = default;
};

} // namespace platform
