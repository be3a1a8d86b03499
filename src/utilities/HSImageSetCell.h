#pragma once

#include "platform/foundation/PropertyValue.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Cell.h"

#include <optional>
#include <variant>
#include <vector>

// Shows an array of images as a row of 16 x 16 icons, 17 points apart.
class HSImageSetCell : public platform::Cell {
public:
    // What the cell can be given: nothing, one image, an array of images, or another object (refused).
    using Value = std::variant<std::monostate, platform::Image, std::vector<platform::Image>, platform::PropertyValue>;

    HSImageSetCell() = default;
    // A copy of the images; the alignment is not copied.
    std::shared_ptr<platform::Cell> copy() const override;

    const std::vector<platform::Image>& images() const { return m_images; }
    // Nothing empties the cell; one image becomes a one-image array; any other object fails the assertion
    // "Invalid class for setObjectValue:".
    void setImagesValue(const Value& value);
    // The last image.
    std::optional<platform::Image> image() const;
    void setImage(const std::optional<platform::Image>& image);
    uint64_t imageAlignment() const { return m_imageAlignment; }
    void setImageAlignment(uint64_t alignment) { m_imageAlignment = alignment; }

    platform::Size cellSize() const override;
    void drawWithFrame(const platform::Rect& frame, platform::View& view) override;

private:
    std::vector<platform::Image> m_images;
    uint64_t m_imageAlignment = 0;
};
