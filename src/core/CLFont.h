#pragma once

#include "core/CLObject.h"
#include "core/cl_string.h"

#include <cstdint>

// A font by name and whole-point size, with style bits (1 italic, 2 bold).
class CLFont : public CLObject {
public:
    static constexpr int32_t kItalicTrait = 1;
    static constexpr int32_t kBoldTrait = 2;

    static CLFont* alloc();

    CLFont* init() override;
    void dealloc() override;
    CLString* description() override;
    CLFont* autorelease() override;

    virtual CLFont* initWithNameSize(cl_string name, float size);
    virtual CLString* fontName() { return _name; }
    virtual float pointSize() { return static_cast<float>(_size); }
    virtual CLString* familyName();
    virtual CLString* displayName();

    int32_t traits() const { return _traits; }
    void setTraits(int32_t traits) { _traits = traits; }

private:
    CLFont() = default;

    CLString* _name = nullptr;
    int32_t _size = 0;
    int32_t _traits = 0;
};
