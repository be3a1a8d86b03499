// The execution order, link validation and cycle resolution.
#include "project/engine/CPmEngine.h"

#include "model/QXBranchNode.h"
#include "model/QXDocumentNode.h"
#include "model/QXReferenceNode.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/UndoManager.h"
#include "project/QXTaskNode.h"
#include "project/QXTaskRelationNode.h"
#include "project/engine/CBaseNode.h"
#include "project/engine/CProjectBase.h"
#include "project/engine/CQxBaseDocument.h"
#include "project/engine/CTaskRelation.h"
#include "project/engine/CTaskTimeInfo.h"
#include "project/engine/CTimeType.h"

#include <boost/graph/adjacency_list.hpp>
#include <boost/graph/depth_first_search.hpp>
#include <boost/graph/topological_sort.hpp>

#include <algorithm>
#include <deque>
#include <iterator>
#include <unordered_map>

namespace {

using OrderGraph = boost::adjacency_list<boost::vecS, boost::vecS, boost::directedS>;
using SetGraph = boost::adjacency_list<boost::setS, boost::vecS, boost::directedS>;

// Turns the outline and the task links into a graph and sorts it into the execution order that the
// planning passes walk. Before sorting, links that cannot hold are repaired or removed; if the
// sort then meets a cycle, ResolveGraph deletes one link and the build starts over. The result is
// cached under the document's structure revision. ValidateTaskRelation builds the same kind of
// graph to judge a link before it is made. The graphs share the vertex number stored on each
// branch by GetNodeIndex.
struct CycleDetector : public boost::dfs_visitor<> {
    explicit CycleDetector(bool& hasCycle) : m_hasCycle(hasCycle) {}
    template <class Edge, class Graph> void back_edge(Edge, const Graph&) { m_hasCycle = true; }
    bool& m_hasCycle;
};

// A depth-first search meets a back edge exactly when a directed graph has a cycle. Boost copies
// the visitor, so the result comes back through the reference it holds.
bool hasCycle(const SetGraph& graph) {
    bool found = false;
    boost::depth_first_search(graph, boost::visitor(CycleDetector(found)));
    return found;
}

// Adds the missing vertices first, so that callers may use any vertex number: an edge from 2 to 5
// grows a graph of 3 vertices to 6. SetGraph drops a repeated edge, OrderGraph keeps it.
template <class Graph> void addEdge(Graph& graph, size_t from, size_t to) {
    const size_t needed = std::max(from, to) + 1;
    while (boost::num_vertices(graph) < needed)
        boost::add_vertex(graph);
    boost::add_edge(from, to, graph);
}

std::string quoted(const CTaskTimeInfo* task) {
    return task ? "\"" + task->title() + "\"" : std::string("?");
}

// The registry holds its objects by identifier, which orders them at random; work whose results or messages
// depend on the order takes the registry's objects of a kind in outline order instead (branches depth first
// from the roots, a task's links in their order), any that the outline does not reach last.
template <class T> std::vector<T*> inOutlineOrder(const CQxBaseDocument& document, const std::vector<T*>& outline) {
    std::unordered_map<T*, size_t> rank;
    // An object listed twice keeps its first place, since try_emplace does not overwrite.
    for (size_t i = 0; i < outline.size(); ++i)
        rank.try_emplace(outline[i], i);
    auto objects = document.GetObjectsByClassTypeT<T>();
    auto rankOf = [&](T* object) {
        auto found = rank.find(object);
        // Objects outside the outline share the rank after the last one, for example 3 when the
        // outline holds 0 to 2. The stable sort then leaves them in registry order among
        // themselves.
        return found == rank.end() ? outline.size() : found->second;
    };
    std::stable_sort(objects.begin(), objects.end(), [&](T* a, T* b) { return rankOf(a) < rankOf(b); });
    return objects;
}

// Walks the tree with a stack instead of recursion. Roots and children go on in reverse, so the
// first child comes off first and its whole subtree precedes the second.
std::vector<CBaseNode*> outlineBranches(const CQxBaseDocument& document) {
    std::vector<CBaseNode*> branches;
    std::vector<CBaseNode*> pending(document.rootNodes().rbegin(), document.rootNodes().rend());
    while (!pending.empty()) {
        CBaseNode* branch = pending.back();
        pending.pop_back();
        branches.push_back(branch);
        const auto& children = branch->GetSubNodes();
        pending.insert(pending.end(), children.rbegin(), children.rend());
    }
    return branches;
}

std::vector<CBaseNode*> branchesInOutlineOrder(const CQxBaseDocument& document) {
    return inOutlineOrder(document, outlineBranches(document));
}

std::vector<CTaskTimeInfo*> outlineTasks(const CQxBaseDocument& document) {
    std::vector<CTaskTimeInfo*> tasks;
    for (CBaseNode* branch : outlineBranches(document))
        if (CTaskTimeInfo* task = branch->GetTimeInfo())
            tasks.push_back(task);
    return tasks;
}

std::vector<CTaskTimeInfo*> tasksInOutlineOrder(const CQxBaseDocument& document) {
    return inOutlineOrder(document, outlineTasks(document));
}

// Links by their successors.
std::vector<CTaskRelation*> linksInOutlineOrder(const CQxBaseDocument& document) {
    std::vector<CTaskRelation*> links;
    for (CTaskTimeInfo* task : outlineTasks(document))
        links.insert(links.end(), task->GetPredecessors().begin(), task->GetPredecessors().end());
    return inOutlineOrder(document, links);
}

} // namespace

