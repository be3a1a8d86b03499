#include "project/engine/CTimeTypeProjectManagement.h"

#include "project/QXProjectNode.h"
#include "project/QXTaskNode.h"
#include "project/engine/CProjectBase.h"
#include "project/engine/CQxBaseDocument.h"
#include "project/engine/CTaskTimeInfo.h"

void CTimeTypeProjectManagement::InitializeTimeInfo(CTaskTimeInfo* info) {
    if (!info)
        return;
    if (!project().scheduleFromStart())
        info->task().setConstraintType(1);
    info->task().updateTask(false);
}

CProjectBase* CTimeTypeProjectManagement::GetProject() const {
    return document().GetProject();
}
