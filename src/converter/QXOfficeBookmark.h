#pragma once

#include "core/cl_string.h"

#include <cstddef>
#include <string>

class CLString;

// A Word bookmark name built and read piece by piece: a prefix, then "_" and each value with every byte
// that is not an ASCII letter or digit (and "y", the escape) written as "y" and two hexadecimal digits.
class QXOfficeBookmark {
public:
    QXOfficeBookmark() = default;
    explicit QXOfficeBookmark(const char* prefix) : _name(prefix ? prefix : "") {}

    void init(const char* prefix);
    QXOfficeBookmark& operator+=(cl_string text);
    QXOfficeBookmark& operator+=(int value);
    bool hasPrefix(const char* prefix) const;
    bool skipPrefix(const char* prefix);
    CLString* nextString();
    int nextInt();

    const std::string& name() const { return _name; }
    const std::string& idText() const { return _id; }
    void setIdText(const std::string& id) { _id = id; }

private:
    std::string _id;
    std::string _name;
    size_t _position = 0;
};
