#include "utilities/Extension.h"

#include "platform/graphics/Screen.h"

using platform::Point;
using platform::Rect;
using platform::Screen;

double zeroScreenHeight() {
    auto screens = Screen::screens();
    return screens.empty() ? 0 : screens.front().frame().height();
}

Rect allScreensFrame() {
    Rect all;
    for (const Screen& screen : Screen::screens())
        all = all.united(screen.frame());
    return all;
}

Point convertFromCGCoordinatePoint(Point point) {
    return {point.x, zeroScreenHeight() - point.y};
}

Point convertToCGCoordinatePoint(Point point) {
    return convertFromCGCoordinatePoint(point);
}

Rect convertFromCGCoordinateRect(const Rect& rect) {
    return {rect.origin.x, zeroScreenHeight() - rect.origin.y - rect.size.height, rect.size.width, rect.size.height};
}

Rect convertToCGCoordinateRect(const Rect& rect) {
    return convertFromCGCoordinateRect(rect);
}

std::optional<std::map<std::string, std::string>>
papersOfPrinter(const std::string& printerName,
                const std::optional<std::vector<platform::PrinterDescription>>& printers) {
    if (!printers)
        return std::nullopt;
    const platform::PrinterDescription* found = nullptr;
    for (const auto& printer : *printers)
        if (printer.name == printerName)
            found = &printer;
    if (!found)
        return std::nullopt;
    std::map<std::string, std::string> result;
    for (const auto& paper : found->papers)
        if (!paper.ppdName.empty() && !paper.localizedName.empty())
            result[paper.ppdName] = paper.localizedName;
    return result;
}

std::optional<std::map<std::string, std::string>> papers(const platform::PrintInfo& printInfo) {
    return papersOfPrinter(printInfo.printerName(), platform::localPrinters());
}
