#pragma once

#include <string>
#include <utility>

// The model's setter pattern: nothing for an unchanged value; else the inverse call is recorded under the undo
// name, the value stored and the key announced through the node's notifyPropertyChange.
template <class Node, class Field, class Setter>
void setNodeProperty(Node& node, Field& field, Field value, const std::string& undoName, const std::string& key,
                     Setter setter) {
    if (value == field)
        return;
    node.registerUndo(undoName, &node, [old = field, setter](Node& target) { (target.*setter)(old); });
    field = std::move(value);
    node.notifyPropertyChange(key);
}
