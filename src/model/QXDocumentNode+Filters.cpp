#include "model/QXDocumentNode.h"

#include "model/QXFilterSetNode.h"

std::shared_ptr<QXFilterSetNode> QXDocumentNode::filterSet() {
    if (!m_filters) {
        m_filters = QXFilterSetNode::withDocument(*this);
        if (!m_filters) {
            m_filters = std::make_shared<QXFilterSetNode>();
            m_filters->setParentNode(this);
        }
    }
    return m_filters;
}
