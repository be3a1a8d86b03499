#pragma once

#include "canvas/QXLayoutCell.h"
#include "canvas/QXSelectionCell_Resizing.h"
#include "canvas/QXTextMeasurer.h"

// The branch number in front of a title ("1.2. "), in the branch text attributes; it never wraps and is at
// least as wide as the minimum branch length.
class QXNumberingCell : public QXLayoutCell, public QXSelectionCell_Resizing {
public:
    using QXLayoutCell::QXLayoutCell;

    bool isFloating() const { return false; }
    platform::Size cellTextSize();
    platform::Size cellBoxSize() const { return m_boxSize == platform::Size() ? platform::Size{200, 1000} : m_boxSize; }
    platform::Size cellSize();
    void setBoxSize(platform::Size size);
    void layout() override;
    void invalidateLayout() override;
    void setDrawsText(bool flag);
    bool hitTest(platform::Point) override { return false; }
    void draw() override;
    QXResizingState resizing_state() override;
    void resizing_setState(const QXResizingState& state) override;
    void resizing_setFrame(const platform::Rect& frame, int tracksX, int tracksY) override;
    const std::string& text() {
        ensureText();
        return m_text;
    }

private:
    void ensureText();

    std::string m_text;
    QXTextAttributes m_attributes;
    bool m_disableDrawing = false;
    bool m_validTextLayout = false;
    platform::Size m_textSize;
    platform::Size m_boxSize;
    uint64_t m_lineBreak = 2;
    QXTextMeasurer::Layout m_lines;
};