CProjectBase* CPmEngine::project() const {
    return m_pQxBaseDocument.GetProject();
}

// Gives the cached order while the structure is still the one it was built for, otherwise null.
// Revision 0 means that nothing has been built.
const std::vector<CTaskTimeInfo*>* CPmEngine::currentOrder() const {
    return m_orderRevision != 0 && m_orderRevision == m_pQxBaseDocument.structureRevision() ? &m_order : nullptr;
}

// Numbers a branch on first use and keeps the number on it, so separate graphs agree on vertices.
// Numbers are not handed out again here, so gaps can appear and readers must allow for them.
size_t CPmEngine::GetNodeIndex(CBaseNode* node) {
    if (node->vertex == CPersistentObject::NoVertex)
        node->vertex = m_nextVertex++;
    return node->vertex;
}

// Removes a link from the model, with a warning for the user. The shared pointer taken first keeps
// the relation alive while the successor lets go of it.
void CPmEngine::deleteLink(CTaskRelation* link, const std::string& warning) {
    m_pQxBaseDocument.addWarning(warning);
    auto relation = std::static_pointer_cast<QXTaskRelationNode>(link->getNodeWrapper());
    QXTaskNode* successor = relation->successorTask();
    platform::UndoManager* undo = m_pQxBaseDocument.getDocument().undoManager();
    // When the run itself has suspended undo, it is switched on for the removal, so that the user
    // can undo it, and switched off again afterwards.
    const bool resume = undoSuspendedByRun && undo && !undo->isUndoRegistrationEnabled();
    if (resume)
        undo->enableUndoRegistration();
    if (successor)
        successor->removeTaskRelation(relation);
    if (undo && undo->isUndoRegistrationEnabled())
        undo->setActionName(platform::localizedString("Remove Invalid Link"));
    if (resume)
        undo->disableUndoRegistration();
    // Without the model's notification (a silenced document) the wrapper goes here.
    if (m_pQxBaseDocument.objectForNode(relation.get()) == link) {
        if (CTaskTimeInfo* owner = link->GetSuccessorTask(); owner && successor)
            owner->onRelationsChanged();
        else
            link->Delete();
    }
}

