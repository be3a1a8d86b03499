#pragma once

#include <memory>

class CBaseNode;
class CQxBaseDocument;
class CTaskTimeInfo;
class QXProjectNode;

// What a document's time-scale type does with a branch that has no task wrapper: makes a task for it and
// prepares that task. The engine document creates one on first need and keeps it.
class CTimeType {
public:
    CTimeType(std::shared_ptr<QXProjectNode> project, CQxBaseDocument& document);
    virtual ~CTimeType() = default;
    CTimeType(const CTimeType&) = delete;
    CTimeType& operator=(const CTimeType&) = delete;

    // Prepares a new task wrapper; nothing here.
    virtual void InitializeTimeInfo(CTaskTimeInfo* info) { (void)info; }
    // Gives the branch wrapper a fresh task and its wrapper, prepared by InitializeTimeInfo.
    CTaskTimeInfo* CreateTimeInfo(CBaseNode* node);
    // The task wrapper a branch without one would have: none for every time type.
    virtual CTaskTimeInfo* GetTimeInfo(CBaseNode* node) const {
        (void)node;
        return nullptr;
    }

    QXProjectNode& project() const { return *m_project; }
    CQxBaseDocument& document() const { return m_document; }

private:
    std::shared_ptr<QXProjectNode> m_project;
    CQxBaseDocument& m_document;
};
