#include "project/engine/CTimeType.h"

#include "platform/foundation/Exception.h"
#include "project/QXTaskNode.h"
#include "project/engine/CBaseNode.h"
#include "project/engine/CQxBaseDocument.h"
#include "project/engine/CTaskTimeInfo.h"

CTimeType::CTimeType(std::shared_ptr<QXProjectNode> project, CQxBaseDocument& document)
    : m_project(std::move(project)), m_document(document) {}

CTaskTimeInfo* CTimeType::CreateTimeInfo(CBaseNode* node) {
    if (!node)
        platform::assertionFailure("pNode");
    auto task = std::make_shared<QXTaskNode>();
    task->uniqueId();
    auto* info = dynamic_cast<CTaskTimeInfo*>(m_document.createWrapper(task, node));
    if (!info)
        return nullptr;
    node->SetTimeInfo(info);
    InitializeTimeInfo(info);
    return info;
}
