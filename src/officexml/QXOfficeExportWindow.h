#pragma once

#include "platform/graphics/Image.h"

#include <memory>
#include <optional>

class QXBranchNode;
class QXDocumentNode;
class QXLayoutContext;
class QXNode;
class QXStyleNode;

// What the Word and PowerPoint exporters ask of a document window: its document, the style a node has in the
// window's layout, and a picture of the map. This one serves a document without a window (the mind-map
// layout); a window controller gives its own layout context.
class QXOfficeExportWindow {
public:
    explicit QXOfficeExportWindow(std::shared_ptr<QXDocumentNode> document);
    virtual ~QXOfficeExportWindow();

    const std::shared_ptr<QXDocumentNode>& documentNode() const { return m_document; }
    // The node's style in the window's layout.
    virtual std::shared_ptr<QXStyleNode> styleForNode(QXNode& node);
    // The map laid out in the mind-map layout and drawn one pixel per point; none for an empty or too large map.
    virtual std::optional<platform::Image> generateMapImageForRootBranch(QXBranchNode& branch);

private:
    QXLayoutContext& layoutContext();

    std::shared_ptr<QXDocumentNode> m_document;
    std::shared_ptr<QXLayoutContext> m_context;
};
