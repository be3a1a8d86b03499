#pragma once

#include "importexport/QXZVXMLDocumentImporter.h"

// FreeMind and Freeplane maps: a root named "map", turned into the intermediate XML by "freemind".
class QXFreeMindDocumentImporter : public QXZVXMLDocumentImporter {
public:
    static std::unique_ptr<QXDocumentImporter> make() {
        return std::unique_ptr<QXDocumentImporter>(new QXFreeMindDocumentImporter);
    }

    std::optional<std::string> iconName() const override { return "i_freemind"; }
    std::vector<std::string> extensions() const override { return {"mm"}; }
    bool isValidSourceData(const platform::Data& data, platform::Error* error) override;

protected:
    // Freeplane and FreeMind write formatted titles as a whole HTML document.
    std::string sourceTitle(const std::string& text) const override;
    // Keeps a main branch's side and the colour and width of the line from its parent (a branch whose edge sets
    // none takes its parent's), and shows FreeMind's built-in icons as the standard icons that match them.
    void didImportBranch(const platform::XMLElement& element, QXBranchNode& branch) override;

public:
    // The standard icon for a FreeMind or Freeplane built-in icon name; the name itself when none matches.
    static std::string standardIconName(const std::string& name);

private:
    QXFreeMindDocumentImporter() = default;

    // The line a branch draws from its parent and hands down: its own edge's colour ("rrggbb") and width, else
    // its parent's.
    struct Line {
        const QXBranchNode* branch = nullptr;
        std::optional<std::string> color;
        std::optional<std::string> width;
    };
    // The lines of the branch being read and its ancestors, root first.
    std::vector<Line> m_openLines;
    // The main branches holding a side: the last on the right and the first on the left read so far.
    QXBranchNode* m_lastRight = nullptr;
    QXBranchNode* m_firstLeft = nullptr;
};