// Repairs or removes links that the graph cannot hold. True means that at least one link was
// deleted and the caller should look again; repaired links and dropped successor entries do not
// count.
bool CPmEngine::removeInvalidLinks() {
    bool removed = false;
    for (CTaskRelation* link : linksInOutlineOrder(m_pQxBaseDocument)) {
        CTaskTimeInfo* successor = link->GetSuccessorTask();
        CTaskTimeInfo* predecessor = link->GetPredecessorTask();
        CBaseNode* successorBranch = successor ? successor->branchNode() : nullptr;
        if (!predecessor || !successorBranch) {
            deleteLink(link, platform::format(platform::localizedString("The link into task %s names a predecessor "
                                                                        "that does not exist; the link was removed")
                                                  .c_str(),
                                              quoted(successor).c_str()));
            removed = true;
        } else if (successorBranch->IsParent(predecessor->branchNode())) {
            deleteLink(link, platform::format(platform::localizedString("Summary task %s was linked to its own "
                                                                        "subtask %s; the link was removed")
                                                  .c_str(),
                                              quoted(predecessor).c_str(), quoted(successor).c_str()));
            removed = true;
        } else if (successor->IsSummary() && (link->GetLinkType() == QXTaskRelationNode::FinishToFinish ||
                                              link->GetLinkType() == QXTaskRelationNode::StartToFinish)) {
            // A summary's finish comes from its children and cannot be driven by a link. The
            // document gets the chance to resolve the link first; it is deleted if that fails.
            if (!m_pQxBaseDocument.ResolveInvalidPredecessorLinkToSummary(link)) {
                deleteLink(link, platform::format(platform::localizedString("The finish-driven link from %s to "
                                                                            "summary task %s was removed")
                                                      .c_str(),
                                                  quoted(predecessor).c_str(), quoted(successor).c_str()));
                removed = true;
            }
        }
    }
    // Successor entries that name no link of this task (a damaged file).
    for (CTaskTimeInfo* task : tasksInOutlineOrder(m_pQxBaseDocument)) {
        // Goes over a copy, because entries are removed from the task's list inside the loop.
        for (const auto& reference : std::vector(task->task().successors())) {
            const std::string identifier = reference->targetReferenceId();
            // The task's own links are looked at first: that needs no identifier parsed.
            const auto& successors = task->GetSuccessors();
            if (std::any_of(successors.begin(), successors.end(),
                            [&](CTaskRelation* other) { return other->getNode()->storedId() == identifier; }))
                continue;
            auto* link = dynamic_cast<CTaskRelation*>(m_pQxBaseDocument.GetObject(identifier));
            // The entry is kept if the identifier leads to a link that really starts from this
            // task; an unknown object or another task's link does not count.
            if (link && link->GetPredecessorTask() == task)
                continue;
            m_pQxBaseDocument.addWarning(
                platform::format(platform::localizedString("Task %s listed a successor link that does not exist; "
                                                           "the entry was removed")
                                     .c_str(),
                                 quoted(task).c_str()));
            platform::UndoManager* undo = m_pQxBaseDocument.getDocument().undoManager();
            const bool resume = undoSuspendedByRun && undo && !undo->isUndoRegistrationEnabled();
            if (resume)
                undo->enableUndoRegistration();
            task->task().removeSuccessorByUID(identifier);
            if (resume)
                undo->disableUndoRegistration();
        }
    }
    return removed;
}

namespace {

// Appends everything below the node but not the node itself, so callers add that on their own
// where they need it.
void descendantVertices(CBaseNode* node, std::vector<CBaseNode*>& list) {
    for (CBaseNode* child : node->GetSubNodes()) {
        list.push_back(child);
        descendantVertices(child, list);
    }
}

} // namespace

// Hands out the cached order while the structure revision is unchanged, and rebuilds it otherwise.
// Building can remove links from the document.
void CPmEngine::CreateExecutionOrderList(std::vector<CTaskTimeInfo*>& order) {
    if (m_orderRevision != 0 && m_orderRevision == m_pQxBaseDocument.structureRevision() && project()) {
        order = m_order;
        return;
    }
    buildExecutionOrder(order);
    m_order = order;
    // Read after the build, so that structure changes made by the build itself do not make the new
    // order look outdated.
    m_orderRevision = m_pQxBaseDocument.structureRevision();
}

