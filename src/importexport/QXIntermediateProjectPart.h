#pragma once

#include "platform/xml/XMLElement.h"

#include <map>
#include <memory>
#include <string>

class QXBranchNode;
class QXDocumentNode;

// The project side of the intermediate XML: tasks, links, task resources with their assignments, the project
// settings and its calendars. The reader and the writer hand these elements to the installed part. This base
// reads and writes nothing; the part installed by default works on the project model.
class QXIntermediateProjectPart {
public:
    virtual ~QXIntermediateProjectPart() = default;

    // Reading, in the order the reader calls them.
    // The root's "TaskResources".
    virtual void readTaskResources(QXDocumentNode& /*document*/, const platform::XMLElement& /*root*/) {}
    // The root's "Project", in a document of the project time scale.
    virtual void readProject(QXDocumentNode& /*document*/, const platform::XMLElement& /*project*/) {}
    // A branch's "TimeInfo" with its "Task"; false ends the reading of the branch.
    virtual bool readTask(QXBranchNode& /*branch*/, const platform::XMLElement& /*timeInfo*/) { return true; }
    // A branch's "Resources".
    virtual void readAssignments(QXBranchNode& /*branch*/, const platform::XMLElement& /*resources*/) {}
    // After every branch exists: the links kept by readTask, resolved through the file's branch ids.
    virtual void readLinks(QXDocumentNode& /*document*/,
                           const std::map<std::string, std::shared_ptr<QXBranchNode>>& /*branchesById*/) {}

    // Writing. The branch numbers are those of the file's "Id" attributes.
    virtual void writeTimeInfo(QXBranchNode& /*branch*/, platform::XMLElement& /*branchElement*/,
                               const std::map<const QXBranchNode*, std::string>& /*numbers*/) {}
    virtual void writeAssignments(QXBranchNode& /*branch*/, platform::XMLElement& /*branchElement*/) {}
    virtual void writeTaskResources(QXDocumentNode& /*document*/, platform::XMLElement& /*root*/) {}
    virtual void writeProject(QXDocumentNode& /*document*/, platform::XMLElement& /*root*/) {}

    // The installed part; the project model's unless another was installed. Null installs the project model's.
    static QXIntermediateProjectPart& installed();
    static void install(std::shared_ptr<QXIntermediateProjectPart> part);
};
