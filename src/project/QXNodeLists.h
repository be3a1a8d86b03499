#pragma once

#include "model/QXNode.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

// Installs `list` as the owner's list of children in `field`: nodes that leave lose their parent, nodes that
// join get the owner as theirs. Answers the old list.
template <class Node>
std::vector<std::shared_ptr<Node>> replaceChildren(QXNode& owner, std::vector<std::shared_ptr<Node>>& field,
                                                   const std::vector<std::shared_ptr<Node>>& list) {
    auto old = std::exchange(field, list);
    for (const auto& node : old)
        if (std::find(field.begin(), field.end(), node) == field.end())
            node->setParentNode(nullptr);
    for (const auto& node : field)
        if (node->parentNode() != &owner)
            node->setParentNode(&owner);
    return old;
}

// Whether a duration format is one of the elapsed units (4, 6, 8, 10, 12, 20, estimated or not).
inline bool isElapsedDurationFormat(int32_t format) {
    switch (format & ~0x20) {
    case 4:
    case 6:
    case 8:
    case 10:
    case 12:
    case 20:
        return true;
    default:
        return false;
    }
}
