#pragma once

#include "platform/foundation/PropertyValue.h"
#include "platform/graphics/Color.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <type_traits>

// The getter and setter an inspector reads and writes a property of many model objects through: a name (for
// messages) and the call. The value's type decides its type letter, as the platform encoded method types:
// "B" bool, "c" char, "i"/"I" 32-bit, "q"/"Q" 64-bit integers, "f" float, "d" double, "@" an object value
// (strings, colours, property-list values and optionals of them).
template <typename Object, typename T> struct QXGetter {
    std::string name;
    std::function<T(Object&)> call;

    QXGetter(std::string getterName, std::function<T(Object&)> function)
        : name(std::move(getterName)), call(std::move(function)) {}
    QXGetter(std::string getterName, T (Object::*method)() const)
        : name(std::move(getterName)), call(method ? std::function<T(Object&)>(method) : nullptr) {}
};

template <typename Object, typename T> struct QXSetter {
    std::string name;
    std::function<void(Object&, T)> call;

    QXSetter(std::string setterName, std::function<void(Object&, T)> function)
        : name(std::move(setterName)), call(std::move(function)) {}
    QXSetter(std::string setterName, void (Object::*method)(T))
        : name(std::move(setterName)), call(method ? std::function<void(Object&, T)>(method) : nullptr) {}
};

template <typename T> struct QXIsOptional : std::false_type {};
template <typename T> struct QXIsOptional<std::optional<T>> : std::true_type {};

template <typename T> constexpr const char* QXTypeEncoding() {
    using V = std::remove_cvref_t<T>;
    if constexpr (std::is_same_v<V, bool>)
        return "B";
    else if constexpr (std::is_same_v<V, char> || std::is_same_v<V, signed char>)
        return "c";
    else if constexpr (std::is_integral_v<V> && sizeof(V) == 4)
        return std::is_signed_v<V> ? "i" : "I";
    else if constexpr (std::is_integral_v<V> && sizeof(V) == 8)
        return std::is_signed_v<V> ? "q" : "Q";
    else if constexpr (std::is_integral_v<V> && sizeof(V) == 2)
        return std::is_signed_v<V> ? "s" : "S";
    else if constexpr (std::is_same_v<V, float>)
        return "f";
    else if constexpr (std::is_same_v<V, double>)
        return "d";
    else if constexpr (std::is_same_v<V, std::string> || std::is_same_v<V, platform::Color> ||
                       std::is_same_v<V, platform::PropertyValue> || QXIsOptional<V>::value)
        return "@";
    else if constexpr (std::is_void_v<V>)
        return "v";
    else
        return "{?}";
}
