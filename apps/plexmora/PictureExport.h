#pragma once

#include <memory>
#include <optional>
#include <string>

class QXDocumentNode;
namespace platform {
struct Error;
}

// Whether the path names a picture of the map by its extension: .png, .pdf or .svg (any case).
bool isPictureExportPath(const std::string& path);

// Lays the document out in the layout (its own map layout when none is given; "gantt" draws a project's Gantt
// chart with its time scale, from the dates the caller planned) and writes the whole map as a
// PNG, PDF or SVG picture by the path's extension, `scale` pixels (or points) per canvas unit. The file is
// replaced only once the picture is complete.
bool exportPicture(const std::shared_ptr<QXDocumentNode>& document, const std::string& path,
                   const std::optional<std::string>& layoutName, double scale, platform::Error* error);
