/*
 * Registers shadow objects by identifier and by node, and creates the wrapper that fits a node. A
 * wrapper is constructed first and then initialized, which enters it here; its destructor takes it
 * out again. The registry does not own the objects, but it must outlive them, because each
 * registered one calls back when destroyed.
 */
#include "project/engine/CPOM.h"

#include "model/QXBranchNode.h"
#include "model/QXDocumentNode.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Exception.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Log.h"
#include "project/QXTaskNode.h"
#include "project/QXTaskRelationNode.h"
#include "project/engine/CBaseNode.h"
#include "project/engine/CTaskRelation.h"
#include "project/engine/CTaskTimeInfo.h"

#include <utility>

CPersistentObject::~CPersistentObject() {
    if (m_pom)
        m_pom->RemoveObject(*this);
}

// An object may enter a registry only once; a second call is an assertion failure.
void CPersistentObject::Initialize(CPOM& pom) {
    if (m_pom)
        platform::assertionFailure("m_pPOM == NULL");
    m_pom = &pom;
    pom.AddObject(*this);
}

// The object must come from new, and no one may touch it after this call. The flag is set first,
// so code reached through Destroy can see that it is going.
void CPersistentObject::Delete() {
    m_deleted = true;
    Destroy();
    delete this;
}

void CPersistentObject::SetDirty() {
    m_dirty = true;
}

void CPOM::AddObject(CPersistentObject& object) {
    structureChanged();
    QXNode* node = object.getNode();
    auto identifier = GUIDUtil::convertFromNSString(node->uniqueId());
    // The first holder of an identifier keeps it. The later object gets a fresh one that differs
    // from its node's unique id, so it is found by node but not by that text.
    if (!identifier || m_objects.contains(*identifier)) {
        addWarning(platform::format(platform::localizedString("The identifier \"%s\" of a project node is damaged; "
                                                              "the node was given a new one")
                                        .c_str(),
                                    node->uniqueId().c_str()));
        do
            identifier = GUIDUtil::freshGUID();
        while (m_objects.contains(*identifier));
    }
    object.m_id = *identifier;
    m_objects[*identifier] = &object;
    m_byNode[node] = &object;
}

void CPOM::RemoveObject(CPersistentObject& object) {
    structureChanged();
    // Entries go only if they still point to this object. When a second wrapper of the same node
    // has taken over the node entry, removing the first one leaves it alone.
    if (auto found = m_objects.find(object.GetObjectId()); found != m_objects.end() && found->second == &object)
        m_objects.erase(found);
    if (auto found = m_byNode.find(object.getNode()); found != m_byNode.end() && found->second == &object)
        m_byNode.erase(found);
}

CPersistentObject* CPOM::GetObject(const _GUID& identifier) const {
    auto found = m_objects.find(identifier);
    return found == m_objects.end() ? nullptr : found->second;
}

CPersistentObject* CPOM::GetObject(std::string_view uniqueId) const {
    auto identifier = GUIDUtil::convertFromNSString(uniqueId);
    return identifier ? GetObject(*identifier) : nullptr;
}

CPersistentObject* CPOM::objectForNode(const QXNode* node) const {
    auto found = m_byNode.find(node);
    return found == m_byNode.end() ? nullptr : found->second;
}

CTaskTimeInfo* CPOM::taskForId(std::string_view uniqueId) const {
    return dynamic_cast<CTaskTimeInfo*>(GetObject(uniqueId));
}

CTaskTimeInfo* CPOM::taskForNode(const QXNode* node) const {
    return dynamic_cast<CTaskTimeInfo*>(objectForNode(node));
}

// The caller must pass a task wrapper as owner for a link node, since the cast is unchecked.
// Initialize runs after construction so that the subclass's override is reached; for a branch it
// builds the whole subtree.
CPersistentObject* CPOM::createWrapper(const std::shared_ptr<QXNode>& node, CChildOwnerBase* owner) {
    CPersistentObject* object = nullptr;
    if (auto relation = std::dynamic_pointer_cast<QXTaskRelationNode>(node))
        object = new CTaskRelation(relation, static_cast<CTaskTimeInfo*>(owner));
    else if (auto task = std::dynamic_pointer_cast<QXTaskNode>(node))
        object = new CTaskTimeInfo(task, owner);
    else if (auto branch = std::dynamic_pointer_cast<QXBranchNode>(node))
        object = new CNode(branch, owner);
    if (object)
        object->Initialize(*this);
    return object;
}

// The text is logged at once and also kept until takeWarnings empties the list.
void CPOM::addWarning(const std::string& text) {
    platform::log(text);
    m_warnings.push_back(text);
}
