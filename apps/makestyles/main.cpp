#include "document/QXDocument.h"
#include "model/QXLayoutNode.h"
#include "model/QXStyleNode.h"

#include <cstdio>

namespace {

void setRootBranchColours(QXDocumentNode& node, const std::string& layout, const platform::Color& fill,
                          const platform::Color& line) {
    auto sheet =
        layout == "shared" ? node.sharedStyleSheetForLayoutName("shared") : node.layoutForName(layout)->styleSheet();
    auto root = sheet->styleForMaster(2);
    root->setValueForAttribute(fill, "branch.text.bgcolor");
    root->setValueForAttribute(line, "branch.line.color");
    root->setValueForAttribute(line, "branch.frame.line.color");
}

// A style file: a pale blue page with deep blue lines in every map layout.
bool writeStyle(const std::string& path) {
    auto document = QXDocument::withType(QXPlexmoraDocumentType, nullptr);
    auto& node = *document->documentNode();
    node.styleSheet()->styleForMaster(1)->setValueForAttribute(platform::Color::rgb(0.93, 0.96, 1.0),
                                                               "document.bgcolor");
    for (auto layout : {"mindmap", "topdown", "topdownright", "leftright", "rightleft"})
        setRootBranchColours(node, layout, platform::Color::rgb(0.85, 0.92, 1.0), platform::Color::rgb(0.1, 0.3, 0.6));
    return document->saveDocumentAsStyleToURL(path);
}

// A colour scheme: warm root-branch colours for every layout, the shared sheet included.
bool writeColours(const std::string& path) {
    auto document = QXDocument::withType(QXPlexmoraDocumentType, nullptr);
    auto& node = *document->documentNode();
    for (auto& layout : QXDocument::styleLayoutNames())
        setRootBranchColours(node, layout, platform::Color::rgb(1.0, 0.9, 0.75), platform::Color::rgb(0.8, 0.35, 0.1));
    setRootBranchColours(node, "shared", platform::Color::rgb(1.0, 0.9, 0.75), platform::Color::rgb(0.8, 0.35, 0.1));
    return document->saveDocumentAsStyleToURL(path);
}

} // namespace

// Writes the example style file and colour scheme.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "Usage: makestyles STYLE_OUT COLOURS_OUT\n");
        return 2;
    }
    if (!writeStyle(argv[1]) || !writeColours(argv[2])) {
        std::fprintf(stderr, "makestyles: cannot write the examples\n");
        return 1;
    }
    return 0;
}
