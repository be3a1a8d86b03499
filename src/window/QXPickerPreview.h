#pragma once

#include "platform/foundation/PropertyValue.h"
#include "platform/graphics/GeometryTypes.h"
#include "platform/graphics/Image.h"

#include <cstdint>
#include <optional>
#include <string>

// The pictures of the choices of the style and shape pickers, drawn at the grid's cell size: a style file as the
// sample map wearing it, a branch frame of its shape, a task bar and a connection line with their style values.
class QXPickerPreview {
public:
    // The sample map with the style file applied, in that layout; none when the file does not open as a style.
    static std::optional<platform::Image> stylePreview(const std::string& path, const std::string& layoutName,
                                                       platform::Size size);
    // A branch frame of that frame type in the colours of a root (or a main) branch.
    static platform::Image shapePreview(int32_t frameType, bool root, platform::Size size);
    // A task bar in the colours, border and height the dictionary's "task.standard." (or "task.summery.") values give.
    static platform::Image taskShapePreview(const platform::PropertyValue::Dictionary& values, bool summary,
                                            platform::Size size);
    // A connection curve in the dictionary's line colour, width and dash, with an arrow head when it has one.
    static platform::Image connectionPreview(const platform::PropertyValue::Dictionary& values, platform::Size size);
};
