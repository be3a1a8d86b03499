#pragma once

#include "htmlexport/QXContentAreaDef.h"
#include "htmlexport/QXHTMLRendering.h"

#include "platform/xml/XMLElement.h"

#include <memory>

class QXBranchNode;
class QXNode;

// The content cell of a branch page: a table whose first row holds the where-am-I trail (links from the root
// down to the page's branch) and whose second row holds the branch's objects (notes, pictures, attachments,
// connections, comments) as the user placed them for the export.
class QXHTMLContentArea : public QXContentAreaDef, public QXHTMLRendering {
public:
    const char* className() const override { return "QXHTMLContentArea"; }

    // The running generator (not owned).
    void setExport(QXHTMLExport* exporter) { m_export = exporter; }
    void setBranchNode(const std::shared_ptr<QXBranchNode>& branch) { m_branchNode = branch; }
    const std::shared_ptr<QXBranchNode>& branchNode() const { return m_branchNode; }

    std::string getHTMLAsString(QXHTMLExport& exporter) override;
    std::string getStyleBlocksAsString() override { return m_styleBlocks; }

    // The placement table of the branch's objects, as markup.
    std::string branchObjectsHTML(QXHTMLExport& exporter);
    // The element of one object of a page (an empty paragraph for none), detached from any document.
    platform::XMLElement elementForNode(const std::shared_ptr<QXNode>& node, QXHTMLExport& exporter);
    // A picture button of the template's button set with the text; empty when none can be made.
    std::string makeButtonWithText(const std::string& text);

private:
    std::string m_styleBlocks;
    std::shared_ptr<QXBranchNode> m_branchNode;
    QXHTMLExport* m_export = nullptr;
};
