/*
 * Keeps copied nodes together with the data of the local resources they refer to, and converts
 * both to and from a zipped document for the pasteboard. saveNodes stores clones and restoreNodes
 * hands out clones of those, so the same content can be pasted repeatedly without sharing nodes.
 * cloneNodes also redirects connections and task links to the new copies. An archive read back
 * passes through saveNodes like an ordinary copy, then receives its layout name and the caller's
 * token.
 */
#include "window/QXClipboard.h"

#include "model/QXBranchNode.h"
#include "model/QXCommentNode.h"
#include "model/QXConnectionNode.h"
#include "model/QXDocumentNode.h"
#include "model/QXPictureNode.h"
#include "model/QXReferenceNode.h"
#include "platform/foundation/UUID.h"
#include "project/QXTaskNode.h"
#include "project/QXTaskRelationNode.h"

#include <unistd.h>

namespace {

constexpr const char* LocalPrefix = "local:";
// Names the option set that carries the source layout in an archive; archivedData writes it and
// restoreFromArchivedData reads it, so both must agree.
constexpr const char* ArchiveOptions = "clipboard";
constexpr const char* ArchiveLayoutKey = "LocalPasteBoard_SourceLayoutName";

// Every branch of a copied node: the branch and its descendants in pre-order.
std::vector<std::shared_ptr<QXBranchNode>> outline(const std::shared_ptr<QXNode>& node) {
    // Anything but a branch gives an empty list. cloneNodes pairs a source with its copy by
    // position in two such lists, so the order must stay the same for both.
    auto branch = std::dynamic_pointer_cast<QXBranchNode>(node);
    if (!branch)
        return {};
    std::vector<std::shared_ptr<QXBranchNode>> all{branch};
    auto below = branch->allSubbranches();
    all.insert(all.end(), below.begin(), below.end());
    return all;
}

// Each "local:" target among the node's references, with every branch's picture.
void collectLocalTargets(const std::shared_ptr<QXNode>& node, std::vector<QXReferenceNode*>& targets) {
    // Null references are skipped. The pointers collected are not owning and hold only as long as
    // the nodes do.
    auto add = [&](QXReferenceNode* reference) {
        if (reference && reference->targetRef().starts_with(LocalPrefix))
            targets.push_back(reference);
    };
    if (auto* reference = dynamic_cast<QXReferenceNode*>(node.get()))
        add(reference);
    for (const auto& branch : outline(node)) {
        add(branch->picture().get());
        for (const auto& reference : branch->allReferences())
            add(reference.get());
    }
}

} // namespace

std::shared_ptr<QXClipboard> QXClipboard::sharedPointer() {
    static auto clipboard = std::make_shared<QXClipboard>();
    return clipboard;
}

QXClipboard& QXClipboard::shared() {
    return *sharedPointer();
}

// Works in two passes: everything is copied and entered in the maps before any link is redirected,
// because a branch may be connected to one that comes later in the selection.
QXSelection::Nodes QXClipboard::cloneNodes(const QXSelection::Nodes& nodes) {
    QXSelection::Nodes copies;
    std::vector<std::pair<std::shared_ptr<QXBranchNode>, std::shared_ptr<QXBranchNode>>> pairs; // source, copy
    std::map<std::string, std::shared_ptr<QXBranchNode>> copyOfBranch;                       // by source id
    std::map<std::string, std::shared_ptr<QXTaskNode>> copyOfTask;                           // by source task id
    for (const auto& node : nodes) {
        auto copy = node->copy();
        if (copy->documentNode())
            copy->detachFromDocumentNode();
        auto sources = outline(node), targets = outline(copy);
        // Stops at the shorter list, so a branch without a counterpart is left out of the maps.
        for (size_t i = 0; i < sources.size() && i < targets.size(); ++i) {
            pairs.emplace_back(sources[i], targets[i]);
            copyOfBranch[sources[i]->uniqueId()] = targets[i];
            auto from = std::dynamic_pointer_cast<QXTaskNode>(sources[i]->storedTask());
            auto to = std::dynamic_pointer_cast<QXTaskNode>(targets[i]->storedTask());
            if (from && to)
                copyOfTask[from->uniqueId()] = to;
        }
        copies.push_back(std::move(copy));
    }
    // Connections among the copied branches join the copies; those to other branches keep their target.
    for (const auto& [source, copy] : pairs)
        for (const auto& connection : copy->connections())
            if (connection->targetLocation() == QXTargetBranch)
                if (auto to = copyOfBranch.find(connection->targetReferenceId()); to != copyOfBranch.end())
                    connection->setTargetRef("branch:" + to->second->uniqueId());
    // Task links: only those whose predecessor was copied too, made again between the copies.
    for (const auto& [source, copy] : pairs) {
        auto task = std::dynamic_pointer_cast<QXTaskNode>(source->storedTask());
        auto copiedTask = std::dynamic_pointer_cast<QXTaskNode>(copy->storedTask());
        if (!copiedTask)
            continue;
        // The links copied along still concern the source's predecessors, so all are dropped and
        // only those inside the selection are rebuilt. If A precedes B and B precedes C, copying B
        // and C leaves just the link from B to C.
        copiedTask->removeAllTaskRelation();
        if (!task)
            continue;
        for (const auto& relation : task->relations()) {
            if (!relation->predecessorTaskRef())
                continue;
            auto predecessor = copyOfTask.find(relation->predecessorTaskRef()->targetReferenceId());
            if (predecessor == copyOfTask.end())
                continue;
            auto link = std::static_pointer_cast<QXTaskRelationNode>(relation->copy());
            // The copied predecessor gives up the source's relation before the new one joins the
            // two copies, so neither end of the new link is a source task.
            predecessor->second->removeSuccessor(relation);
            link->linkTask(copiedTask, predecessor->second);
        }
    }
    return copies;
}

