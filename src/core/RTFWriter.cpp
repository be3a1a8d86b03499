#include "core/RTFWriter.h"

#include "core/CLMutableArray.h"
#include "core/CLMutableData.h"
#include "core/CLMutableString.h"

#include <cstdio>
#include <string>

namespace {

// The code points of UTF-8 text; a byte that starts no valid sequence stands for itself.
template <typename Visit> void _forEachCodePoint(const char* text, Visit visit) {
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    while (*p) {
        uint32_t code = *p;
        int extra = code >= 0xF0 ? 3 : code >= 0xE0 ? 2 : code >= 0xC0 ? 1 : 0;
        bool valid = code < 0x80 || (code >= 0xC2 && code <= 0xF4);
        for (int i = 1; valid && i <= extra; ++i)
            valid = (p[i] & 0xC0) == 0x80;
        if (!valid || extra == 0) {
            visit(code, p[1] == 0 ? 0u : p[1]);
            ++p;
            continue;
        }
        code &= 0x3F >> extra;
        for (int i = 1; i <= extra; ++i)
            code = (code << 6) | (p[i] & 0x3F);
        p += extra + 1;
        visit(code, *p);
    }
}

void _appendUnicode(std::string& out, uint32_t code) {
    auto write = [&out](uint32_t unit) { out += "\\u" + std::to_string(static_cast<int16_t>(unit)) + " "; };
    if (code > 0xFFFF) {
        code -= 0x10000;
        write(0xD800 + (code >> 10));
        write(0xDC00 + (code & 0x3FF));
    } else {
        write(code);
    }
}

// The Windows-1252 byte of a code point, or -1 when the code page has none.
int _windows1252Byte(uint32_t code) {
    static const uint16_t high[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
    if (code < 0x80 || (code >= 0xA0 && code <= 0xFF))
        return static_cast<int>(code);
    for (int i = 0; i < 32; ++i) {
        if (high[i] == code)
            return 0x80 + i;
    }
    return -1;
}

// UTF-8 text as Windows-1252 bytes; a character the code page lacks is written as a \u escape.
std::string _windows1252Text(const char* text) {
    std::string out;
    _forEachCodePoint(text, [&out](uint32_t code, uint32_t) {
        int byte = _windows1252Byte(code);
        if (byte >= 0) {
            out += static_cast<char>(byte);
        } else {
            out += "\\uc0";
            _appendUnicode(out, code);
        }
    });
    return out;
}

// Text as ASCII RTF: delimiters escaped, line ends as breaks, other characters as \u escapes.
std::string _typedText(const char* text) {
    std::string out;
    bool wroteSkipCount = false;
    _forEachCodePoint(text, [&](uint32_t code, uint32_t next) {
        if (code == '\\' || code == '{' || code == '}') {
            out += '\\';
            out += static_cast<char>(code);
        } else if (code >= 32 && code <= 127) {
            out += static_cast<char>(code);
        } else if (code == '\t') {
            out += '\t';
        } else if (code == '\n' || (code == '\r' && next != '\n')) {
            out += "\\\r\n";
        } else if (code > 127) {
            if (!wroteSkipCount)
                out += "\\uc0";
            wroteSkipCount = true;
            _appendUnicode(out, code);
        }
    });
    return out;
}

// A font name as RTF text; its semicolon would end the table entry.
std::string _fontNameText(const char* name) {
    std::string out;
    for (char c : _typedText(name))
        out += c == ';' ? std::string("\\'3b") : std::string(1, c);
    return out;
}

} // namespace

RTFWriter* RTFWriter::alloc() {
    return new RTFWriter();
}

RTFWriter* RTFWriter::init() {
    CLObject::init();
    return this;
}

void RTFWriter::dealloc() {
    clearAll();
    CLRelease(_buffer);
    CLObject::dealloc();
}

RTFWriter* RTFWriter::retain() {
    return static_cast<RTFWriter*>(CLObject::retain());
}

RTFWriter* RTFWriter::autorelease() {
    return static_cast<RTFWriter*>(CLObject::autorelease());
}

void RTFWriter::push(cl_string text) {
    if (!_body)
        _body = CLMutableString::alloc()->init();
    _body->appendString(text);
}

void RTFWriter::typeText(cl_string text) {
    if (text.isNull())
        return;
    push(_typedText(text.cstr()));
}

int RTFWriter::fontNumber(cl_string name) {
    if (!_fonts)
        _fonts = CLMutableArray::alloc()->init();
    CLString* font = name.clString();
    for (size_t i = 0; i < _fonts->count(); ++i) {
        if (_fonts->objectAtIndex(i)->isEqual(font))
            return static_cast<int>(i);
    }
    _fonts->addObject(font->copy()->autorelease());
    return static_cast<int>(_fonts->count() - 1);
}

int RTFWriter::colorNumber(int red, int green, int blue) {
    if (!_colors) {
        _colors = CLMutableArray::alloc()->init();
        _colors->addObject(CLString::stringWithCString("\\red0\\green0\\blue0"));
        _colors->addObject(CLString::stringWithCString("\\red255\\green255\\blue255"));
    }
    char* text = get_buf(64);
    snprintf(text, 64, "\\red%d\\green%d\\blue%d", red, green, blue);
    CLString* definition = CLString::stringWithCString(text);
    size_t index = _colors->indexOfObject(definition);
    if (index == CLNotFound) {
        _colors->addObject(definition);
        index = _colors->count() - 1;
    }
    return static_cast<int>(index + 1);
}

int RTFWriter::colorNumber(cl_string name) {
    CLString* color = name.clString();
    if (color && color->isEqualToString("red"))
        return colorNumber(255, 0, 0);
    if (color && color->isEqualToString("green"))
        return colorNumber(0, 255, 0);
    if (color && color->isEqualToString("blue"))
        return colorNumber(0, 0, 255);
    return colorNumber(0, 0, 0);
}

bool RTFWriter::isEmpty() {
    return !_body || _body->length() == 0;
}

void RTFWriter::clearAll() {
    CLRelease(_fonts);
    CLRelease(_colors);
    CLRelease(_body);
}

CLData* RTFWriter::rtfData() {
    std::string document = "{\\rtf1\\ansi\\ansicpg1252";
    if (_fonts && _fonts->count() > 0) {
        document += "{\\fonttbl";
        for (size_t i = 0; i < _fonts->count(); ++i)
            document += "\\f" + std::to_string(i) + "\\fsroman\\fcharset0 " +
                        _fontNameText(static_cast<CLString*>(_fonts->objectAtIndex(i))->UTF8String()) + ";";
        document += "}";
    }
    if (_colors && _colors->count() > 0) {
        document += "{\\colortbl;";
        for (size_t i = 0; i < _colors->count(); ++i)
            document += std::string(static_cast<CLString*>(_colors->objectAtIndex(i))->UTF8String()) + ";";
        document += "}";
    }
    if (_body)
        document += _windows1252Text(_body->UTF8String());
    document += "}";
    return CLData::dataWithBytesLength(document.data(), document.size());
}

char* RTFWriter::get_buf(uint64_t length) {
    if (!_buffer)
        _buffer = CLMutableData::alloc()->init();
    _buffer->setLength(length);
    return static_cast<char*>(_buffer->mutableBytes());
}
