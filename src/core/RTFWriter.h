#pragma once

#include "core/CLObject.h"
#include "core/cl_string.h"

class CLData;
class CLMutableArray;
class CLMutableData;
class CLMutableString;

// Builds one RTF document from pushed control words, typed text and font and colour tables filled on
// demand.
class RTFWriter : public CLObject {
public:
    static RTFWriter* alloc();

    RTFWriter* init() override;
    void dealloc() override;
    RTFWriter* retain() override;
    RTFWriter* autorelease() override;

    virtual void push(cl_string text);
    // Text with RTF escapes; characters above 127 as signed \u values (surrogate pairs above U+FFFF).
    virtual void typeText(cl_string text);
    virtual int fontNumber(cl_string name);
    virtual int colorNumber(int red, int green, int blue);
    virtual int colorNumber(cl_string name);
    virtual bool isEmpty();
    virtual void clearAll();
    virtual CLData* rtfData();

private:
    RTFWriter() = default;
    char* get_buf(uint64_t length);

    CLMutableArray* _fonts = nullptr;
    CLMutableArray* _colors = nullptr;
    CLMutableString* _body = nullptr;
    CLMutableData* _buffer = nullptr;
};
