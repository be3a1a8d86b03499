#pragma once

#include <memory>

// The object when it is a T (or derives from T), else null.
template <typename T, typename U> std::shared_ptr<T> dynamicCastToClass(const std::shared_ptr<U>& object) {
    return std::dynamic_pointer_cast<T>(object);
}
