#include "utilities/Utility.h"

#include "platform/foundation/Exception.h"

#include <algorithm>

void replaceChildAtIndexWithArray(platform::XMLElement& element, size_t index,
                                  const std::vector<platform::XMLNode>& nodes) {
    PLATFORM_PARAMETER_ASSERT(index < element.childCount());
    // Checked before the first insertion so that a bad node leaves the element as it was.
    bool standalone =
        std::all_of(nodes.begin(), nodes.end(), [](const platform::XMLNode& node) { return node && !node.parent(); });
    PLATFORM_PARAMETER_ASSERT(standalone);
    for (size_t i = 0; i < nodes.size(); ++i)
        element.insertChild(nodes[i], index + i);
    element.removeChildAtIndex(index + nodes.size());
}
