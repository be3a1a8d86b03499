#pragma once

#include <memory>
#include <vector>

class HSObserver;
class QXNode;

// The nodes one observer registered with, held weakly: stopping never reaches a node (or a document) that is
// already gone, whichever of observer and document is destroyed first.
class QXObservedNodes {
public:
    // Registers the observer with the node once; false for no node or one already observed.
    bool observe(QXNode* node, const std::shared_ptr<HSObserver>& observer);
    bool contains(const QXNode* node) const;
    // Unregisters the observer from every node still alive and forgets them all.
    void stopObserving(const HSObserver* observer);

private:
    struct Entry {
        const QXNode* identity;
        std::weak_ptr<QXNode> node;
    };
    std::vector<Entry> m_nodes;
};