// Each round cleans the links, builds the graph and sorts it. A cycle costs one link and starts a
// new round, so the loop ends once no links are left to close one.
void CPmEngine::buildExecutionOrder(std::vector<CTaskTimeInfo*>& order) {
    for (;;) {
        order.clear();
        if (!project())
            return;
        // Repeated until a pass deletes nothing, so that the links read below have a predecessor
        // and a successor branch.
        while (removeInvalidLinks()) {
        }
        auto branches = branchesInOutlineOrder(m_pQxBaseDocument);
        OrderGraph graph(m_nextVertex + branches.size());
        std::vector<CBaseNode*> byVertex;
        for (CBaseNode* branch : branches) {
            // A branch without time information gets it here, before the order is collected,
            // because a branch without it is left out of the result.
            if (!branch->GetTimeInfo())
                if (CTimeType* type = m_pQxBaseDocument.GetTimeType())
                    type->CreateTimeInfo(branch);
            const size_t vertex = GetNodeIndex(branch);
            // The edge from the parent puts a summary ahead of its children, which the forward
            // pass needs to read the parent's start.
            addEdge(graph, vertexOf(branch->parentNode()), vertex);
            if (byVertex.size() <= vertex)
                byVertex.resize(vertex + 1);
            byVertex[vertex] = branch;
        }
        std::vector<CBaseNode*> below;
        for (CTaskRelation* link : linksInOutlineOrder(m_pQxBaseDocument)) {
            CBaseNode* from = link->GetPredecessorTask()->branchNode();
            const size_t to = GetNodeIndex(link->GetSuccessorTask()->branchNode());
            below.clear();
            descendantVertices(from, below);
            // A summary is finished when its subtree is, so each branch below it also gets an edge
            // to the successor. If S holds A and B and links to C, the edges are A to C, B to C
            // and S to C.
            for (CBaseNode* node : below)
                addEdge(graph, GetNodeIndex(node), to);
            addEdge(graph, GetNodeIndex(from), to);
        }
        std::vector<size_t> finished;
        finished.reserve(boost::num_vertices(graph));
        try {
            boost::topological_sort(graph, std::back_inserter(finished));
        } catch (const boost::not_a_dag&) {
            ResolveGraph();
            continue;
        }
        // Boost writes the vertices in reverse topological order, so reading backwards puts
        // predecessors first. Vertex numbers without a branch are skipped.
        for (auto it = finished.rbegin(); it != finished.rend(); ++it)
            if (*it < byVertex.size() && byVertex[*it] && byVertex[*it]->GetTimeInfo())
                order.push_back(byVertex[*it]->GetTimeInfo());
        return;
    }
}

