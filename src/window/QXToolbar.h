#pragma once

#include "platform/ui/Toolbar.h"

// The document window's toolbar: it always keeps the regular size, and validates items with views of their own
// through every responder of the chain that answers their action.
class QXToolbar : public platform::Toolbar {
public:
    explicit QXToolbar(std::string identifier) : Toolbar(std::move(identifier)) {}
    void setSizeMode(SizeMode mode);
    void validateVisibleItems();
};
