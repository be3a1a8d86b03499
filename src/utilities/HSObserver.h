#pragma once

#include <string>

class QXNode;
class QXBranchNode;

// The one observer interface of the model: every change message that an HSBroadcaster fans out. Each message
// has an empty default body, so an observer overrides only what it listens to. When a message's first
// argument is a pointer to an object, that object is the message's sender, which the broadcaster's sender
// filter compares by identity. Messages of further node kinds and of the layout contexts join this list.
class HSObserver {
public:
    virtual ~HSObserver() = default;

    virtual void notifiedOfNodeAttach(QXNode* /*node*/) {}
    virtual void notifiedOfNodeDetach(QXNode* /*node*/) {}
    virtual void notifiedOfBranchNodeDidChangeProperty(QXBranchNode* /*node*/, const std::string& /*property*/) {}
};
