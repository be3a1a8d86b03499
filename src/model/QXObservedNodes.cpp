#include "model/QXObservedNodes.h"

#include "model/QXNode.h"

#include <algorithm>

bool QXObservedNodes::observe(QXNode* node, const std::shared_ptr<HSObserver>& observer) {
    if (!node || contains(node))
        return false;
    node->addObserver(observer);
    m_nodes.push_back({node, node->weak_from_this()});
    return true;
}

bool QXObservedNodes::contains(const QXNode* node) const {
    return std::any_of(m_nodes.begin(), m_nodes.end(), [node](const Entry& entry) { return entry.identity == node; });
}

void QXObservedNodes::stopObserving(const HSObserver* observer) {
    auto nodes = std::move(m_nodes);
    m_nodes.clear();
    for (auto& entry : nodes)
        if (auto node = entry.node.lock())
            node->removeObserver(observer);
}
