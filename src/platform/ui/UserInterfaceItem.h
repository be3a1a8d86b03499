#pragma once

#include <cstdint>
#include <string>

namespace platform {

// What a responder validates and what an action's sender is: menu items, toolbar items and controls all
// carry an action name and a tag.
class UserInterfaceItem {
public:
    virtual ~UserInterfaceItem() = default;
    virtual const std::string& action() const = 0;
    virtual int64_t tag() const = 0;
};

} // namespace platform
