#include "utilities/HSImageSetCell.h"

#include "platform/foundation/Exception.h"
#include "platform/graphics/BezierPath.h"
#include "platform/graphics/Graphics.h"

#include <algorithm>
#include <cmath>

using namespace platform;

std::shared_ptr<Cell> HSImageSetCell::copy() const {
    auto cell = std::make_shared<HSImageSetCell>();
    cell->m_images = m_images;
    return cell;
}

void HSImageSetCell::setImagesValue(const Value& value) {
    if (std::holds_alternative<std::monostate>(value))
        m_images.clear();
    else if (auto* image = std::get_if<Image>(&value))
        m_images = {*image};
    else if (auto* images = std::get_if<std::vector<Image>>(&value))
        m_images = *images;
    else if (std::get<PropertyValue>(value).isNull())
        m_images.clear();
    else
        assertionFailure("Invalid class for setObjectValue:");
}

std::optional<Image> HSImageSetCell::image() const {
    return m_images.empty() ? std::nullopt : std::optional<Image>(m_images.back());
}

void HSImageSetCell::setImage(const std::optional<Image>& image) {
    if (image)
        m_images = {*image};
    else
        m_images.clear();
}

Size HSImageSetCell::cellSize() const {
    if (m_images.empty())
        return {20, 16};
    float width = 1;
    for (const auto& image : m_images)
        width += float(std::min(image.size().width, 16.0) + 1);
    return {std::max(20.0, double(width)), 16};
}

void HSImageSetCell::drawWithFrame(const Rect& f, View& view) {
    if (m_images.empty()) {
        Cell::drawWithFrame(f, view);
        return;
    }
    double x = f.minX() + std::floor((f.width() - cellSize().width) / 2);
    double y = f.minY() + (m_imageAlignment == 0 ? std::floor((f.height() - 16) / 2) : 0);
    Graphics::StateGuard guard;
    BezierPath::clipRect(f);
    for (const auto& image : m_images) {
        image.drawInRect({x, y, 16, 16}, {}, CompositingOperation::SourceOver, 1.0, true);
        x += 17;
    }
}
