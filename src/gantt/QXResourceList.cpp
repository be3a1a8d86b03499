/*
 * Looks up, adds and removes a document's task resources straight on the document's own list,
 * where adding runs the lookup first so that a name already present gives back its node instead of
 * a second one.
 */
#include "gantt/QXResourceList.h"

#include "model/QXDocumentNode.h"
#include "platform/foundation/UndoManager.h"
#include "project/QXTaskResourceNode.h"

std::shared_ptr<QXTaskResourceNode> QXResourceList::taskResourceForName(const QXDocumentNode& document,
                                                                        const std::string& name) {
    // The match is exact, case and blanks included; unnamed resources are passed over and the
    // first of two equal names wins.
    for (const auto& resource : document.taskResources())
        if (resource->name() && *resource->name() == name)
            return resource;
    return nullptr;
}

std::shared_ptr<QXTaskResourceNode> QXResourceList::addTaskResourceForName(QXDocumentNode& document,
                                                                           const std::string& name) {
    if (auto existing = taskResourceForName(document, name))
        return existing;
    auto resource = QXTaskResourceNode::taskResourceWithName(name);
    document.addTaskResource(resource);
    return resource;
}

void QXResourceList::removeTaskResources(QXDocumentNode& document,
                                         const std::vector<std::shared_ptr<QXTaskResourceNode>>& resources) {
    platform::UndoManager* undo = document.undoManager();
    // Without an undo manager the removals still run, just ungrouped.
    if (undo)
        undo->beginUndoGrouping();
    for (const auto& resource : resources)
        document.removeTaskResource(resource);
    if (undo)
        undo->endUndoGrouping();
}

bool QXResourceList::hasText(const std::string& text) {
    return text.find_first_not_of(" \t\r\n\v\f") != std::string::npos;
}
