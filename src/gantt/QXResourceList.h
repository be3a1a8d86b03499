#pragma once

#include <memory>
#include <string>
#include <vector>

class QXDocumentNode;
class QXTaskResourceNode;

// Lookups and edits of a document's resource list by name, shared by the project panels.
class QXResourceList {
public:
    // The resource with exactly that name; null when none.
    static std::shared_ptr<QXTaskResourceNode> taskResourceForName(const QXDocumentNode& document,
                                                                   const std::string& name);
    // The resource of that name, made and added when there is none.
    static std::shared_ptr<QXTaskResourceNode> addTaskResourceForName(QXDocumentNode& document,
                                                                      const std::string& name);
    // Removes the resources (and the branches' references to them) in one undo step.
    static void removeTaskResources(QXDocumentNode& document,
                                    const std::vector<std::shared_ptr<QXTaskResourceNode>>& resources);
    // Whether a text holds something other than white space and line breaks.
    static bool hasText(const std::string& text);
};
