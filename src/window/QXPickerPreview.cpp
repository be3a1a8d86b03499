/*
 * Draws small sample pictures into images of the size the caller asks for, each on the same white,
 * framed ground. A style file is opened as a document and its map exported as a picture, while a
 * branch shape borrows its look from a fresh map that is kept for later calls. Task bars and
 * connection lines are drawn directly from a dictionary of style values, where a missing value or
 * one of the wrong type falls back to a default.
 */
#include "window/QXPickerPreview.h"

#include "canvas/QXShapeDrawer.h"
#include "document/QXDocument.h"
#include "exporting/QXMapPreview.h"
#include "model/QXDocumentNode.h"
#include "model/QXLayoutNode.h"
#include "model/QXStyleNode.h"
#include "model/QXStyleSheetNode.h"
#include "platform/graphics/BezierPath.h"
#include "platform/graphics/Graphics.h"
#include "utilities/QXCustomXMLAttributes.h"

#include <cmath>

namespace {

using platform::Color;
using platform::PropertyValue;

// Gives no colour for a missing key or a value that is not a string, so that the caller can put
// its own default in place.
std::optional<Color> colorValue(const PropertyValue::Dictionary& values, const std::string& key) {
    auto found = values.find(key);
    if (found == values.end() || !found->second.isString())
        return std::nullopt;
    return NSColorFromString(found->second.stringValue());
}

// The fallback also stands in for a value of another type, such as a number stored as a string.
double numberValue(const PropertyValue::Dictionary& values, const std::string& key, double fallback) {
    auto found = values.find(key);
    return found != values.end() && found->second.isNumber() ? found->second.realValue() : fallback;
}

// White with a thin grey frame, the ground every drawn choice stands on.
void drawGround(const platform::Rect& bounds) {
    Color::whiteColor().setFill();
    platform::BezierPath::fillRect(bounds);
    Color::gray(0.8).setStroke();
    // The half-point inset puts the middle of a one-point line half a point inside the edge, so
    // the whole line stays within the image.
    platform::BezierPath::withRect(bounds.insetBy(0.5, 0.5)).stroke();
}

// The master styles of a fresh map, so that previews never touch a document of the user's.
QXStyleNode* sampleStyle(bool root) {
    // Made on first use and kept for the later previews; if making it fails, the next call tries
    // again.
    static std::shared_ptr<QXDocument> document;
    if (!document)
        document = QXDocument::withType(QXPlexmoraDocumentType, nullptr);
    auto node = document ? document->documentNode() : nullptr;
    auto layout = node ? node->layoutForName("mindmap") : nullptr;
    // A root takes the style of master 2, another branch that of master 3. The result is null when
    // the document, its node or the layout is missing.
    return layout ? layout->styleSheet()->styleForMaster(root ? 2 : 3).get() : nullptr;
}

} // namespace

std::optional<platform::Image> QXPickerPreview::stylePreview(const std::string& path, const std::string& layoutName,
                                                             platform::Size size) {
    auto document = QXDocument::withContentsOfFile(path, nullptr);
    auto node = document ? document->documentNode() : nullptr;
    if (!node)
        return std::nullopt;
    // The map is asked for 4 points smaller each way, which leaves room for the frame around it.
    auto map = QXMapPreview::exportPicture(*node, layoutName, QXMapPreview::AllIncluded,
                                           {size.width - 4, size.height - 4});
    return platform::Image::withSize(size, true, [&](const platform::Rect& bounds) {
        drawGround(bounds);
        // The page colour covers the white ground but stays one point inside, so the grey frame
        // remains visible. A style without a page colour keeps the white.
        if (auto style = node->styleSheet()->styleForMaster(1))
            if (auto page = style->documentPageColor()) {
                page->setFill();
                platform::BezierPath::fillRect(bounds.insetBy(1, 1));
            }
        // A failed export still gives a picture, only without the map: ground, frame and page
        // colour.
        if (!map)
            return;
        // Centred by the picture's real size, which may differ from the size asked for. The origin
        // is rounded to whole points so that the picture is not blurred by a fractional offset.
        const platform::Size picture = map->size();
        map->drawInRect({std::round((bounds.width() - picture.width) / 2),
                         std::round((bounds.height() - picture.height) / 2), picture.width, picture.height});
    });
}

