/*
 * Generates a small media catalog: icons, clip art pictures and the property lists that describe
 * them. main runs from top to bottom and hands drawing lambdas to writePicture, which makes the
 * folders and saves the PNG. One table of sections drives both the clip art files and their
 * entries in content.plist, so the two stay in step. The entries form a tree through their parent
 * identifiers, whose top, "MMC-AREA-CLIPART", is defined in the root list written at the end.
 * Failures are collected in one flag, so the remaining files are still attempted and only the exit
 * code tells.
 */
#include "../makeimages/Drawing.h"

#include "platform/foundation/PropertyValue.h"
#include "platform/graphics/BezierPath.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/Image.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

// Draws the media catalog that the application bundles and the icons of the media library, and writes them
// into a resources folder: "qxmcroot.plist", "mmc/Clipart.qxmc" (content.plist and its pictures) and
// "images/mmcatalog_*.png" with the link arrow "FSIconImage-LinkArrow.png".
namespace {

namespace fs = std::filesystem;
using platform::BezierPath;
using platform::Color;
using platform::Point;
using platform::PropertyValue;
using platform::Rect;
using platform::Size;
using Dictionary = PropertyValue::Dictionary;

using drawing::fill;

// Adds round caps to the shared stroke. The path is a copy, so the caller's keeps its own cap
// style. Only fill is imported by a using declaration above; importing stroke as well would clash
// with this function, which has the same parameters.
void stroke(BezierPath path, const Color& color, double width) {
    path.setLineCapStyle(BezierPath::LineCap::Round);
    drawing::stroke(path, color, width);
}

// Creates missing parent folders first, so callers may name new subfolders freely. The result is
// false, after a message on stderr, if the picture cannot be written.
bool writePicture(const fs::path& path, Size size, const std::function<void(const Rect&)>& drawing) {
    fs::create_directories(path.parent_path());
    auto image = platform::Image::withSize(size, true, drawing);
    if (!image.pngRepresentation().writeToFile(path.string())) {
        std::fprintf(stderr, "makemmc: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

BezierPath star(Point center, double outer, double inner, int points) {
    BezierPath path;
    for (int i = 0; i < points * 2; ++i) {
        // The corners alternate between the outer and the inner radius, starting straight up at
        // -90 degrees. With 5 points there are 10 corners 36 degrees apart: the first at the top
        // on the outer radius, the next at -54 degrees on the inner one.
        const double angle = -M_PI / 2 + i * M_PI / points;
        const double radius = i % 2 ? inner : outer;
        Point p{center.x + radius * std::cos(angle), center.y + radius * std::sin(angle)};
        i ? path.lineTo(p) : path.moveTo(p);
    }
    path.closePath();
    return path;
}

// A folder of the outline: closed, or open with its flap tilted.
void folderIcon(const Rect& r, const Color& body, bool open) {
    BezierPath tab;
    tab.appendRoundedRect({r.minX() + 1, r.minY() + 2, r.width() * 0.45, 4}, 1, 1);
    fill(tab, body.blendedWithFraction(0.3, Color::blackColor()));
    // The back covers the lower half of the tab, which spans y 2 to 6 while the back starts at 4,
    // so only a strip of 2 points shows above it.
    BezierPath back;
    back.appendRoundedRect({r.minX() + 1, r.minY() + 4, r.width() - 2, r.height() - 6}, 1.5, 1.5);
    fill(back, body);
    if (open) {
        // The flap's lower edge is shifted 2 to the left of its upper one. In a 16 by 16 icon it
        // runs from x 3 to 15 at the top and from 1 to 13 at the bottom.
        BezierPath flap;
        flap.moveTo({r.minX() + 3, r.minY() + 8});
        flap.lineTo({r.maxX() - 1, r.minY() + 8});
        flap.lineTo({r.maxX() - 3, r.maxY() - 2});
        flap.lineTo({r.minX() + 1, r.maxY() - 2});
        flap.closePath();
        fill(flap, body.blendedWithFraction(0.35, Color::whiteColor()));
    }
}

// A type icon of the gallery: a rounded tile with a sign.
void typeIcon(const Rect& r, const Color& tile, const std::function<void(const Rect&)>& sign) {
    BezierPath back;
    back.appendRoundedRect(r.insetBy(4, 4), 10, 10);
    fill(back, tile);
    // The sign gets the rectangle inside a margin of 16. For a 64 by 64 icon that is 32 by 32, and
    // the offsets in the signs below are chosen for this size.
    sign(r.insetBy(16, 16));
}

// One clip art picture. The identifier becomes a key in content.plist and must be unique across
// all sections, as a second use would replace the first entry. The name is shown in the entry and
// also gives the file name. The std::function can hold plain lambdas as well as those that carry a
// colour and an angle.
struct Clip {
    const char* identifier;
    const char* name;
    const char* keywords;
    std::function<void(const Rect&)> drawing;
};

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: makemmc RESOURCES-FOLDER\n");
        return 2;
    }
    const fs::path resources = argv[1];
    // Combined with &= rather than &&, so a failed file does not keep the next ones from being
    // written.
    bool ok = true;

    // Icons of the outline (16 points) and of the gallery's media items (64 points).
    const Color blue = Color::rgb(0.35, 0.55, 0.85), green = Color::rgb(0.35, 0.7, 0.45), grey = Color::gray(0.6);
    // File name, body colour and whether the folder is open. The name "mmcatalog_smart" is used
    // again, without its extension, as the icon in the root list below.
    const std::pair<const char*, std::pair<Color, bool>> folders[] = {
        {"mmcatalog_clipart", {blue, false}},      {"mmcatalog_clipart_open", {blue, true}},
        {"mmcatalog_sysfolder", {green, false}},   {"mmcatalog_sysfolder_open", {green, true}},
        {"mmcatalog_linkedfolder", {grey, false}}, {"mmcatalog_smart", {Color::rgb(0.6, 0.45, 0.8), false}}};
    for (const auto& [name, look] : folders)
        ok &= writePicture(resources / "images" / (std::string(name) + ".png"), {16, 16},
                           [&look = look](const Rect& r) { folderIcon(r, look.first, look.second); });
    ok &= writePicture(resources / "images" / "mmcatalog_preview_sound.png", {64, 64}, [&](const Rect& r) {
        typeIcon(r, Color::rgb(0.95, 0.6, 0.25), [](const Rect& s) {
            BezierPath note;
            note.appendOval({s.minX(), s.maxY() - 10, 13, 10});
            // The stem ends 5 above the bottom, at the middle of the note's head, and shares the
            // head's right edge at 13.
            note.appendRect({s.minX() + 10, s.minY(), 3, s.height() - 5});
            note.appendRect({s.minX() + 10, s.minY(), 16, 4});
            fill(note, Color::whiteColor());
        });
    });
    ok &= writePicture(resources / "images" / "mmcatalog_preview_movie.png", {64, 64}, [&](const Rect& r) {
        typeIcon(r, Color::rgb(0.3, 0.3, 0.35), [](const Rect& s) {
            BezierPath play;
            // The left edge is moved in by 6 because a triangle's weight lies near its base: this
            // brings its centre of gravity to about 14.7 of 32, close to the middle.
            play.moveTo({s.minX() + 6, s.minY()});
            play.lineTo({s.maxX(), s.midY()});
            play.lineTo({s.minX() + 6, s.maxY()});
            play.closePath();
            fill(play, Color::whiteColor());
        });
    });
    ok &= writePicture(resources / "images" / "mmcatalog_preview_flash.png", {64, 64}, [&](const Rect& r) {
        typeIcon(r, Color::rgb(0.8, 0.2, 0.2), [](const Rect& s) {
            BezierPath bolt;
            // The bolt looks the same after half a turn around the centre: each corner has a
            // partner on the opposite side. Move both together to keep its balance.
            bolt.moveTo({s.midX() + 4, s.minY()});
            bolt.lineTo({s.minX() + 4, s.midY() + 2});
            bolt.lineTo({s.midX(), s.midY() + 2});
            bolt.lineTo({s.midX() - 4, s.maxY()});
            bolt.lineTo({s.maxX() - 4, s.midY() - 2});
            bolt.lineTo({s.midX(), s.midY() - 2});
            bolt.closePath();
            fill(bolt, Color::rgb(1, 0.9, 0.3));
        });
    });
    ok &= writePicture(resources / "images" / "mmcatalog_preview_other.png", {64, 64}, [&](const Rect& r) {
        typeIcon(r, Color::gray(0.75), [](const Rect& s) {
            BezierPath sheet;
            sheet.appendRect({s.minX() + 4, s.minY(), s.width() - 8, s.height()});
            fill(sheet, Color::whiteColor());
            // Rectangles without height serve as lines of text, at 6, 12, 18 and 24 below the
            // sheet's top.
            for (int i = 1; i < 5; ++i)
                stroke(BezierPath::withRect({s.minX() + 8, s.minY() + i * 6, s.width() - 16, 0}), Color::gray(0.5), 1);
        });
    });
    ok &= writePicture(resources / "images" / "FSIconImage-LinkArrow.png", {16, 16}, [&](const Rect& r) {
        BezierPath back;
        back.appendRoundedRect(r.insetBy(1, 1), 3, 3);
        fill(back, Color::whiteColor());
        stroke(back, Color::gray(0.3), 1);
        BezierPath arrow;
        // These coordinates are absolute in the 16 by 16 image and do not follow r. The first pair
        // is the shaft, and the second moveTo begins the angle that forms the head at (11, 5).
        arrow.moveTo({4, 12});
        arrow.lineTo({11, 5});
        arrow.moveTo({6, 5});
        arrow.lineTo({11, 5});
        arrow.lineTo({11, 10});
        stroke(arrow, Color::blackColor(), 1.5);
    });

    // The bundled clip art: 128-point pictures drawn here, in three sections.
    const fs::path package = resources / "mmc" / "Clipart.qxmc";
    auto sun = [](const Rect& r) {
        // The rays dip to a radius of 40 while the disc on top has 30 (128 less twice 34, halved),
        // so a darker ring of 10 stays visible between them.
        fill(star({r.midX(), r.midY()}, 56, 40, 12), Color::rgb(1, 0.75, 0.1));
        fill(BezierPath::withOval(r.insetBy(34, 34)), Color::rgb(1, 0.9, 0.2));
    };
    auto moon = [](const Rect& r) {
        fill(BezierPath::withOval(r.insetBy(18, 18)), Color::rgb(0.95, 0.93, 0.7));
        fill(BezierPath::withOval({r.minX() + 40, r.minY() + 10, 80, 80}), Color::clearColor());
    };
    auto tree = [](const Rect& r) {
        fill(BezierPath::withRect({r.midX() - 8, r.minY() + 80, 16, 40}), Color::rgb(0.5, 0.3, 0.15));
        // The crown is painted after the trunk and overlaps its top: it reaches down to 92, while
        // the trunk starts at 80.
        fill(BezierPath::withOval({r.minX() + 20, r.minY() + 8, 88, 84}), Color::rgb(0.2, 0.6, 0.25));
    };
    auto cloud = [](const Rect& r) {
        // Three overlapping ovals of one colour merge into a single outline. Their positions count
        // from the picture's corner, hence the offset.
        for (const Rect& puff : {Rect{20, 50, 50, 44}, Rect{50, 30, 56, 56}, Rect{76, 52, 36, 36}})
            fill(BezierPath::withOval(puff.offsetBy(r.minX(), r.minY())), Color::rgb(0.85, 0.9, 0.97));
    };
    auto arrow = [](const Color& color, double angle) {
        // Colour and angle are captured by value, because the returned lambda is called long after
        // this call has ended.
        return [color, angle](const Rect& r) {
            auto* g = platform::Graphics::current();
            platform::Graphics::StateGuard guard(*g);
            // The origin moves to the centre before the rotation, so the arrow turns around its
            // own middle and the path can use coordinates relative to it. Unrotated it points
            // right with its tip at (52, 0); as y grows downwards, 90 degrees turns the tip to the
            // bottom.
            g->translate(r.midX(), r.midY());
            g->rotateByDegrees(angle);
            BezierPath path;
            path.moveTo({-48, -14});
            path.lineTo({10, -14});
            path.lineTo({10, -34});
            path.lineTo({52, 0});
            path.lineTo({10, 34});
            path.lineTo({10, 14});
            path.lineTo({-48, 14});
            path.closePath();
            fill(path, color);
        };
    };
    auto badge = [](const Color& color, int points) {
        return [color, points](const Rect& r) {
            // Many points need shallow notches: the seal with 16 gets an inner radius of 44, the
            // star with 5 gets 26.
            fill(star({r.midX(), r.midY()}, 58, points > 5 ? 44 : 26, points), color);
        };
    };
    auto bulb = [](const Rect& r) {
        fill(BezierPath::withOval({r.minX() + 30, r.minY() + 10, 68, 68}), Color::rgb(1, 0.95, 0.5));
        fill(BezierPath::withRect({r.midX() - 16, r.minY() + 80, 32, 30}), Color::gray(0.55));
    };
    auto check = [](const Rect& r) {
        fill(BezierPath::withOval(r.insetBy(8, 8)), Color::rgb(0.25, 0.7, 0.35));
        BezierPath mark;
        mark.moveTo({r.minX() + 36, r.midY()});
        mark.lineTo({r.midX() - 6, r.maxY() - 38});
        mark.lineTo({r.maxX() - 32, r.minY() + 40});
        stroke(mark, Color::whiteColor(), 12);
    };
    auto cross = [](const Rect& r) {
        fill(BezierPath::withOval(r.insetBy(8, 8)), Color::rgb(0.85, 0.25, 0.25));
        BezierPath mark;
        mark.moveTo({r.minX() + 40, r.minY() + 40});
        mark.lineTo({r.maxX() - 40, r.maxY() - 40});
        // The second moveTo lifts the pen between the two bars, so one stroke draws both.
        mark.moveTo({r.maxX() - 40, r.minY() + 40});
        mark.lineTo({r.minX() + 40, r.maxY() - 40});
        stroke(mark, Color::whiteColor(), 12);
    };
    auto question = [](const Rect& r) {
        fill(BezierPath::withOval(r.insetBy(8, 8)), Color::rgb(0.3, 0.5, 0.9));
        BezierPath mark;
        // The arc starts at the left, (46, 48), and ends at its lowest point, (64, 66), from where
        // the line carries on straight down. With its round cap the stem ends at 85, which leaves
        // 7 points to the dot at 92.
        mark.appendArc({r.midX(), r.minY() + 48}, 18, 180, 90, false);
        mark.lineTo({r.midX(), r.minY() + 80});
        stroke(mark, Color::whiteColor(), 10);
        fill(BezierPath::withOval({r.midX() - 6, r.minY() + 92, 12, 12}), Color::whiteColor());
    };
    // To add a clip, add a row here; its picture and its catalog entry both follow from it. A
    // section's place in the table sets its order, and its name goes into its identifier and its
    // folder name.
    const std::pair<const char*, std::vector<Clip>> sections[] = {
        {"Nature",
         {{"MMC-SUN", "Sun", "weather summer light", sun},
          {"MMC-MOON", "Moon", "night weather", moon},
          {"MMC-TREE", "Tree", "forest plant nature", tree},
          {"MMC-CLOUD", "Cloud", "weather sky", cloud}}},
        {"Arrows",
         {{"MMC-ARROW-RIGHT", "Arrow Right", "direction next", arrow(Color::rgb(0.2, 0.45, 0.85), 0)},
          {"MMC-ARROW-DOWN", "Arrow Down", "direction", arrow(Color::rgb(0.2, 0.65, 0.45), 90)},
          {"MMC-ARROW-LEFT", "Arrow Left", "direction back", arrow(Color::rgb(0.85, 0.45, 0.2), 180)},
          {"MMC-ARROW-UP", "Arrow Up", "direction", arrow(Color::rgb(0.6, 0.3, 0.75), 270)}}},
        {"Symbols",
         {{"MMC-STAR", "Star", "favourite rating", badge(Color::rgb(1, 0.8, 0.1), 5)},
          {"MMC-SEAL", "Seal", "award quality", badge(Color::rgb(0.85, 0.2, 0.3), 16)},
          {"MMC-IDEA", "Idea", "light bulb think", bulb},
          {"MMC-CHECK", "Check", "done yes ok", check},
          {"MMC-CROSS", "Cross", "no wrong cancel", cross},
          {"MMC-QUESTION", "Question", "help ask", question}}}};
    Dictionary content;
    int64_t order = 0;
    for (const auto& [section, clips] : sections) {
        const std::string sectionId = std::string("MMC-SECTION-") + section;
        // The parent has to match the key of the clip art area in the root list, which goes into
        // another property list. Counting up gives Nature 0, Arrows 1 and Symbols 2.
        content[sectionId] = Dictionary{{"Type", "Section"},
                                        {"Parent", "MMC-AREA-CLIPART"},
                                        {"Attributes", Dictionary{{"Name", section}, {"Order", order++}}}};
        for (const auto& clip : clips) {
            std::string file = std::string(section) + "/" + clip.name + ".png";
            // Spaces in names become underscores: "Arrow Right" in "Arrows" is stored as
            // "Arrows/Arrow_Right.png". The catalog entry records this same string, relative to
            // the package, so it matches the file on disk.
            for (auto& c : file)
                if (c == ' ')
                    c = '_';
            ok &= writePicture(package / file, {128, 128}, clip.drawing);
            content[clip.identifier] = Dictionary{
                {"Type", "Image"},
                {"Parent", sectionId},
                {"Attributes", Dictionary{{"Name", clip.name}, {"FileName", file}, {"Keywords", clip.keywords}}}};
        }
    }
    // Comes after the pictures, since writing those has created the package folder.
    ok &= PropertyValue(content).writeXMLPropertyListFile((package / "content.plist").string());

    auto root = [](const char* type, const char* name, int64_t order, const char* icon) {
        Dictionary attributes{{"Name", name}, {"Order", order}};
        // Without an icon both keys are left out altogether instead of being stored empty.
        if (icon) {
            attributes["Icon"] = icon;
            attributes["IconAlt"] = icon;
        }
        return Dictionary{{"Type", type}, {"Attributes", attributes}};
    };
    // The default roots refer to entries by their keys in "Root Items", so a renamed key has to be
    // changed in both places.
    Dictionary rootList{
        {"Root Items", Dictionary{{"MMC-AREA-CLIPART", root("Section", "Clip Art", 0, nullptr)},
                                  {"MMC-AREA-USER", root("Section", "User", 1, nullptr)},
                                  {"MMC-RECENT", root("SmartSection", "Recent", 2, "mmcatalog_smart")},
                                  {"MMC-FAVORITES", root("SmartSection", "Favorites", 3, "mmcatalog_smart")},
                                  {"MMC-SEARCH", root("SmartSection", "Search", 4, "mmcatalog_smart")}}},
        {"Default Roots",
         Dictionary{{"RECENT", "MMC-RECENT"}, {"FAVORITES", "MMC-FAVORITES"}, {"SEARCH", "MMC-SEARCH"}}}};
    ok &= PropertyValue(rootList).writeXMLPropertyListFile((resources / "qxmcroot.plist").string());
    // The attributes list starts out as an empty dictionary, so the file exists but holds no
    // entries.
    ok &= PropertyValue(Dictionary{}).writeXMLPropertyListFile((resources / "qxmcroot_attributes.plist").string());
    return ok ? 0 : 1;
}
