/*
 * Gives nodes of the Windows format a common set of children, attached objects and flags. The
 * members are filled by loadFromStorage; the accessors then resolve the stored references on each
 * call, so a caller gets shared pointers that hold the objects while it uses them.
 */
#pragma once

#include "winimport/QXWINDisplayableObject.h"

class QXWINObjectDot;
class QXWINTimeInfo;

// Document nodes and map nodes: sub nodes, floating objects, resources and flags.
class QXWINBaseNode : public QXWINDisplayableObject {
public:
    QX_PERSISTENT_CLASS(QXWINBaseNode)

    std::vector<std::shared_ptr<QXPersistentObject>> subNodes() const { return lockedList(m_subNodes); }
    std::vector<std::shared_ptr<QXPersistentObject>> linkedObjects() const { return lockedList(m_linkedObjects); }
    std::vector<std::shared_ptr<QXPersistentObject>> externalObjects() const { return lockedList(m_externalObjects); }
    // Attachments, text notes, buttons and connections (so spelled).
    std::vector<std::shared_ptr<QXPersistentObject>> resourses() const { return lockedList(m_resources); }
    // Afterwards resourses() returns an empty list; the sub nodes and the other lists keep their
    // entries.
    void clearResources() { m_resources.clear(); }
    bool collapsed() const { return m_collapsed; }
    bool includeInExport() const { return m_includeInExport; }
    // Can be null, so check the result before use.
    std::shared_ptr<QXWINTimeInfo> timeInfo() const { return m_timeInfo.lock(); }

    bool loadFromStorage(QXBasePersistentStorage& storage) override;

private:
    QXWINList m_subNodes, m_linkedObjects, m_externalObjects, m_resources;
    // Reads as false until loadFromStorage has run.
    bool m_collapsed = false;
    QXWINRef<QXPersistentObject> m_layout;
    QXWINRef<QXWINObjectDot> m_objectDot;
    bool m_includeInExport = false;
    int32_t m_oldLevel = 0, m_priority = 0, m_percentComplete = 0;
    QXWINRef<QXWINTimeInfo> m_timeInfo;
};