platform::Image QXPickerPreview::shapePreview(int32_t frameType, bool root, platform::Size size) {
    return platform::Image::withSize(size, false, [&](const platform::Rect& bounds) {
        drawGround(bounds);
        // A cell of 100 by 60 gives insets of 18 and 15, so the shape gets 64 by 30 in the middle.
        const double insetX = std::round(bounds.width() * 0.18), insetY = std::round(bounds.height() * 0.25);
        platform::Graphics::StateGuard guard;
        QXShapeDrawer::drawShape(frameType, bounds.insetBy(insetX, insetY), sampleStyle(root), {});
    });
}

platform::Image QXPickerPreview::taskShapePreview(const PropertyValue::Dictionary& values, bool summary,
                                                  platform::Size size) {
    // These prefixes are keys of the style dictionary, spelling included; a changed letter would
    // make every lookup fall back to its default.
    const std::string prefix = summary ? "task.summery." : "task.standard.";
    return platform::Image::withSize(size, false, [&](const platform::Rect& bounds) {
        drawGround(bounds);
        // A bar height of 10 is drawn 14 high. The upper limit leaves 4 points above and below,
        // and std::clamp needs it to be no less than 4, so the image must be at least 12 points
        // high.
        const double height = std::clamp(numberValue(values, prefix + "barheight", 10) * 1.4, 4.0, bounds.height() - 8);
        // A radius above half the height would not fit the bar: 14 high allows at most 7, which
        // gives round ends.
        const double corner = std::min(numberValue(values, prefix + "border.cornerwidth", 0), height / 2);
        platform::Rect bar{bounds.minX() + 6, std::round(bounds.midY() - height / 2), bounds.width() - 12, height};
        auto path = platform::BezierPath::withRoundedRect(bar, corner, corner);
        colorValue(values, prefix + "fillcolor1").value_or(Color::gray(0.75)).setFill();
        path.fill();
        if (summary) {
            // The ends of a summary bar point down at its first and last subtask.
            for (double x : {bar.minX(), bar.maxX()}) {
                platform::BezierPath end;
                // The triangle is at most a quarter of the bar wide, so the two ends do not meet
                // on a short bar. The sign turns both inwards, to the right at the left end and to
                // the left at the right end.
                const double w = std::min(6.0, bar.width() / 4), dir = x == bar.minX() ? 1 : -1;
                end.moveTo({x, bar.minY()});
                end.lineTo({x + dir * w, bar.minY()});
                end.lineTo({x, bar.minY() - w});
                end.closePath();
                end.fill();
            }
        }
        path.setLineWidth(1);
        colorValue(values, prefix + "border.color").value_or(Color::gray(0.3)).setStroke();
        path.stroke();
    });
}

platform::Image QXPickerPreview::connectionPreview(const PropertyValue::Dictionary& values, platform::Size size) {
    return platform::Image::withSize(size, false, [&](const platform::Rect& bounds) {
        drawGround(bounds);
        const double width = std::clamp(numberValue(values, "connection.line.width", 1), 0.5, 6.0);
        const platform::Point start{bounds.minX() + 8, bounds.minY() + 8};
        const platform::Point end{bounds.maxX() - 8, bounds.maxY() - 10};
        platform::BezierPath curve;
        curve.moveTo(start);
        // Both control points lie at the middle x, level with their own end, so the curve leaves
        // and arrives horizontally.
        curve.curveTo(end, {bounds.midX(), start.y}, {bounds.midX(), end.y});
        curve.setLineWidth(width);
        const auto dash = int64_t(numberValue(values, "connection.line.dash", 0));
        if (dash == 1)
            curve.setLineDash({width * 4, width * 2}, 0);
        else if (dash >= 2)
            curve.setLineDash({width, width * 2}, 0);
        const Color color = colorValue(values, "connection.line.color").value_or(Color::blackColor());
        color.setStroke();
        curve.stroke();
        if (numberValue(values, "connection.arrow.type.end", 0) > 0) {
            // The head grows with the line: a width of 2 gives 7 points in length and height. It
            // needs no rotation because the curve arrives horizontally at its tip.
            const double head = 4 + width * 1.5;
            platform::BezierPath arrow;
            arrow.moveTo(end);
            arrow.lineTo({end.x - head, end.y - head / 2});
            arrow.lineTo({end.x - head, end.y + head / 2});
            arrow.closePath();
            color.setFill();
            arrow.fill();
        }
    });
}
