#pragma once

#include "platform/xml/XMLElement.h"
#include "platform/xml/XMLWriter.h"
#include "utilities/HSDateTime.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
struct Error;
}
class QXBranchNode;
class QXDocumentNode;
class QXNode;
class QXPMEngine;
class QXProjectNode;
class QXTaskResourceNode;

// What branches and the document node ask of the project model, which is built after this library. Until
// the project model installs its own, the neutral glue answers: branches keep a "task" element as they read
// it, no project node or task is made, and project lookups find nothing.
class QXProjectGlue {
public:
    virtual ~QXProjectGlue() = default;

    // The installed glue, or the neutral one.
    static QXProjectGlue& installed();
    // Null installs the neutral glue.
    static void install(std::shared_ptr<QXProjectGlue> glue);

    // Whether tasks are nodes of their own; otherwise the branch keeps the "task" element as read.
    virtual bool handlesTasks() const { return false; }
    // A task read from a branch's "task" element, parented to the branch; null with the error when refused.
    virtual std::shared_ptr<QXNode> readTask(QXBranchNode* /*branch*/, const platform::XMLElement& /*element*/,
                                             platform::Error* /*error*/) {
        return nullptr;
    }
    // A new task parented to the branch (not yet its task), set up for the branch's project.
    virtual std::shared_ptr<QXNode> makeTask(QXBranchNode& /*branch*/) { return nullptr; }

    // Task values the branch passes on.
    virtual std::optional<HSDateTime> taskBeginDate(const QXNode& /*task*/) const { return std::nullopt; }
    virtual std::optional<HSDateTime> taskEndDate(const QXNode& /*task*/) const { return std::nullopt; }
    // The start moved to the nearest working day of the project first, as a branch's start in a project.
    virtual void setTaskBeginDate(QXNode& /*task*/, const std::optional<HSDateTime>& /*date*/) {}
    virtual void setTaskEndDate(QXNode& /*task*/, const std::optional<HSDateTime>& /*date*/) {}
    // which: 0 start, 1 finish.
    virtual int32_t taskResolution(const QXNode& /*task*/, int which) const {
        (void)which;
        return 0;
    }
    virtual void setTaskResolution(QXNode& /*task*/, int /*which*/, int32_t /*resolution*/) {}
    virtual double taskDuration(const QXNode& /*task*/) const { return 0; }
    virtual void setTaskDuration(QXNode& /*task*/, double /*seconds*/) {}
    virtual int32_t taskDurationFormat(const QXNode& /*task*/) const { return 0; }
    virtual void setTaskDurationFormat(QXNode& /*task*/, int32_t /*format*/) {}

    // The document's project node, new and parented to the document; null when none can be made.
    virtual std::shared_ptr<QXProjectNode> makeProject(QXDocumentNode& /*document*/) { return nullptr; }
    virtual QXNode* projectAsNode(const std::shared_ptr<QXProjectNode>& /*project*/) const { return nullptr; }
    // A task resource as a node; null without the project model.
    virtual QXNode* taskResourceAsNode(const std::shared_ptr<QXTaskResourceNode>& /*resource*/) const {
        return nullptr;
    }
    // Takes the document's task resources out of it (the document is being freed).
    virtual void detachTaskResources(QXDocumentNode& /*document*/) {}
    // The scheduling engine of a project document; null until the engine exists.
    virtual std::shared_ptr<QXPMEngine> makeEngine(QXDocumentNode& /*document*/) { return nullptr; }
    // One planning run of the document's engine at once.
    virtual void updateTaskDependencies(QXDocumentNode& /*document*/) {}
    // Removes the links whose predecessor no longer resolves, without undo; logs each.
    virtual void analizeAndFix(QXDocumentNode& /*document*/) {}
    // Brings the project's resource calendars up to date.
    virtual void evaluateCalendars(QXDocumentNode& /*document*/) {}
    // "resource:", "calendar:", "task:" and "relation:" targets.
    virtual std::shared_ptr<QXNode> projectNodeForTarget(QXDocumentNode& /*document*/, int32_t /*location*/,
                                                         const std::string& /*identifier*/) const {
        return nullptr;
    }
    // The task's links, for the document's list of all links.
    virtual std::vector<std::shared_ptr<QXNode>> taskRelations(const QXNode& /*task*/) const { return {}; }

private:
    static std::shared_ptr<QXProjectGlue>& installedSlot();
};
