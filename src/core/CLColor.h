#pragma once

#include "core/CLObject.h"
#include "core/CLStringConst.h"
#include "core/cl_string.h"

#include <cstdint>

extern const CLStringConst CLRGBColorSpace;

// An RGB colour with components from 0 to 1; alpha is 1 unless four components were given.
class CLColor : public CLObject {
public:
    static CLColor* alloc();
    static CLColor* colorWithRedGreenBlueAlpha(float red, float green, float blue, float alpha);
    static CLColor* colorWithRedGreenBlue(float red, float green, float blue);
    // "<prefix>RRGGBB" of the components times 255, truncated; empty for no colour.
    static CLString* hexRGBFromColor(CLColor* color, cl_string prefix);

    CLColor* init() override;
    CLString* description() override;
    CLColor* autorelease() override;

    virtual CLColor* colorWithAlphaComponent(float alpha);
    virtual float redComponent() { return _red; }
    virtual float greenComponent() { return _green; }
    virtual float blueComponent() { return _blue; }
    virtual float alphaComponent() { return _components == 4 ? _alpha : 1.0f; }
    virtual void getRedGreenBlueAlpha(float* red, float* green, float* blue, float* alpha);
    virtual int32_t numberOfComponents() { return _components; }
    virtual CLString* colorSpaceName();

private:
    CLColor() = default;
    CLColor* _initWith(float red, float green, float blue, float alpha, int32_t components);

    float _red = 0;
    float _green = 0;
    float _blue = 0;
    float _alpha = 0;
    int32_t _components = 0;
};