void QXClipboard::saveNodes(const QXSelection::Nodes& nodes, QXDocumentNode* document) {
    // Clones keep the clipboard independent of later edits to the source nodes.
    m_nodes = cloneNodes(nodes);
    m_resources.clear();
    static uint64_t counter = 0;
    // Set before the early return, so a copy without a document gets a new token as well. The
    // counter separates copies within one process, the process id and the UUID those of different
    // processes.
    m_token = std::to_string(getpid()) + "-" + std::to_string(++counter) + "-" + platform::UUID().string();
    if (!document)
        return;
    std::vector<QXReferenceNode*> targets;
    for (const auto& node : nodes)
        collectLocalTargets(node, targets);
    for (auto* reference : targets) {
        // The key is the name without its prefix: "local:a.png" is stored under "a.png". Several
        // references may share one resource, which is then fetched once.
        const std::string value = reference->targetRef().substr(std::string(LocalPrefix).size());
        if (m_resources.count(value))
            continue;
        // A name the document has no data for is passed over, and savedResourceForReference later
        // returns nothing for it.
        if (auto data = document->dataNamed(value))
            m_resources[value] = *data;
    }
}

QXSelection::Nodes QXClipboard::restoreNodes() const {
    return cloneNodes(m_nodes);
}

// Expects the name without "local:", as saveNodes stores it.
std::optional<platform::Data> QXClipboard::savedResourceForReference(const std::string& targetValue) const {
    auto it = m_resources.find(targetValue);
    if (it == m_resources.end())
        return std::nullopt;
    return it->second;
}

void QXClipboard::clear() {
    m_nodes.clear();
    m_resources.clear();
    m_sourceLayoutName.clear();
    m_token.clear();
}

std::optional<platform::Data> QXClipboard::archivedData() const {
    if (m_nodes.empty())
        return std::nullopt;
    // A temporary document takes in fresh clones, so the stored nodes stay unattached and can be
    // restored again.
    auto document = std::make_shared<QXDocumentNode>();
    document->disableUndo();
    for (const auto& node : restoreNodes()) {
        // Branches become roots, pictures and comments float; a selected node of another kind does
        // not enter the archive.
        if (auto branch = std::dynamic_pointer_cast<QXBranchNode>(node))
            document->addRootBranch(branch);
        else if (node->isPicture() || node->isComment())
            document->addFloatingNode(node);
    }
    for (const auto& [name, data] : m_resources)
        document->setDataNamed(data, name);
    document->optionsForName(ArchiveOptions)[ArchiveLayoutKey] = platform::PropertyValue(m_sourceLayoutName);
    auto data = document->zipData();
    document->enableUndo();
    return data;
}

bool QXClipboard::restoreFromArchivedData(const platform::Data& data, const std::string& token) {
    platform::Error error;
    auto document = QXDocumentNode::withZipData(data, &error);
    // Unreadable data returns before anything is stored, so the previous clipboard content
    // survives.
    if (!document)
        return false;
    // Gathered by kind, branches first, then pictures, then comments, so a mixed selection may
    // come back in a different order.
    QXSelection::Nodes nodes;
    for (const auto& branch : document->rootBranches())
        nodes.push_back(branch);
    for (const auto& picture : document->pictures())
        nodes.push_back(picture);
    for (const auto& comment : document->comments())
        nodes.push_back(comment);
    // Must run while the document is alive, since the resources are read from it. It also makes a
    // token of its own, which is why the caller's is assigned only afterwards.
    saveNodes(nodes, document.get());
    auto& options = document->optionsForName(ArchiveOptions);
    auto layout = options.find(ArchiveLayoutKey);
    // A missing or non-string option gives an empty layout name.
    m_sourceLayoutName = layout != options.end() && layout->second.isString() ? layout->second.stringValue() : "";
    m_token = token;
    return true;
}

void QXClipboard::pasteboardProvideDataForType(platform::Pasteboard& pasteboard, const std::string& type) {
    // The archive is built only when the pasteboard asks for this type; an empty clipboard
    // supplies nothing.
    if (type == QXSelectionArchivePboardType)
        if (auto data = archivedData())
            pasteboard.setDataForType(*data, type);
}
