/*
 * Builds style files by opening a fresh document for each one, colouring styles in its sheets and
 * saving the document as a style. The full forms of writeStyle and writeColours do this work, both
 * through setRootBranchColours. Their one-path overloads supply fixed colours for the example
 * pair, while writeResources feeds the full forms from two tables. Success travels back as a bool
 * that main turns into the exit status: 0 when everything was saved, 1 when a save failed, 2 for
 * wrong arguments.
 */
#include "document/QXDocument.h"
#include "model/QXLayoutNode.h"
#include "model/QXStyleNode.h"

#include <cstdio>
#include <string>

namespace {

void setRootBranchColours(QXDocumentNode& node, const std::string& layout, const platform::Color& fill,
                          const platform::Color& line) {
    // The name "shared" is not looked up as a layout but selects the sheet that belongs to no
    // single one. Any other name must be known to layoutForName, because its result is used
    // directly.
    auto sheet =
        layout == "shared" ? node.sharedStyleSheetForLayoutName("shared") : node.layoutForName(layout)->styleSheet();
    auto root = sheet->styleForMaster(2);
    // The fill goes behind the text; the one line colour is set twice so that the branch line and
    // the frame match.
    root->setValueForAttribute(fill, "branch.text.bgcolor");
    root->setValueForAttribute(line, "branch.line.color");
    root->setValueForAttribute(line, "branch.frame.line.color");
}

// A style file: a page colour and root-branch colours and frame in every map layout.
bool writeStyle(const std::string& path, const platform::Color& page, const platform::Color& fill,
                const platform::Color& line, int32_t rootFrame = -1) {
    auto document = QXDocument::withType(QXPlexmoraDocumentType, nullptr);
    auto& node = *document->documentNode();
    // The page colour sits in the document's own sheet, outside the layouts, so it is set once
    // before the loop.
    node.styleSheet()->styleForMaster(1)->setValueForAttribute(page, "document.bgcolor");
    for (auto layout : {"mindmap", "topdown", "topdownright", "leftright", "rightleft"}) {
        setRootBranchColours(node, layout, fill, line);
        // A negative value leaves the frame type alone, while 0 would be written as a type. Ocean,
        // with -1, gets colours only; Paper's 1 is written into all five layouts, on the same
        // master that holds the colours.
        if (rootFrame >= 0)
            node.layoutForName(layout)->styleSheet()->styleForMaster(2)->setBranchFrameType(rootFrame);
    }
    return document->saveDocumentAsStyleToURL(path);
}

// A pale blue page with deep blue lines.
bool writeStyle(const std::string& path) {
    // These are the colours of the Ocean row in writeResources, repeated here, so a change to one
    // does not reach the other.
    return writeStyle(path, platform::Color::rgb(0.93, 0.96, 1.0), platform::Color::rgb(0.85, 0.92, 1.0),
                      platform::Color::rgb(0.1, 0.3, 0.6));
}

// A colour scheme: root-branch colours for every layout, the shared sheet included.
bool writeColours(const std::string& path, const platform::Color& fill, const platform::Color& line) {
    auto document = QXDocument::withType(QXPlexmoraDocumentType, nullptr);
    auto& node = *document->documentNode();
    for (auto& layout : QXDocument::styleLayoutNames())
        setRootBranchColours(node, layout, fill, line);
    // The shared sheet is passed separately, by the name setRootBranchColours treats specially. No
    // page colour or frame is set for a scheme.
    setRootBranchColours(node, "shared", fill, line);
    return document->saveDocumentAsStyleToURL(path);
}

// Warm colours.
bool writeColours(const std::string& path) {
    return writeColours(path, platform::Color::rgb(1.0, 0.9, 0.75), platform::Color::rgb(0.8, 0.35, 0.1));
}

// The styles and colour schemes the application offers in its pickers, into the resources folder's "Styles" and
// "ColorStyles" (their lists name these files).
bool writeResources(const std::string& folder) {
    using platform::Color;
    struct Style {
        const char* name;
        Color page, fill, line;
        int32_t frame;
    };
    const Style styles[] = {
        {"Ocean", Color::rgb(0.93, 0.96, 1.0), Color::rgb(0.85, 0.92, 1.0), Color::rgb(0.1, 0.3, 0.6), -1},
        {"Paper", Color::rgb(1, 1, 1), Color::rgb(0.95, 0.95, 0.95), Color::rgb(0.2, 0.2, 0.2), 1},
        {"Meadow", Color::rgb(0.95, 1.0, 0.93), Color::rgb(0.8, 0.93, 0.75), Color::rgb(0.2, 0.5, 0.15), 2},
        {"Dusk", Color::rgb(0.25, 0.25, 0.32), Color::rgb(0.45, 0.4, 0.6), Color::rgb(0.95, 0.85, 0.5), 4},
        {"Sand", Color::rgb(1.0, 0.97, 0.9), Color::rgb(0.96, 0.87, 0.7), Color::rgb(0.6, 0.4, 0.2), 9},
    };
    // The name becomes the file name, so "Ocean" is saved as FOLDER/Styles/Ocean.qxstyle. The
    // first failure ends the run and leaves the files already written in place.
    for (const auto& style : styles)
        if (!writeStyle(folder + "/Styles/" + style.name + ".qxstyle", style.page, style.fill, style.line, style.frame))
            return false;
    struct Scheme {
        const char* name;
        Color fill, line;
    };
    const Scheme schemes[] = {
        {"Sunset", Color::rgb(1.0, 0.9, 0.75), Color::rgb(0.8, 0.35, 0.1)},
        {"Sea", Color::rgb(0.8, 0.9, 1.0), Color::rgb(0.1, 0.35, 0.7)},
        {"Forest", Color::rgb(0.82, 0.93, 0.8), Color::rgb(0.15, 0.45, 0.2)},
        {"Berry", Color::rgb(0.95, 0.8, 0.9), Color::rgb(0.6, 0.1, 0.4)},
        {"Slate", Color::rgb(0.88, 0.9, 0.92), Color::rgb(0.3, 0.35, 0.4)},
        {"Lemon", Color::rgb(1.0, 0.97, 0.7), Color::rgb(0.7, 0.6, 0.0)},
        {"Lavender", Color::rgb(0.9, 0.87, 1.0), Color::rgb(0.4, 0.3, 0.7)},
        {"Coral", Color::rgb(1.0, 0.85, 0.8), Color::rgb(0.85, 0.3, 0.25)},
        {"Mint", Color::rgb(0.85, 1.0, 0.95), Color::rgb(0.1, 0.55, 0.45)},
        {"Graphite", Color::rgb(0.8, 0.8, 0.8), Color::rgb(0.1, 0.1, 0.1)},
    };
    for (const auto& scheme : schemes)
        if (!writeColours(folder + "/ColorStyles/" + scheme.name + ".qxstyle", scheme.fill, scheme.line))
            return false;
    return true;
}

} // namespace

// Writes the example style file and colour scheme, or with "--resources FOLDER" the styles the pickers offer.
int main(int argc, char** argv) {
    // Tested before the general case because both modes have two arguments; otherwise
    // "--resources" would be taken as the path of the style file.
    if (argc == 3 && std::string(argv[1]) == "--resources") {
        if (writeResources(argv[2]))
            return 0;
        std::fprintf(stderr, "makestyles: cannot write the styles into %s\n", argv[2]);
        return 1;
    }
    if (argc != 3) {
        std::fprintf(stderr, "Usage: makestyles STYLE_OUT COLOURS_OUT | makestyles --resources FOLDER\n");
        return 2;
    }
    if (!writeStyle(argv[1]) || !writeColours(argv[2])) {
        std::fprintf(stderr, "makestyles: cannot write the examples\n");
        return 1;
    }
    return 0;
}
