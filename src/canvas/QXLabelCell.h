/*
 * Declares a cell that shows one text as given, takes no hits, and can be measured for a given
 * width without changing its layout.
 */
#pragma once

#include "canvas/QXLayoutCell.h"
#include "canvas/QXTextMeasurer.h"

// A single run of ready text with its attributes.
class QXLabelCell : public QXLayoutCell {
public:
    using QXLayoutCell::QXLayoutCell;

    void setContentsString(const std::string& text, const QXTextAttributes& attributes);
    const std::string& contents() const { return m_text; }
    const QXTextAttributes& contentsAttributes() const { return m_attributes; }
    platform::Size cellSize();
    void layout() override;
    void invalidateLayout() override;
    platform::Size sizeToFitWidth(float width);
    // Gives the unwrapped size whatever the height.
    platform::Size sizeToFitHeight(float height);
    // Returns the given width unchanged, even if the text is narrower, with the height it needs
    // when wrapped there.
    platform::Size sizeWithWidth(float width);
    void setDrawsText(bool flag);
    bool hitTest(platform::Point) override { return false; }
    void draw() override;

private:
    platform::Size boundingSize(double width);

    std::string m_text;
    QXTextAttributes m_attributes;
    // Hides the text without affecting its measured size.
    bool m_disableDrawing = false;
    bool m_validTextLayout = false;
};
