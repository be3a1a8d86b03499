#include "core/CLColor.h"

#include "core/CLString.h"

const CLStringConst CLRGBColorSpace{"CLRGBColorSpace"};

CLColor* CLColor::alloc() {
    return new CLColor();
}

CLColor* CLColor::colorWithRedGreenBlueAlpha(float red, float green, float blue, float alpha) {
    return CLColor::alloc()->_initWith(red, green, blue, alpha, 4)->autorelease();
}

CLColor* CLColor::colorWithRedGreenBlue(float red, float green, float blue) {
    return CLColor::alloc()->_initWith(red, green, blue, 1.0f, 3)->autorelease();
}

CLString* CLColor::hexRGBFromColor(CLColor* color, cl_string prefix) {
    if (!color)
        return CLString::string();
    return CLString::stringWithFormat("%s%02X%02X%02X", prefix.isNull() ? "" : prefix.cstr(),
                                      static_cast<int>(color->_red * 255), static_cast<int>(color->_green * 255),
                                      static_cast<int>(color->_blue * 255));
}

CLColor* CLColor::init() {
    CLObject::init();
    return this;
}

CLString* CLColor::description() {
    return CLString::stringWithFormat("CLColor RGBA %0.3f,%0.3f,%0.3f,%0.3f", static_cast<double>(_red),
                                      static_cast<double>(_green), static_cast<double>(_blue),
                                      static_cast<double>(alphaComponent()));
}

CLColor* CLColor::autorelease() {
    return static_cast<CLColor*>(CLObject::autorelease());
}

CLColor* CLColor::colorWithAlphaComponent(float alpha) {
    return colorWithRedGreenBlueAlpha(_red, _green, _blue, alpha);
}

void CLColor::getRedGreenBlueAlpha(float* red, float* green, float* blue, float* alpha) {
    if (red)
        *red = _red;
    if (green)
        *green = _green;
    if (blue)
        *blue = _blue;
    if (alpha)
        *alpha = alphaComponent();
}

CLString* CLColor::colorSpaceName() {
    return CLRGBColorSpace.clString();
}

CLColor* CLColor::_initWith(float red, float green, float blue, float alpha, int32_t components) {
    init();
    _red = red;
    _green = green;
    _blue = blue;
    _alpha = alpha;
    _components = components;
    return this;
}
