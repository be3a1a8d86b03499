/*
 * Detaches shadow objects from their owners and passes their changes to the document's updater. An
 * object without a registry reports nothing.
 */
#include "project/engine/CChildOwnerBase.h"

#include "project/engine/CQxBaseDocument.h"

void CChildOwnerBase::Destroy() {
    DeleteAllChildren();
    if (m_owner) {
        // The change is reported while the object is still attached to its owner.
        SetDirty();
        m_owner->RemoveChild(this);
    }
    m_owner = nullptr;
}

CQxBaseDocument* CChildOwnerBase::GetQxBaseDocument() const {
    return GetPOM() ? static_cast<CQxBaseDocument*>(GetPOM()) : nullptr;
}

void CChildOwnerBase::SetDirty() {
    if (CQxBaseDocument* document = GetQxBaseDocument())
        if (QXEUpdater* updater = document->getUpdater())
            updater->objectStateIsChanged(getNode());
    if (GetPOM())
        CPersistentObject::SetDirty();
}
