#pragma once

#include "canvas/QXLayoutCell.h"
#include "canvas/QXSelectionCell_Resizing.h"
#include "canvas/QXTextMeasurer.h"

#include <memory>
#include <utility>
#include <vector>

class QXBranchNode;

// A node's text on the canvas: a branch title, a floating comment or a connection label. It
// measures the text's natural size and its size in a box, draws it line by line, and underlines misspelled
// words when the context shows spelling.
class QXTextCell : public QXLayoutCell, public QXSelectionCell_Resizing {
public:
    // Accessibility (QXLayoutCell+Accessibility.cpp).
    bool isAccessibilityCellActive() override { return true; }
    std::optional<std::string> accessibilityCellTitle() override;
    using QXLayoutCell::QXLayoutCell;

    bool isFloating() const;
    platform::Size cellTextSize();
    // The document's minimum branch length, as read with the text layout.
    float branchMinLength();
    platform::Size cellBoxSize();
    platform::Size cellSize();
    void setBoxSize(platform::Size size);
    platform::Size boxSize() const { return m_boxSize; }
    void layout() override;
    void invalidateLayout() override;
    void setDrawsText(bool flag);
    bool isVisible() override;
    bool hitTest(platform::Point point) override;
    void draw() override;
    // A left press on a floating comment: a double press edits it in place; otherwise as trackFloatingPress.
    bool trackMouse(const platform::Event& event) override;
    // Lines wrap within the box (0) or keep their natural width (4).
    uint64_t lineBreak() const { return m_keepsLines ? 4 : 0; }

    const std::string& text() const { return m_text; }
    // Misspelled byte ranges (location, length) of the text.
    const std::vector<std::pair<size_t, size_t>>& misspellRanges() const;
    std::optional<std::string> misspellWordAtPoint(platform::Point point);
    void correctSpellingAtPoint(const std::string& replacement, platform::Point point);
    void spellingChanged();

    // Floating comments: their offset and text width.
    QXResizingState resizing_state() override;
    void resizing_setState(const QXResizingState& state) override;
    void resizing_setFrame(const platform::Rect& frame, int tracksX, int tracksY) override;

private:
    void ensureText();
    void calcLayout();
    // The branch's title, with its dates for a root branch on the timeline (made in `composed`).
    const std::string& branchText(QXBranchNode* branch, std::string& composed) const;
    void checkSpelling(const std::string* text);
    QXTextAttributes attributes() const;
    // The attributes the text was laid out with (none before it was).
    const QXTextAttributes& textAttributes() const;
    std::optional<std::pair<size_t, size_t>> misspellRangeAtPoint(platform::Point point);

    std::string m_text;
    std::shared_ptr<const QXTextAttributes> m_attributes; // cells of equal attributes share one copy
    // Made for text with misspelled words only: a map's titles are many.
    std::unique_ptr<std::vector<std::pair<size_t, size_t>>> m_misspellRanges;
    platform::Size m_textSize;
    platform::Size m_boxSize;
    double m_containerWidth = 1200;
    QXTextMeasurer::Layout m_lines;
    float m_branchMinLength = 0; // the document's, read with the text layout: every size asked reads it
    // Flags of a bit each: with the length above they fill one word.
    bool m_keepsLines : 1 = false; // lines keep their natural width rather than wrapping within the box
    bool m_hasStorage : 1 = false;
    bool m_disableDrawing : 1 = false;
    bool m_validTextLayout : 1 = false;
    bool m_reloadSpelling : 1 = false;
};
