#pragma once

#include "platform/xml/XMLElement.h"

#include <cstddef>
#include <vector>

// Inserts the standalone nodes at the index, in order, then removes the child that was at the index; an
// empty list only removes it. An index that names no child raises InternalInconsistencyException and
// changes nothing.
void replaceChildAtIndexWithArray(platform::XMLElement& element, size_t index,
                                  const std::vector<platform::XMLNode>& nodes);
