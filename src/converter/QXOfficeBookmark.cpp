/*
 * Builds bookmark names from escaped pieces joined by "_" and reads them back in the same order.
 * Reading moves a position through the name, so skipPrefix comes first, then one nextString or
 * nextInt for each piece.
 */
#include "converter/QXOfficeBookmark.h"

#include "converter/CVTUtilities.h"
#include "core/CLException.h"
#include "core/CLString.h"

#include <cstdlib>
#include <cstring>

namespace {

int hexValue(char c) {
    // Lower-case digits are refused, matching the upper-case ones that operator+= writes.
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

// Also rewinds the reading position, so one object can serve for several names.
void QXOfficeBookmark::init(const char* prefix) {
    _id.clear();
    _name = prefix ? prefix : "";
    _position = 0;
}

QXOfficeBookmark& QXOfficeBookmark::operator+=(cl_string value) {
    static const char hex[] = "0123456789ABCDEF";
    if (!_name.empty())
        _name += '_';
    for (const char* p = cvt::text(value); *p; ++p) {
        // Unsigned, so that bytes above 127 give table indexes from 0 to 15.
        const unsigned char c = static_cast<unsigned char>(*p);
        // A space becomes "y20" and the letter y itself "y79"; "_" is escaped as well, which keeps
        // it free as the separator.
        const bool plain = ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) && c != 'y';
        if (plain) {
            _name += static_cast<char>(c);
        } else {
            _name += 'y';
            _name += hex[c >> 4];
            _name += hex[c & 15];
        }
    }
    return *this;
}

QXOfficeBookmark& QXOfficeBookmark::operator+=(int value) {
    return *this += std::to_string(value);
}

bool QXOfficeBookmark::hasPrefix(const char* prefix) const {
    CL_PARAMETER_ASSERT(prefix, "s");
    const size_t length = std::strlen(prefix);
    if (_name.size() < length || _name.compare(0, length, prefix) != 0)
        return false;
    // The prefix must end at a separator or at the end of the name: "AB_1" has the prefix "AB" but
    // not "A".
    return _name.size() == length || _name[length] == '_';
}

bool QXOfficeBookmark::skipPrefix(const char* prefix) {
    if (!hasPrefix(prefix))
        return false;
    _position += std::strlen(prefix);
    if (_position < _name.size() && _name[_position] == '_')
        ++_position;
    return true;
}

// An escape that is not "y" and two upper-case hexadecimal digits is kept as it stands.
CLString* QXOfficeBookmark::nextString() {
    if (_position >= _name.size())
        return nullptr;
    size_t end = _name.find('_', _position);
    if (end == std::string::npos)
        end = _name.size();
    std::string decoded;
    for (size_t i = _position; i < end; ++i) {
        if (_name[i] == 'y') {
            // The bound is the end of the piece, so an escape cannot reach across the separator.
            const int high = i + 1 < end ? hexValue(_name[i + 1]) : -1;
            const int low = i + 2 < end ? hexValue(_name[i + 2]) : -1;
            if (high >= 0 && low >= 0) {
                decoded += static_cast<char>(high * 16 + low);
                i += 2;
                continue;
            }
        }
        decoded += _name[i];
    }
    // Steps over the separator; at the end of the name it stays there, and the next call returns
    // null.
    _position = end < _name.size() ? end + 1 : end;
    return CLString::stringWithUTF8String(decoded.c_str());
}

int QXOfficeBookmark::nextInt() {
    CLString* piece = nextString();
    // No piece left and a piece that is not a number both give 0.
    return piece ? std::atoi(cvt::text(piece)) : 0;
}
