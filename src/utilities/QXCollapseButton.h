#pragma once

#include "platform/graphics/Image.h"
#include "platform/ui/Button.h"

#include <optional>

// A disclosure-triangle toggle over a tiled background: "triangle_off" collapsed, "triangle_on" open.
class QXCollapseButton : public platform::Button {
public:
    explicit QXCollapseButton(platform::Rect frame = {});
    const std::optional<platform::Image>& alternateImage() const { return m_alternateImage; }
    void drawRect(const platform::Rect& rect) override;

private:
    std::optional<platform::Image> m_bkgImage;
    std::optional<platform::Image> m_image;
    std::optional<platform::Image> m_alternateImage;
};
