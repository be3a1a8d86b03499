#pragma once

#include "project/engine/GUIDUtil.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

class CChildOwnerBase;
class CPersistentObject;
class CTaskTimeInfo;
class QXDocumentNode;
class QXNode;

// The engine's registry: every shadow object by identifier (in identifier order, the order every list the
// registry hands out follows) and by node. It creates the right shadow class for a node and collects the
// warnings of the engine's repairs.
class CPOM {
public:
    explicit CPOM(QXDocumentNode& document) : m_document(document) {}
    virtual ~CPOM() = default;
    CPOM(const CPOM&) = delete;
    CPOM& operator=(const CPOM&) = delete;

    // Enters the object under its node's identifier. A node whose unique id is no UUID text, or whose
    // identifier another object holds already (a damaged file), is entered under a fresh identifier, with a
    // warning.
    void AddObject(CPersistentObject& object);
    void RemoveObject(CPersistentObject& object);
    CPersistentObject* GetObject(const _GUID& identifier) const;
    CPersistentObject* GetObject(std::string_view uniqueId) const;
    CPersistentObject* objectForNode(const QXNode* node) const;
    CTaskTimeInfo* taskForId(std::string_view uniqueId) const;
    CTaskTimeInfo* taskForNode(const QXNode* node) const;
    const std::map<_GUID, CPersistentObject*>& objects() const { return m_objects; }
    // Every registered T, in registry order.
    template <class T> std::vector<T*> GetObjectsByClassTypeT() const {
        std::vector<T*> list;
        for (const auto& [identifier, object] : m_objects)
            if (auto* typed = dynamic_cast<T*>(object))
                list.push_back(typed);
        return list;
    }

    // The shadow object of a link, task or branch node, initialized with this registry; null for nodes of
    // other kinds.
    CPersistentObject* createWrapper(const std::shared_ptr<QXNode>& node, CChildOwnerBase* owner);

    QXDocumentNode& getDocument() const { return m_document; }

    // Problems the engine repaired, in the order met; the planning run that met them hands them on.
    void addWarning(const std::string& text);
    const std::vector<std::string>& warnings() const { return m_warnings; }
    std::vector<std::string> takeWarnings() { return std::exchange(m_warnings, {}); }

    // Counts the changes of the project's structure: objects entered or removed, branch lists, tasks of
    // branches, link ends and link types. What depends on the structure alone is kept until it changes.
    void structureChanged() { ++m_structureRevision; }
    uint64_t structureRevision() const { return m_structureRevision; }

private:
    QXDocumentNode& m_document;
    std::map<_GUID, CPersistentObject*> m_objects;
    std::unordered_map<const QXNode*, CPersistentObject*> m_byNode;
    std::vector<std::string> m_warnings;
    uint64_t m_structureRevision = 1;
};
