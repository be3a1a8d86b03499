#pragma once

#include "project/engine/CTimeType.h"

// The time type of task-management documents (time-scale type 5): tasks are made as they are.
class CTimeTypeTaskManagement : public CTimeType {
public:
    using CTimeType::CTimeType;
};
