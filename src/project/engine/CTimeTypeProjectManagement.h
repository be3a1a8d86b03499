#pragma once

#include "project/engine/CTimeTypeTaskManagement.h"

class CProjectBase;

// The time type of project documents (time-scale type 6): a new task of a project planned from its finish is
// made as late as possible, and every new task gets its dates and duration from the project at once.
class CTimeTypeProjectManagement : public CTimeTypeTaskManagement {
public:
    using CTimeTypeTaskManagement::CTimeTypeTaskManagement;

    void InitializeTimeInfo(CTaskTimeInfo* info) override;
    CProjectBase* GetProject() const;
};
