#pragma once

#include "model/QXNode.h"

#include <memory>
#include <string>

class QXStyleNode;
class QXStyleSheetNode;

// One layout of a document ("mindmap", "outline", ...): owns the layout's style sheet, made on first use from
// the package entry named after the layout, and stores it back into the package when the document saves. It
// has no element in "contents.xml".
class QXLayoutNode : public QXNode {
public:
    QXLayoutNode() = default;
    explicit QXLayoutNode(std::string layoutName) : m_layoutName(std::move(layoutName)) {}
    QXLayoutNode(const QXLayoutNode&) = delete;

    const std::string& layoutName() const { return m_layoutName; }
    bool isLayout() const override { return true; }
    // A layout node is never read or written as an element.
    bool readFromXMLElement(QXNode* parent, const platform::XMLElement& element, platform::Error* error) override;
    platform::XMLElement XMLElement() const override { return {}; }

    const std::shared_ptr<QXStyleSheetNode>& styleSheet();
    // The sheet shared by the five map layouts; null for "outline", "timeline" and "gantt".
    QXStyleSheetNode* sharedStyleSheet() const;
    // The shared sheet if it was made already (sharedStyleSheet makes it).
    QXStyleSheetNode* madeSharedStyleSheet() const;
    // The layout's document style: the document node's style in the layout's sheet.
    std::shared_ptr<QXStyleNode> style() override;

    void attachToDocumentNode(QXDocumentNode* document) override;
    void detachFromDocumentNode() override;
    void detachChildNode(QXNode* child) override;
    void notifiedOfDocumentNodeSaveError(QXDocumentNode* document, platform::Error* error) override;

private:
    std::string m_layoutName;
    std::shared_ptr<QXStyleSheetNode> m_styleSheet;
};
