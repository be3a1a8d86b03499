#pragma once

#include "project/engine/GUIDUtil.h"

#include <cstddef>
#include <limits>
#include <memory>

class CPOM;
class QXNode;

// The common base of the engine's shadow objects: one model node, kept alive while the object exists, one
// identifier made from the node's unique id, and the registry the object is entered in.
class CPersistentObject {
public:
    static constexpr size_t NoVertex = std::numeric_limits<size_t>::max();

    explicit CPersistentObject(std::shared_ptr<QXNode> node) : m_node(std::move(node)) {}
    virtual ~CPersistentObject();
    CPersistentObject(const CPersistentObject&) = delete;
    CPersistentObject& operator=(const CPersistentObject&) = delete;

    QXNode* getNode() const { return m_node.get(); }
    const std::shared_ptr<QXNode>& getNodeWrapper() const { return m_node; }
    // Fixed when the object enters its registry.
    const _GUID& GetObjectId() const { return m_id; }
    CPOM* GetPOM() const { return m_pom; }
    void SetPOM(CPOM* pom) { m_pom = pom; }
    bool IsDeleted() const { return m_deleted; }
    bool IsDirty() const { return m_dirty; }

    // Enters the object in the registry; subclasses build what hangs below it.
    virtual void Initialize(CPOM& pom);
    // Detaches the object from its owner (Destroy) and frees it.
    void Delete();
    virtual void Destroy() {}
    virtual void SetDirty();

    // The object's vertex in the engine's graphs, given on first use and kept for the object's life.
    size_t vertex = NoVertex;

private:
    friend class CPOM;
    std::shared_ptr<QXNode> m_node;
    CPOM* m_pom = nullptr;
    _GUID m_id;
    bool m_deleted = false;
    bool m_dirty = false;
};

// Dirty kinds of a task or link, cleared for the whole document after every planning run.
class IZvBase {
public:
    static constexpr uint32_t LinkUpdated = 0x8;
    static constexpr uint32_t ConstraintChanged = 0x10;
    static constexpr uint32_t TaskChanged = 0x1000;
    static constexpr uint32_t WorkChanged = 0x20000;
    static constexpr uint32_t CostChanged = 0x40000;
    static constexpr uint32_t DurationChanged = 0x60000;

    virtual ~IZvBase() = default;
    void ClearDirtyFlag(uint32_t type) { m_dirtyMask &= ~type; }
    // False when every given bit was set already.
    bool MakeDirty(uint32_t type) {
        if ((m_dirtyMask & type) == type)
            return false;
        m_dirtyMask |= type;
        return true;
    }
    // Type 0 asks for any bit.
    bool IsObjectDirty(uint32_t type) const { return type == 0 ? m_dirtyMask != 0 : (m_dirtyMask & type) != 0; }
    uint32_t dirtyMask() const { return m_dirtyMask; }

private:
    uint32_t m_dirtyMask = 0;
};
