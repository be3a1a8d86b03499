#pragma once

#include "platform/ui/Cell.h"

#include <cstdint>
#include <memory>
#include <vector>

// Sets how every button cell among the cells (a matrix's, say) shows its state; other cells are left as
// they are.
void setShowStateBy(const std::vector<std::shared_ptr<platform::Cell>>& cells, uint64_t mask);
