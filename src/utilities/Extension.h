#pragma once

#include "platform/graphics/GeometryTypes.h"
#include "platform/ui/PrintInfo.h"
#include "platform/ui/Printers.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

// Screen geometry: window coordinates have their origin at the bottom-left of the first screen, y up;
// display coordinates at its top-left, y down.

// The height of the first screen's frame; 0 without a screen.
double zeroScreenHeight();
// The union of the frames of all screens.
platform::Rect allScreensFrame();
platform::Point convertFromCGCoordinatePoint(platform::Point point);
platform::Point convertToCGCoordinatePoint(platform::Point point);
platform::Rect convertFromCGCoordinateRect(const platform::Rect& rect);
platform::Rect convertToCGCoordinateRect(const platform::Rect& rect);

// The papers of the print information's printer, from each paper's printer-description name to its
// localized name; none when the printing system cannot be asked or has no printer of that name.
std::optional<std::map<std::string, std::string>> papers(const platform::PrintInfo& printInfo);
// The same choice over a given list of printers: the last of that name wins.
std::optional<std::map<std::string, std::string>>
papersOfPrinter(const std::string& printerName,
                const std::optional<std::vector<platform::PrinterDescription>>& printers);