// Adds links one by one to a graph that holds the outline, deletes the first that would close a
// cycle, and returns. Which link goes depends on the order: with A above B and links both ways,
// the link into A is added first and the one from A to B is removed.
void CPmEngine::ResolveGraph() {
    SetGraph graph(m_nextVertex);
    for (CBaseNode* branch : branchesInOutlineOrder(m_pQxBaseDocument))
        addEdge(graph, vertexOf(branch->parentNode()), GetNodeIndex(branch));
    std::vector<CBaseNode*> below;
    std::vector<char> seen;
    for (CTaskRelation* link : linksInOutlineOrder(m_pQxBaseDocument)) {
        CTaskTimeInfo* predecessor = link->GetPredecessorTask();
        CTaskTimeInfo* successor = link->GetSuccessorTask();
        CBaseNode* from = predecessor->branchNode();
        const size_t to = GetNodeIndex(successor->branchNode());
        // Holds the predecessor and its whole subtree, since a link from a summary stands for
        // edges from all of them.
        below.assign(1, from);
        descendantVertices(from, below);
        // The graph so far has no cycle: the link closes one exactly when its successor reaches its predecessor
        // or a branch below it.
        seen.assign(boost::num_vertices(graph), 0);
        // A breadth-first search from the successor, marking every vertex that comes after it.
        std::deque<size_t> queue{to};
        seen[to] = 1;
        while (!queue.empty()) {
            const size_t vertex = queue.front();
            queue.pop_front();
            for (auto [it, end] = boost::adjacent_vertices(vertex, graph); it != end; ++it)
                if (!seen[*it]) {
                    seen[*it] = 1;
                    queue.push_back(*it);
                }
        }
        if (std::any_of(below.begin(), below.end(), [&](CBaseNode* node) { return seen[GetNodeIndex(node)]; })) {
            deleteLink(link, platform::format(platform::localizedString("The link from %s to %s closed a cycle; "
                                                                        "it was removed")
                                                  .c_str(),
                                              quoted(predecessor).c_str(), quoted(successor).c_str()));
            return;
        }
        // Added after the check has passed, which keeps the graph free of cycles for the next
        // link.
        for (CBaseNode* node : below)
            addEdge(graph, GetNodeIndex(node), to);
    }
}

// Tells whether a link between two tasks could be made: 0 if so, otherwise the reason. Neither the
// tasks nor the links are changed. The checks run from cheap to costly, and the first that fails
// decides the answer.
uint64_t CPmEngine::ValidateTaskRelation(CTaskTimeInfo* predecessor, CTaskTimeInfo* successor) {
    if (!predecessor || !successor || !project())
        return QXTaskNode::LinkMissingPart;
    if (predecessor == successor)
        return QXTaskNode::LinkToItself;
    CBaseNode* from = predecessor->branchNode();
    CBaseNode* toNode = successor->branchNode();
    if (!from || !toNode)
        return QXTaskNode::LinkMissingPart;
    if (from->IsParent(toNode) || toNode->IsParent(from))
        return QXTaskNode::LinkSummaryToSubtask;
    SetGraph graph(m_nextVertex);
    // The answer does not depend on the order of edges, so the registry is read directly without
    // sorting by outline.
    for (CBaseNode* branch : m_pQxBaseDocument.GetObjectsByClassTypeT<CBaseNode>())
        addEdge(graph, vertexOf(branch->parentNode()), GetNodeIndex(branch));
    std::vector<CBaseNode*> below;
    for (CTaskRelation* link : m_pQxBaseDocument.GetObjectsByClassTypeT<CTaskRelation>()) {
        CTaskTimeInfo* linkPredecessor = link->GetPredecessorTask();
        CTaskTimeInfo* linkSuccessor = link->GetSuccessorTask();
        // No cleaning has run here, so links with a missing end are passed over.
        if (!linkPredecessor || !linkSuccessor || !linkPredecessor->branchNode() || !linkSuccessor->branchNode())
            continue;
        below.assign(1, linkPredecessor->branchNode());
        descendantVertices(linkPredecessor->branchNode(), below);
        for (CBaseNode* node : below)
            addEdge(graph, GetNodeIndex(node), GetNodeIndex(linkSuccessor->branchNode()));
    }
    const size_t to = GetNodeIndex(toNode);
    below.clear();
    descendantVertices(from, below);
    for (CBaseNode* node : below)
        addEdge(graph, GetNodeIndex(node), to);
    const size_t vertex = GetNodeIndex(from);
    // Tested before the predecessor's own edge is added, so a hit comes from the links already
    // there. A link from a summary above the predecessor to the same successor counts too, as it
    // was spread over its subtree.
    if (vertex < boost::num_vertices(graph) && to < boost::num_vertices(graph) && boost::edge(vertex, to, graph).second)
        return QXTaskNode::LinkExists;
    addEdge(graph, vertex, to);
    // With the new edge in place the whole graph is searched, so a cycle running through the
    // outline or through other links is found as well.
    return hasCycle(graph) ? QXTaskNode::LinkCycle : 0;
}
