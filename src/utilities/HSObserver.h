#pragma once

#include <string>

namespace platform {
struct Error;
}

class QXNode;
class QXWarning;
class QXDocumentNode;
class QXBranchNode;
class QXReferenceNode;
class QXPictureNode;
class QXIconNode;
class QXCommentNode;
class QXConnectionNode;
class QXStyleNode;
class QXLayoutNode;
class QXLegendNode;
class QXCitationNode;
class QXBibliographySourceNode;
class QXFilterSetNode;
class QXFilterNode;
class QXProjectNode;
class QXTaskNode;
class QXTaskRelationNode;
class QXTaskResourceNode;
class QXResourceAssignmentNode;
class QXCalendarNode;
class QXWeekDayNode;
class QXWorkingTimeNode;

// The one observer interface of the model: every change message that an HSBroadcaster fans out. Each message
// has an empty default body, so an observer overrides only what it listens to. When a message's first
// argument is a pointer to an object, that object is the message's sender, which the broadcaster's sender
// filter compares by identity. Messages of the layout contexts join this list.
class HSObserver {
public:
    virtual ~HSObserver() = default;

    // Tree membership and warnings of any node. A null warning means the node's warnings were removed.
    virtual void notifiedOfNodeAttach(QXNode* /*node*/) {}
    virtual void notifiedOfNodeDetach(QXNode* /*node*/) {}
    virtual void notifiedOfNodeWarning(QXNode* /*node*/, QXWarning* /*warning*/) {}

    // Sent before the document writes its package; listeners store what they keep in it. `error` is the
    // save's error slot: a listener that fails fills it, and listeners skip their work once it holds one.
    virtual void notifiedOfDocumentNodeSaveError(QXDocumentNode* /*document*/, platform::Error* /*error*/) {}

    // Property changes, one message per node kind, with the changed property's key.
    virtual void notifiedOfDocumentNodeDidChangeProperty(QXDocumentNode* /*node*/, const std::string& /*property*/) {}
    virtual void notifiedOfBranchNodeDidChangeProperty(QXBranchNode* /*node*/, const std::string& /*property*/) {}
    virtual void notifiedOfReferenceNodeDidChangeProperty(QXReferenceNode* /*node*/, const std::string& /*property*/) {}
    virtual void notifiedOfPictureNodeDidChangeProperty(QXPictureNode* /*node*/, const std::string& /*property*/) {}
    virtual void notifiedOfIconNodeDidChangeProperty(QXIconNode* /*node*/, const std::string& /*property*/) {}
    virtual void notifiedOfCommentNodeDidChangeProperty(QXCommentNode* /*node*/, const std::string& /*property*/) {}
    virtual void notifiedOfConnectionNodeDidChangeProperty(QXConnectionNode* /*node*/,
                                                           const std::string& /*property*/) {}
    virtual void notifiedOfStyleNodeDidChangeProperty(QXStyleNode* /*node*/, const std::string& /*property*/) {}
    virtual void notifiedOfLayoutNodeDidChangeProperty(QXLayoutNode* /*node*/, const std::string& /*property*/) {}
    virtual void notifiedOfLayoutNodeDidChangeStyleNode(QXLayoutNode* /*node*/, QXStyleNode* /*style*/) {}
    virtual void notifiedOfLegendNodeDidChangeProperty(QXLegendNode* /*node*/, const std::string& /*property*/) {}
    virtual void notifiedOfCitationNodeDidChangeProperty(QXCitationNode* /*node*/, const std::string& /*property*/) {}
    virtual void notifiedOfBibliographySourceNodeDidChangeProperty(QXBibliographySourceNode* /*node*/,
                                                                   const std::string& /*property*/) {}
    virtual void notifiedOfFilterSetNodeDidChangeProperty(QXFilterSetNode* /*node*/, const std::string& /*property*/) {}
    virtual void notifiedOfFilterNodeDidChangeProperty(QXFilterNode* /*node*/, const std::string& /*property*/) {}
    virtual void notifiedOfProjectNodeDidChangeProperty(QXProjectNode* /*node*/, const std::string& /*property*/) {}
    virtual void notifiedOfTaskNodeDidChangeProperty(QXTaskNode* /*node*/, const std::string& /*property*/) {}
    virtual void notifiedOfTaskRelationNodeDidChangeProperty(QXTaskRelationNode* /*node*/,
                                                             const std::string& /*property*/) {}
    virtual void notifiedOfTaskResourceNodeDidChangeProperty(QXTaskResourceNode* /*node*/,
                                                             const std::string& /*property*/) {}
    virtual void notifiedOfResourceAssignmentNodeDidChangeProperty(QXResourceAssignmentNode* /*node*/,
                                                                   const std::string& /*property*/) {}
    virtual void notifiedOfCalendarNodeDidChangeProperty(QXCalendarNode* /*node*/, const std::string& /*property*/) {}
    virtual void notifiedOfWeekDayNodeDidChangeProperty(QXWeekDayNode* /*node*/, const std::string& /*property*/) {}
    virtual void notifiedOfWorkingTimeNodeDidChangeProperty(QXWorkingTimeNode* /*node*/,
                                                            const std::string& /*property*/) {}
};
