#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <string>

class CLString;
struct CLStringConst;

// The text argument of every operation of the library: a literal, a transient zero-terminated string
// or a CLString, turned into the form a callee needs only when it is needed. Holds no reference.
class cl_string {
public:
    cl_string() = default;
    cl_string(std::nullptr_t) {}
    // String literals (const character arrays) live for the process and are interned by address.
    template <size_t N> cl_string(const char (&literal)[N]) : _literal(literal) {}
    template <size_t N> cl_string(char (&buffer)[N]) : _cstr(buffer) {}
    template <typename T>
    requires std::same_as<T, const char*> || std::same_as<T, char*> cl_string(T text) : _cstr(text) {}
    cl_string(const std::string& text) : _cstr(text.c_str()) {}
    cl_string(CLString* string) : _string(string) {}
    cl_string(const CLStringConst& constant);

    CLString* clString() const;
    const char* cstr() const;
    uint64_t length() const;
    bool isNull() const { return !_literal && !_cstr && !_string; }
    // The string object when the value carries one, without making one.
    CLString* stringObject() const { return _string; }

private:
    const char* _literal = nullptr;
    mutable const char* _cstr = nullptr;
    mutable CLString* _string = nullptr;
};
