#pragma once

#include "project/engine/CPersistentObject.h"

class CQxBaseDocument;

// A shadow object in the owner/child tree that mirrors the parent/child relation of the nodes. An owner
// deletes its children when it goes; Destroy detaches a child from its owner first.
class CChildOwnerBase : public CPersistentObject {
public:
    CChildOwnerBase(std::shared_ptr<QXNode> node, CChildOwnerBase* owner)
        : CPersistentObject(std::move(node)), m_owner(owner) {}

    CChildOwnerBase* GetOwner() const { return m_owner; }
    void SetOwner(CChildOwnerBase* owner) { m_owner = owner; }
    // Answers whether the child was one of this object's.
    virtual bool RemoveChild(CPersistentObject* /*child*/) { return false; }
    virtual void DeleteAllChildren() {}
    void Destroy() override;
    CQxBaseDocument* GetQxBaseDocument() const;
    // Tells the document's updater that this object changed, then marks it dirty.
    void SetDirty() override;

private:
    CChildOwnerBase* m_owner;
};
