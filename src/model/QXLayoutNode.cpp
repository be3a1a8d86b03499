#include "model/QXLayoutNode.h"

#include "model/QXDocumentNode.h"
#include "model/QXStyleNode.h"
#include "model/QXStyleSheetNode.h"

bool QXLayoutNode::readFromXMLElement(QXNode* /*parent*/, const platform::XMLElement& /*element*/,
                                      platform::Error* /*error*/) {
    return false;
}

const std::shared_ptr<QXStyleSheetNode>& QXLayoutNode::styleSheet() {
    if (m_styleSheet)
        return m_styleSheet;
    if (QXDocumentNode* document = documentNode())
        m_styleSheet = QXStyleSheetNode::withDocumentParentXmlName(document, this, m_layoutName + ".styles");
    if (!m_styleSheet) {
        m_styleSheet = std::make_shared<QXStyleSheetNode>();
        m_styleSheet->setParentNode(this);
    }
    return m_styleSheet;
}

QXStyleSheetNode* QXLayoutNode::sharedStyleSheet() const {
    QXDocumentNode* document = documentNode();
    return document ? document->sharedStyleSheetForLayoutName(m_layoutName).get() : nullptr;
}

QXStyleSheetNode* QXLayoutNode::madeSharedStyleSheet() const {
    QXDocumentNode* document = documentNode();
    return document ? document->madeSharedStyleSheetForLayoutName(m_layoutName) : nullptr;
}

std::shared_ptr<QXStyleNode> QXLayoutNode::style() {
    QXDocumentNode* document = documentNode();
    return document ? styleSheet()->styleForNode(document) : nullptr;
}

void QXLayoutNode::attachToDocumentNode(QXDocumentNode* document) {
    QXNode::attachToDocumentNode(document);
    if (!document)
        return;
    document->addObserver(std::static_pointer_cast<QXNode>(shared_from_this()));
    if (m_styleSheet)
        m_styleSheet->attachToDocumentNode(document);
}

void QXLayoutNode::detachFromDocumentNode() {
    if (QXDocumentNode* document = documentNode())
        document->removeObserver(this);
    if (m_styleSheet)
        m_styleSheet->detachFromDocumentNode();
    QXNode::detachFromDocumentNode();
}

void QXLayoutNode::detachChildNode(QXNode* child) {
    if (child == m_styleSheet.get())
        m_styleSheet.reset();
}

void QXLayoutNode::notifiedOfDocumentNodeSaveError(QXDocumentNode* document, platform::Error* error) {
    if ((error && !error->domain.empty()) || !m_styleSheet || !document)
        return;
    auto xml = m_styleSheet->XMLDocument();
    if (xml)
        document->storeStyleSheetXMLNamed(xml, m_layoutName + ".styles", error);
}
