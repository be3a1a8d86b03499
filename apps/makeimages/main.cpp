/*
 * Draws a fixed set of small pictures with vector paths and saves them as image files. A picture
 * is a function without parameters that paints into the current graphics context at fixed
 * coordinates, so its numbers only fit the size that main or writeBackgrounds passes for it.
 * Painting order is layering: later shapes cover earlier ones, which is why branches are drawn
 * before the boxes at their ends. write turns one such function into a PNG, and main chains these
 * calls so that the first failure ends the run with exit code 1.
 */
#include "Drawing.h"

#include "platform/foundation/Error.h"
#include "platform/graphics/BezierPath.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/TextLayout.h"

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <tuple>

// Draws the images of the import and pack-and-go progress panels (48 by 48 points, y downwards), the map's
// attachment marker, the object list's link images and the outline's column images (32 by 32) and the overview's
// moving pointer (16 by 16), the splash window's picture (420 by 260), the documents' thumbnails of each layout
// (128 by 128),
// and writes them as PNG files into a folder. Given a second folder, it also draws the page backgrounds the
// map offers (64 by 64 points, at one and two pixels per point) and the "no background" preview of their
// chooser.
namespace {

using platform::BezierPath;
using platform::Color;
using platform::Point;
using platform::Rect;

using drawing::fill;
using drawing::stroke;

// The round caps reach half the width past both ends: a line from x = 14 to 34 with width 2 covers
// 13 to 35. Leave that much room when an end has to stay clear of another shape.
void line(Point from, Point to, const Color& color, double width) {
    BezierPath path;
    path.moveTo(from);
    path.lineTo(to);
    path.setLineCapStyle(BezierPath::LineCap::Round);
    stroke(path, color, width);
}

// A sheet of paper with its top right corner folded.
void page(const Rect& rect, const Color& edge) {
    // The fold has a fixed size, so the rectangle must be wider and higher than 10. For the text
    // document's page, x 9 to 39 from y 4, the cut runs from (29, 4) to (39, 14).
    const double fold = 10;
    BezierPath sheet;
    sheet.moveTo({rect.minX(), rect.minY()});
    sheet.lineTo({rect.maxX() - fold, rect.minY()});
    sheet.lineTo({rect.maxX(), rect.minY() + fold});
    sheet.lineTo({rect.maxX(), rect.maxY()});
    sheet.lineTo({rect.minX(), rect.maxY()});
    sheet.closePath();
    fill(sheet, Color::whiteColor());
    stroke(sheet, edge, 1.5);
    // The flap is painted after the sheet, and its closing edge runs along the sheet's diagonal
    // cut, so both outlines meet there.
    BezierPath corner;
    corner.moveTo({rect.maxX() - fold, rect.minY()});
    corner.lineTo({rect.maxX() - fold, rect.minY() + fold});
    corner.lineTo({rect.maxX(), rect.minY() + fold});
    corner.closePath();
    fill(corner, Color::gray(0.85));
    stroke(corner, edge, 1.5);
}

// A text document: a page with lines of text and a heading bar.
void drawText() {
    const Color blue = Color::rgb(0.16, 0.36, 0.72);
    page({{9, 4}, {30, 40}}, Color::gray(0.45));
    // The bar ends at x = 27, two points before the fold begins at 29.
    fill(BezierPath::withRect({{13, 10}, {14, 4}}), blue);
    // The last line is shorter, like the end of a paragraph.
    for (double y : {19.0, 24.0, 29.0, 34.0})
        line({14, y}, {y == 34.0 ? 26.0 : 34.0, y}, blue, 2);
}

// Slides: a stack of two landscape slides, the front one with a title and a bar chart.
void drawSlides() {
    const Color edge = Color::gray(0.4);
    const Color warm = Color::rgb(0.86, 0.38, 0.16);
    // The back slide sits 5 to the right of the front one and 7 above it, and is painted first so
    // that the front one hides the rest of it.
    auto back = BezierPath::withRoundedRect({{9, 7}, {34, 25}}, 2, 2);
    fill(back, Color::gray(0.92));
    stroke(back, edge, 1.2);
    auto front = BezierPath::withRoundedRect({{4, 14}, {34, 25}}, 2, 2);
    fill(front, Color::whiteColor());
    stroke(front, edge, 1.5);
    // The slide's outline is 1.5 wide and centred on its edge, so it reaches 0.75 inwards. The
    // title bar starts at 4 + 0.75 and is 34 - 1.5 wide to fill just the space inside the outline.
    fill(BezierPath::withRect({{4.75, 14.75}, {32.5, 5}}), warm);
    const double heights[] = {6, 10, 14};
    // The bars stand on y = 35, and since y grows downwards their top is 35 minus the height: the
    // third one starts at x = 26, y = 21.
    for (int i = 0; i < 3; ++i)
        fill(BezierPath::withRect({{10 + i * 8.0, 35 - heights[i]}, {5, heights[i]}}),
             i == 2 ? warm : Color::rgb(0.95, 0.7, 0.45));
}

// A cross-platform map: a centre topic with four branches, and two arrows going round.
void drawMap() {
    const Color green = Color::rgb(0.12, 0.55, 0.45);
    const Point centre{24, 24};
    const Point ends[] = {{8, 10}, {40, 10}, {8, 38}, {40, 38}};
    for (auto end : ends) {
        BezierPath branch;
        branch.moveTo(centre);
        // Both control points lie halfway across, one at the height of the centre and one at the
        // height of the end, so the branch leaves and arrives horizontally. For the end (8, 10)
        // they are (16, 24) and (16, 10).
        branch.curveTo(end, {(centre.x + end.x) / 2, centre.y}, {(centre.x + end.x) / 2, end.y});
        stroke(branch, green, 2.5);
        auto leaf = BezierPath::withOval({{end.x - 5, end.y - 3.5}, {10, 7}});
        fill(leaf, Color::rgb(0.8, 0.93, 0.88));
        stroke(leaf, green, 1.5);
    }
    // The topic comes after the loop because it has to cover the point where the branches start.
    auto topic = BezierPath::withRoundedRect({{14, 18}, {20, 12}}, 4, 4);
    fill(topic, green);
    stroke(topic, Color::rgb(0.05, 0.35, 0.28), 1);
}

// Pack and go: a closed box with tape and an arrow leaving it.
void drawPackage() {
    const Color cardboard = Color::rgb(0.78, 0.6, 0.38);
    const Color edge = Color::rgb(0.45, 0.32, 0.16);
    auto box = BezierPath::withRect({{5, 18}, {28, 24}});
    fill(box, cardboard);
    stroke(box, edge, 1.5);
    // The lid shares the box's top edge, from (5, 18) to (33, 18), and is shifted 6 to the right
    // at its upper edge to look tilted back.
    BezierPath lid;
    lid.moveTo({5, 18});
    lid.lineTo({11, 10});
    lid.lineTo({39, 10});
    lid.lineTo({33, 18});
    lid.closePath();
    fill(lid, Color::rgb(0.86, 0.7, 0.48));
    stroke(lid, edge, 1.5);
    fill(BezierPath::withRect({{16, 18}, {6, 24}}), Color::rgb(0.93, 0.86, 0.7));
    const Color arrow = Color::rgb(0.15, 0.6, 0.25);
    // The shaft runs 4 points into the head, whose base is at x = 37, so the head hides the
    // shaft's round end.
    line({27, 30}, {41, 30}, arrow, 4);
    BezierPath head;
    head.moveTo({45, 30});
    head.lineTo({37, 23});
    head.lineTo({37, 37});
    head.closePath();
    fill(head, arrow);
}

// The marker of a branch with attachments (notes, links, files), shown 20 by 20 points: a sheet with lines
// of writing and a paper clip over its top edge, drawn strongly enough to read at that size.
void drawAttachmentMarker() {
    const Color edge = Color::gray(0.3);
    auto sheet = BezierPath::withRect({{7, 5}, {19, 24}});
    fill(sheet, Color::whiteColor());
    stroke(sheet, edge, 2);
    for (double y : {14.0, 19.0, 24.0})
        line({11, y}, {y == 24.0 ? 17.0 : 22.0, y}, Color::gray(0.45), 2);
    // One open path: up the left side, over the sheet's top edge at y = 5, down to 13, round a
    // lower bend and up again to (20, 6). It is stroked after the sheet so that the wire lies on
    // top.
    BezierPath clip;
    clip.moveTo({11, 11});
    clip.lineTo({11, 3});
    clip.curveTo({16, 3}, {11, 0}, {16, 0});
    clip.lineTo({16, 13});
    clip.curveTo({20, 13}, {16, 16}, {20, 16});
    clip.lineTo({20, 6});
    clip.setLineCapStyle(BezierPath::LineCap::Round);
    stroke(clip, Color::rgb(0.16, 0.36, 0.72), 2.2);
}

// The object list's link types and browse button, drawn on 32 by 32 and shown at 16 by 16.
const Color LinkBlue = Color::rgb(0.16, 0.36, 0.72);

void drawLinkFile() {
    page({{7, 3}, {18, 26}}, Color::gray(0.3));
    // The fold of this page reaches down to y = 13, so lines from 14 on may run under it to x =
    // 21.
    for (double y : {14.0, 19.0, 24.0})
        line({11, y}, {21, y}, LinkBlue, 2);
}

void drawLinkFolder() {
    BezierPath folder;
    folder.moveTo({3, 8});
    folder.lineTo({12, 8});
    folder.lineTo({15, 11});
    folder.lineTo({29, 11});
    folder.lineTo({29, 26});
    folder.lineTo({3, 26});
    folder.closePath();
    fill(folder, Color::rgb(0.55, 0.72, 0.93));
    stroke(folder, LinkBlue, 2);
}

void drawLinkWeb() {
    auto globe = BezierPath::withOval({{4, 4}, {24, 24}});
    fill(globe, Color::rgb(0.85, 0.92, 1));
    stroke(globe, LinkBlue, 2);
    stroke(BezierPath::withOval({{11, 4}, {10, 24}}), LinkBlue, 1.5);
    // The globe has its centre at (16, 16) and radius 12. Six points above or below the centre it
    // is about 10.4 wide to each side, so the outer parallels run from 6 to 26 and end at the rim.
    line({4, 16}, {28, 16}, LinkBlue, 1.5);
    line({6, 10}, {26, 10}, LinkBlue, 1.2);
    line({6, 22}, {26, 22}, LinkBlue, 1.2);
}

void drawLinkMail() {
    auto envelope = BezierPath::withRect({{3, 8}, {26, 17}});
    fill(envelope, Color::whiteColor());
    stroke(envelope, LinkBlue, 2);
    // The flap stays an open path, as the envelope's outline already draws the top edge between
    // its two ends.
    BezierPath flap;
    flap.moveTo({3, 8});
    flap.lineTo({16, 18});
    flap.lineTo({29, 8});
    stroke(flap, LinkBlue, 2);
}

void drawNoLink() {
    stroke(BezierPath::withOval({{5, 5}, {22, 22}}), Color::gray(0.45), 2.5);
    // The ends lie about 9.9 from the centre of a ring with radius 11, and with their round caps
    // they run into the ring without crossing it.
    line({9, 23}, {23, 9}, Color::gray(0.45), 2.5);
}

void drawBrowse() {
    for (double x : {8.0, 16.0, 24.0})
        fill(BezierPath::withOval({{x - 2.5, 13.5}, {5, 5}}), Color::gray(0.3));
}

// The overview's moving pointer, 16 by 16 with its hot spot at (7, 7): arrows in four directions.
void drawMoveCursor() {
    const Color ink = Color::blackColor();
    // The cross is centred on 7.5, the middle of pixel 7, and not on the image's centre at 8, so
    // that it agrees with the hot spot.
    line({7.5, 1.5}, {7.5, 13.5}, ink, 1.5);
    line({1.5, 7.5}, {13.5, 7.5}, ink, 1.5);
    // Each entry holds an arrow's tip and the two corners of its base. The first one names the
    // tuple type, since the type of the list could not be deduced from bare braces; the others
    // take it over.
    for (auto [tip, a, b] : {std::tuple<Point, Point, Point>{{7.5, 0.5}, {5, 3.5}, {10, 3.5}},
                             {{7.5, 14.5}, {5, 11.5}, {10, 11.5}},
                             {{0.5, 7.5}, {3.5, 5}, {3.5, 10}},
                             {{14.5, 7.5}, {11.5, 5}, {11.5, 10}}}) {
        BezierPath head;
        head.moveTo(tip);
        head.lineTo(a);
        head.lineTo(b);
        head.closePath();
        fill(head, ink);
    }
}

// The outline's column images, drawn on 32 by 32 and shown at 16 by 16 in the headers and the picture, comment
// and attachment cells: a framed landscape, a note balloon, a paper clip, a row of two icons and a flag.
void drawColumnPicture() {
    auto frame = BezierPath::withRect({{4, 7}, {24, 19}});
    fill(frame, Color::rgb(0.78, 0.88, 0.98));
    BezierPath hill;
    hill.moveTo({4, 26});
    hill.lineTo({12, 15});
    hill.lineTo({18, 21});
    hill.lineTo({22, 17});
    hill.lineTo({28, 26});
    hill.closePath();
    fill(hill, Color::rgb(0.25, 0.6, 0.3));
    fill(BezierPath::withOval({{20, 9}, {5, 5}}), Color::rgb(0.95, 0.75, 0.15));
    // The frame is stroked last because the hill's base lies on the frame's lower edge, y = 26,
    // and would otherwise cover the inner half of that line.
    stroke(frame, Color::gray(0.3), 2);
}

void drawColumnComment() {
    // Balloon and tail form one outline, so no line separates them; the tail leaves the lower edge
    // at x = 15, points to (9, 27) and returns at x = 10.
    BezierPath balloon;
    balloon.moveTo({4, 6});
    balloon.lineTo({28, 6});
    balloon.lineTo({28, 21});
    balloon.lineTo({15, 21});
    balloon.lineTo({9, 27});
    balloon.lineTo({10, 21});
    balloon.lineTo({4, 21});
    balloon.closePath();
    fill(balloon, Color::rgb(1, 0.93, 0.45));
    stroke(balloon, Color::rgb(0.55, 0.45, 0.1), 2);
    for (double y : {11.0, 16.0})
        line({8, y}, {24, y}, Color::rgb(0.55, 0.45, 0.1), 1.5);
}

void drawColumnAttachment() {
    BezierPath clip;
    clip.moveTo({12, 22});
    clip.lineTo({12, 8});
    clip.curveTo({12, 4}, {19, 4}, {19, 8});
    clip.lineTo({19, 25});
    clip.curveTo({19, 30}, {9, 30}, {9, 25});
    clip.lineTo({9, 11});
    // A second moveTo starts a separate piece of wire in the same path, so that one stroke draws
    // both with the same colour and width.
    clip.moveTo({22, 11});
    clip.lineTo({22, 22});
    clip.setLineCapStyle(BezierPath::LineCap::Round);
    stroke(clip, LinkBlue, 2.5);
}

void drawColumnIcons() {
    fill(BezierPath::withOval({{3, 9}, {13, 13}}), Color::rgb(0.95, 0.7, 0.1));
    stroke(BezierPath::withOval({{3, 9}, {13, 13}}), Color::rgb(0.6, 0.4, 0.05), 1.5);
    auto square = BezierPath::withRoundedRect({{17, 9}, {12, 13}}, 3, 3);
    fill(square, Color::rgb(0.85, 0.25, 0.25));
    stroke(square, Color::rgb(0.5, 0.1, 0.1), 1.5);
}

void drawColumnIndicators() {
    line({9, 4}, {9, 28}, Color::gray(0.3), 2.5);
    // The flag starts at x = 10, while the pole reaches to 10.25 (9 plus half of 2.5), so no gap
    // shows between them.
    BezierPath flag;
    flag.moveTo({10, 5});
    flag.lineTo({26, 9});
    flag.lineTo({10, 16});
    flag.closePath();
    fill(flag, Color::rgb(0.85, 0.2, 0.15));
}

// Saves one drawing as name plus ".png" in a folder that must already exist. The result is false
// when the file cannot be written, after a message on stderr, and main relies on it to stop.
// Drawings made for another size than 48 by 48 have to pass theirs, as nothing scales them to fit.
bool write(const std::filesystem::path& folder, const std::string& name, const std::function<void()>& draw,
           platform::Size size = {48, 48}) {
    auto image = platform::Image::withSize(size, true, [&](const Rect&) { draw(); });
    platform::Error error;
    auto path = (folder / (name + ".png")).string();
    if (image.pngRepresentation().writeToFile(path, true, &error))
        return true;
    std::fprintf(stderr, "makeimages: cannot save '%s': %s\n", path.c_str(), error.localizedDescription().c_str());
    return false;
}

// ---- The splash window's picture ----

constexpr platform::Size SplashSize{420, 260};

// A deep blue card with a small map on it: a central topic joined to four branches, the program's name below,
// and a dark band at the bottom where the window writes its copyright line.
void drawSplash() {
    auto* graphics = platform::Graphics::current();
    // The gradient covers the whole card, so it has to be painted before anything else.
    graphics->drawLinearGradient({0, 0}, {0, SplashSize.height}, Color::rgb(0.13, 0.29, 0.56),
                                 Color::rgb(0.05, 0.12, 0.27));
    // The band takes the last 34 points, y 226 to 260. The name's rectangle further down ends at
    // 212 and so stays above it.
    fill(BezierPath::withRect({{0, SplashSize.height - 34}, {SplashSize.width, 34}}), Color::rgb(0.03, 0.07, 0.17));
    const Point centre{210, 92};
    const Color branch = Color::rgb(0.55, 0.76, 1.0);
    const Point ends[] = {{90, 46}, {84, 136}, {330, 46}, {336, 136}};
    for (const auto& end : ends) {
        BezierPath path;
        path.moveTo(centre);
        // The same curve as in the map icon, with control points halfway between centre and end;
        // the leaf, centred on the end, then covers where the line stops.
        path.curveTo(end, {(centre.x + end.x) / 2, centre.y}, {(centre.x + end.x) / 2, end.y});
        stroke(path, branch, 3);
        auto leaf = BezierPath::withRoundedRect({{end.x - 26, end.y - 10}, {52, 20}}, 10, 10);
        fill(leaf, Color::rgb(0.93, 0.96, 1.0));
        stroke(leaf, branch, 2);
    }
    auto topic = BezierPath::withRoundedRect({{centre.x - 48, centre.y - 20}, {96, 40}}, 14, 14);
    fill(topic, Color::rgb(0.98, 0.62, 0.18));
    stroke(topic, Color::whiteColor(), 2.5);
    platform::TextRunAttributes name;
    name.font = platform::Font::boldSystemFont(34);
    name.foregroundColor = Color::whiteColor();
    platform::LayoutParagraphStyle centred;
    centred.alignment = platform::TextAlignment::Center;
    // The rectangle spans the full width of the card, so centred text ends up in the middle of the
    // picture whatever its length, as long as it fits on one line.
    platform::TextLayout("Plexmora", name, centred).drawInRect({{0, 164}, {SplashSize.width, 48}});
}

// ---- Document thumbnails: a plain picture of each layout on a white sheet (128 by 128) ----

constexpr platform::Size ThumbnailSize{128, 128};

// Has to be the first call of a thumbnail, since it paints the whole area white. The frame is set
// in by half a point, so that its line of width 1 fills exactly the outermost point on each side.
void thumbnailSheet() {
    fill(BezierPath::withRect({{0, 0}, ThumbnailSize}), Color::whiteColor());
    stroke(BezierPath::withRect({{0.5, 0.5}, {127, 127}}), Color::gray(0.7), 1);
}

// A central topic with six branches.
void drawMindMapThumbnail() {
    thumbnailSheet();
    const Color blue = Color::rgb(0.16, 0.36, 0.72);
    const Point centre{64, 64};
    // The two ends at y = 64 are level with the centre, so their curves become straight lines. The
    // leaves reach 13 to each side of an end, which puts the outer ones at x = 3 and 125, inside
    // the frame.
    const Point ends[] = {{22, 26}, {16, 64}, {22, 102}, {106, 26}, {112, 64}, {106, 102}};
    for (const auto& end : ends) {
        BezierPath branch;
        branch.moveTo(centre);
        branch.curveTo(end, {(centre.x + end.x) / 2, centre.y}, {(centre.x + end.x) / 2, end.y});
        stroke(branch, blue, 2.5);
        auto leaf = BezierPath::withRoundedRect({{end.x - 13, end.y - 6}, {26, 12}}, 5, 5);
        fill(leaf, Color::rgb(0.87, 0.92, 1.0));
        stroke(leaf, blue, 1.5);
    }
    auto topic = BezierPath::withRoundedRect({{40, 52}, {48, 24}}, 8, 8);
    fill(topic, Color::rgb(0.98, 0.62, 0.18));
    stroke(topic, Color::rgb(0.6, 0.33, 0.05), 1.5);
}

// Rows of an outline, indented by level.
void drawOutlineThumbnail() {
    thumbnailSheet();
    const Color text = Color::gray(0.45);
    const Color bullet = Color::rgb(0.16, 0.36, 0.72);
    // Each row is a level and the length of its text line. A level moves the row 16 to the right:
    // the row {2, 52} has its bullet at 46 and its line from 58 to 110.
    const std::pair<int, double> rows[] = {{0, 70}, {1, 60}, {2, 44}, {2, 52}, {1, 64}, {0, 76}, {1, 50}, {2, 40}};
    double y = 16;
    for (const auto& [level, length] : rows) {
        const double x = 14 + level * 16;
        fill(BezierPath::withOval({{x, y - 3}, {6, 6}}), bullet);
        line({x + 12, y}, {x + 12 + length, y}, level == 0 ? Color::gray(0.2) : text, level == 0 ? 3 : 2);
        // Eight rows 13.5 apart, starting at 16, put the last one at 110.5. More rows need a
        // smaller step to stay on the sheet.
        y += 13.5;
    }
}

// A time line with ticks and events above and below it.
void drawTimelineThumbnail() {
    thumbnailSheet();
    const Color axis = Color::gray(0.3);
    const Color event = Color::rgb(0.12, 0.55, 0.45);
    line({10, 64}, {118, 64}, axis, 3);
    // The ticks stand at 14, 27, 40 and so on up to 105, as 118 is excluded. The events below use
    // every second one of them (27, 53, 79, 105), so a new spacing means moving the events too.
    for (double x = 14; x < 118; x += 13)
        line({x, 58}, {x, 70}, axis, 1.5);
    const std::pair<double, double> events[] = {{27, 34}, {53, 94}, {79, 34}, {105, 94}};
    for (const auto& [x, y] : events) {
        // The stem runs to the middle of the event's box, which is painted afterwards and hides
        // that end.
        line({x, 64}, {x, y}, event, 1.5);
        auto box = BezierPath::withRoundedRect({{x - 13, y - 7}, {26, 14}}, 4, 4);
        fill(box, Color::rgb(0.8, 0.93, 0.88));
        stroke(box, event, 1.5);
    }
}

// A Gantt chart: a task table beside bars laid out in time.
void drawGanttThumbnail() {
    thumbnailSheet();
    const Color grid = Color::gray(0.85);
    const Color bar = Color::rgb(0.16, 0.36, 0.72);
    fill(BezierPath::withRect({{1, 1}, {126, 16}}), Color::gray(0.93));
    line({40, 1}, {40, 127}, Color::gray(0.7), 1);
    // The time grid continues from the table's border at x = 40 in steps of 16 and starts at y =
    // 17, where the header strip ends.
    for (double x = 56; x < 127; x += 16)
        line({x, 17}, {x, 127}, grid, 1);
    // Each task is the start and length of its bar on the x axis. Start plus length has to stay
    // below 127, the inside of the frame; the last task ends at 122.
    const std::pair<double, double> tasks[] = {{44, 30}, {64, 36}, {90, 24}, {60, 18}, {76, 40}, {104, 18}};
    double y = 28;
    for (const auto& [start, length] : tasks) {
        line({8, y}, {32, y}, Color::gray(0.45), 2);
        fill(BezierPath::withRoundedRect({{start, y - 5}, {length, 10}}, 2, 2), bar);
        y += 17;
    }
}

// ---- Page backgrounds: tiles that repeat without seams ----

void drawPaperTile() {
    fill(BezierPath::withRect({{0, 0}, {64, 64}}), Color::rgb(0.99, 0.97, 0.92));
    // The step of 8 divides the tile's height of 64: the last line is at 60 and the next tile's
    // first at 64 + 4, again 8 apart. The other repeating tiles keep the same rule with their own
    // steps.
    for (double y = 4; y < 64; y += 8)
        line({0, y}, {64, y}, Color::rgb(0.93, 0.9, 0.83), 0.5);
}

void drawGridTile() {
    fill(BezierPath::withRect({{0, 0}, {64, 64}}), Color::whiteColor());
    // Starting at 0.5 makes a line of width 1 fill exactly the first point of the tile. At 0 half
    // of it would fall outside the edge.
    for (double at = 0.5; at < 64; at += 16) {
        line({at, 0}, {at, 64}, Color::rgb(0.82, 0.88, 0.96), 1);
        line({0, at}, {64, at}, Color::rgb(0.82, 0.88, 0.96), 1);
    }
}

void drawDotsTile() {
    fill(BezierPath::withRect({{0, 0}, {64, 64}}), Color::rgb(0.97, 0.98, 0.99));
    // The centres lie half a step from the edges (8, 24, 40, 56), so no dot is cut by a seam and
    // the distance across it is 16 as well.
    for (double y = 8; y < 64; y += 16)
        for (double x = 8; x < 64; x += 16)
            fill(BezierPath::withOval({{x - 1.5, y - 1.5}, {3, 3}}), Color::rgb(0.75, 0.8, 0.88));
}

void drawStripesTile() {
    fill(BezierPath::withRect({{0, 0}, {64, 64}}), Color::rgb(0.96, 0.99, 0.96));
    // The stripes run down to the right at 45 degrees and start outside the tile to fill its lower
    // left half. The stripe from x = 16 leaves the right edge at y = 48, just where the one from
    // -48 enters at the left, so neighbouring tiles join.
    for (double at = -64; at < 128; at += 16)
        line({at, 0}, {at + 64, 64}, Color::rgb(0.86, 0.94, 0.86), 5);
}

void drawWavesTile() {
    fill(BezierPath::withRect({{0, 0}, {64, 64}}), Color::rgb(0.94, 0.97, 1.0));
    for (double y = 8; y < 64; y += 16) {
        BezierPath wave;
        wave.moveTo({0, y});
        // Both halves begin and end at the height y, with the slope given by 16 across and 6 up.
        // It is the same at x = 0, 32 and 64, so the wave has no kink in the middle or at the
        // seam.
        wave.curveTo({32, y}, {16, y - 6}, {16, y + 6});
        wave.curveTo({64, y}, {48, y - 6}, {48, y + 6});
        stroke(wave, Color::rgb(0.78, 0.87, 0.97), 1.5);
    }
}

void drawLinenTile() {
    fill(BezierPath::withRect({{0, 0}, {64, 64}}), Color::rgb(0.95, 0.94, 0.91));
    // The two directions are drawn in turn, so which thread lies on top changes from crossing to
    // crossing.
    for (double at = 1; at < 64; at += 4) {
        line({at, 0}, {at, 64}, Color::rgb(0.9, 0.88, 0.84), 1);
        line({0, at + 1}, {64, at + 1}, Color::rgb(0.92, 0.9, 0.86), 1);
    }
}

// The chooser's tile for no background: white, framed, crossed out by one red line.
void drawNoBackground() {
    // The preview is 64 by 48, not square like the tiles, and has to match the size
    // writeBackgrounds gives it.
    fill(BezierPath::withRect({{0, 0}, {64, 48}}), Color::whiteColor());
    line({6, 42}, {58, 6}, Color::rgb(0.85, 0.15, 0.12), 2);
    stroke(BezierPath::withRect({{0.5, 0.5}, {63, 47}}), Color::blackColor(), 1);
}

// Writes the tiles into the folder itself and the preview, as a TIFF, into its subfolder
// "bgicons". It stops at the first file that cannot be saved and returns false; files written
// before that stay.
bool writeBackgrounds(const std::filesystem::path& folder) {
    const std::pair<const char*, void (*)()> tiles[] = {{"Paper", drawPaperTile},     {"Grid", drawGridTile},
                                                        {"Dots", drawDotsTile},       {"Stripes", drawStripesTile},
                                                        {"Waves", drawWavesTile},     {"Linen", drawLinenTile}};
    // This also creates the folder itself if needed and accepts existing ones. A failure is thrown
    // as an exception, not returned.
    std::filesystem::create_directories(folder / "bgicons");
    for (const auto& [name, draw] : tiles)
        for (double scale : {1.0, 2.0}) {
            // The drawing code is the same for both scales and keeps counting in 64 by 64 points;
            // only the number of pixels differs. The function pointer is copied into the lambda
            // under its own name, because before C++20 a structured binding cannot be captured
            // directly.
            auto image = platform::Image::withSize({64, 64}, true, [draw = draw](const Rect&) { draw(); }, scale);
            auto path = (folder / (std::string(name) + (scale > 1 ? "@2x.png" : ".png"))).string();
            platform::Error error;
            if (!image.pngRepresentation().writeToFile(path, true, &error)) {
                std::fprintf(stderr, "makeimages: cannot save '%s': %s\n", path.c_str(),
                             error.localizedDescription().c_str());
                return false;
            }
        }
    auto none = platform::Image::withSize({64, 48}, true, [](const Rect&) { drawNoBackground(); });
    auto path = (folder / "bgicons" / "bgtilenone.tiff").string();
    platform::Error error;
    if (none.tiffRepresentation().writeToFile(path, true, &error))
        return true;
    std::fprintf(stderr, "makeimages: cannot save '%s': %s\n", path.c_str(), error.localizedDescription().c_str());
    return false;
}

} // namespace

