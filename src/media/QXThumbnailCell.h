#pragma once

#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/ui/AccessibilityButtonCell.h"
#include "platform/ui/ButtonCell.h"

#include <optional>

// One item of the thumbnail grid: the picture fitted into a square at the top of the cell (in a flipped view),
// optionally on a framed box with a soft shadow, with a reflection and a link arrow, a selection outline when
// highlighted, and the title below the square. Assistive applications see a pressable layout item titled by the
// cell's title, placed at its rectangle in the grid that draws it (the cell's control view).
class QXThumbnailCell : public platform::ButtonCell, public platform::AccessibilityButtonCell {
public:
    QXThumbnailCell() = default;
    std::shared_ptr<platform::Cell> copy() const override { return std::make_shared<QXThumbnailCell>(*this); }

    bool hiQuality() const { return m_hiQuality; }
    void setHiQuality(bool on) { m_hiQuality = on; }
    bool linkMarker() const { return m_linkMarker; }
    void setLinkMarker(bool on) { m_linkMarker = on; }
    bool drawsImageBackground() const { return m_drawImageBackground; }
    void setDrawsImageBackground(bool on) { m_drawImageBackground = on; }
    bool drawReflection() const { return m_drawReflection; }
    void setDrawReflection(bool on) { m_drawReflection = on; }
    bool roundedConers() const { return m_roundedConers; }
    void setRoundedConers(bool on) { m_roundedConers = on; }
    const std::optional<platform::Color>& selectionColor() const { return m_selectionColor; }
    void setSelectionColor(std::optional<platform::Color> color) { m_selectionColor = std::move(color); }
    const std::optional<platform::Image>& markerImage() const;
    const platform::Color& textColor() const { return m_textColor; }
    void setTextColor(platform::Color color) { m_textColor = std::move(color); }

    platform::Size imageSizeForCellSize(platform::Size size) const;
    platform::Rect imageFrameWithFrame(const platform::Rect& frame) const;
    // The picture redrawn at its frame's size at half opacity; nothing without a picture.
    std::optional<platform::Image> dragImageWithFrame(const platform::Rect& frame) const;
    // Where the title goes: below the square of the picture.
    static platform::Rect titleFrameWithFrame(const platform::Rect& frame);
    void drawWithFrame(const platform::Rect& frame, platform::View& view) override;

    // Accessibility (QXThumbnailCell+Accessibility.cpp).
    std::string accessibilityCellTitle() const { return title(); }
    std::string accessibilityRole() const { return platform::AccessibilityLayoutItemRole; }
    std::string accessibilityRoleDescription() const;
    std::vector<std::string> accessibilityAttributeNames() override;
    platform::AccessibilityValue accessibilityAttributeValue(const std::string& attribute) override;
    void accessibilityPerformAction(const std::string& action) override;

protected:
    platform::ButtonCell& accessibilityButtonCell() override { return *this; }

private:
    bool m_hiQuality = false;
    bool m_linkMarker = false;
    mutable std::optional<platform::Image> m_markerImage;
    std::optional<platform::Color> m_selectionColor;
    bool m_drawImageBackground = false;
    bool m_drawReflection = false;
    bool m_roundedConers = false;
    platform::Color m_textColor = platform::Color::blackColor();
};