int main(int argc, char** argv) {
    // The first folder has to exist, since write does not create it. The second one is not
    // checked, because writeBackgrounds makes it. Wrong arguments give exit code 2, a failed file
    // 1.
    if (argc < 2 || argc > 3 || !std::filesystem::is_directory(argv[1])) {
        std::fprintf(stderr, "Usage: makeimages FOLDER [BACKGROUNDS-FOLDER]\n");
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    // The && chain stops at the first failure, so later images are not attempted. The size at the
    // end of a call belongs to the coordinates of its drawing; calls without one use 48 by 48.
    bool written = write(folder, "i_word", drawText) && write(folder, "i_powerpoint", drawSlides) &&
                   write(folder, "i_zvdx", drawMap) && write(folder, "i_packngo", drawPackage) &&
                   write(folder, "canvas_attachment_indicator", drawAttachmentMarker, {32, 32}) &&
                   write(folder, "object_link_file", drawLinkFile, {32, 32}) &&
                   write(folder, "object_link_folder", drawLinkFolder, {32, 32}) &&
                   write(folder, "object_link_web", drawLinkWeb, {32, 32}) &&
                   write(folder, "object_link_mail", drawLinkMail, {32, 32}) &&
                   write(folder, "object_nolink", drawNoLink, {32, 32}) &&
                   write(folder, "object_browse", drawBrowse, {32, 32}) &&
                   write(folder, "canvas_move_cursor", drawMoveCursor, {16, 16}) &&
                   write(folder, "outline_column_picture", drawColumnPicture, {32, 32}) &&
                   write(folder, "outline_column_comment", drawColumnComment, {32, 32}) &&
                   write(folder, "outline_column_attachment", drawColumnAttachment, {32, 32}) &&
                   write(folder, "outline_column_icons", drawColumnIcons, {32, 32}) &&
                   write(folder, "outline_column_indicators", drawColumnIndicators, {32, 32}) &&
                   write(folder, "qx_splash", drawSplash, SplashSize) &&
                   write(folder, "doc_thumbnail_mindmap", drawMindMapThumbnail, ThumbnailSize) &&
                   write(folder, "doc_thumbnail_outline", drawOutlineThumbnail, ThumbnailSize) &&
                   write(folder, "doc_thumbnail_timeline", drawTimelineThumbnail, ThumbnailSize) &&
                   write(folder, "doc_thumbnail_gantt", drawGanttThumbnail, ThumbnailSize);
    // Backgrounds are drawn only after the whole first set has been saved.
    if (written && argc == 3)
        written = writeBackgrounds(argv[2]);
    return written ? 0 : 1;
}
