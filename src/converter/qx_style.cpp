/*
 * Keeps named style properties as "a" children of one element and converts colours between hex
 * text and comma-separated fractions. Both getters and setters find a property through _property;
 * the setters append a new child when it finds none. A colour's type travels with its value,
 * because the hex getter relies on the type to know whether the value needs converting.
 */
#include "converter/qx_style.h"

#include "converter/CVTUtilities.h"
#include "core/CLArray.h"
#include "core/CLMutableArray.h"
#include "core/CLString.h"
#include "core/XMLElement.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

// Scans in document order and returns the first match, so a later duplicate name is neither read
// nor changed. Children without a name are skipped.
XMLElement* qx_style::_property(cl_string name) const {
    CLArray* list = obj()->elementsForName("a");
    for (size_t i = 0; i < list->count(); ++i) {
        auto* a = static_cast<XMLElement*>(list->objectAtIndex(i));
        CLString* n = a->stringValueForAttributeName("n");
        if (n && n->isEqualToString(name))
            return a;
    }
    return nullptr;
}

CLString* qx_style::stringValueForStyleAttributeName(cl_string name) const {
    XMLElement* a = _property(name);
    return a ? a->stringValueForAttributeName("v") : nullptr;
}

void qx_style::setStringValueForStyleAttributeName(cl_string value, cl_string name, cl_string type) const {
    // An existing property keeps its type; the type argument is used only when a new child is
    // made.
    if (XMLElement* a = _property(name)) {
        cvt::setAttribute(a, cvt::text(value), "v");
        return;
    }
    XMLElement* a = newElement("a");
    cvt::setAttribute(a, cvt::text(name), "n");
    cvt::setAttribute(a, cvt::text(value), "v");
    if (!cvt::isEmpty(type))
        cvt::setAttribute(a, type, "t");
    obj()->addChild(a);
}

CLString* qx_style::colorValueForStyleAttributeName(cl_string name, CLString** type) const {
    XMLElement* a = _property(name);
    if (!a)
        return nullptr;
    // The output is written only when the property exists, and may become null if it has no type.
    // Callers should initialise it, as hexColorValueForStyleAttributeName does.
    if (type)
        *type = a->stringValueForAttributeName("t");
    return a->stringValueForAttributeName("v");
}

CLString* qx_style::hexColorValueForStyleAttributeName(cl_string name) const {
    CLString* type = nullptr;
    CLString* value = colorValueForStyleAttributeName(name, &type);
    // Only type "c" holds fractions. Other values, such as ones already in hex, are returned as
    // stored.
    if (!value || !type || !type->isEqualToString("c"))
        return value;
    CLArray* parts = value->componentsSeparatedByString(",");
    // Scales a fraction to 0..255, drops the remainder and keeps the low eight bits, so each part
    // fits two hex digits: 0.5 gives 127.5, then 7F.
    auto byte = [&](size_t i) {
        return static_cast<unsigned>(
                   static_cast<int>(static_cast<CLString*>(parts->objectAtIndex(i))->floatValue() * 255.0f)) &
               0xFF;
    };
    if (parts->count() == 3)
        return CLString::stringWithFormat("#%02X%02X%02X", byte(0), byte(1), byte(2));
    // Alpha is stored last but comes first in hex: "1,0,0,0.5" becomes "#7FFF0000".
    if (parts->count() == 4)
        return CLString::stringWithFormat("#%02X%02X%02X%02X", byte(3), byte(0), byte(1), byte(2));
    return value;
}

void qx_style::setColorValueForStyleAttributeName(cl_string value, cl_string name, cl_string type) const {
    std::string text = cvt::text(value);
    std::string stored = text;
    if (text.starts_with("#")) {
        // Digits are counted from the end, so blue, green and red have the same offsets with or
        // without a leading alpha pair. "#80FF0000" gives blue 00, green 00, red FF and alpha 80,
        // stored as "1.000000,0.000000,0.000000,0.501961".
        auto group = [&](size_t fromEnd) {
            std::string digits = text.substr(text.size() - fromEnd, 2);
            return static_cast<double>(std::strtol(digits.c_str(), nullptr, 16));
        };
        double red = 255, green = 255, blue = 255, alpha = 255;
        // The length test must come before group(): on a very short text the subtraction would
        // wrap and substr would throw.
        const bool full = text.size() >= 7;
        if (full) {
            blue = group(2);
            green = group(4);
            red = group(6);
        }
        const bool withAlpha = text.size() == 9;
        if (withAlpha)
            alpha = group(8);
        char buffer[128];
        if (withAlpha)
            std::snprintf(buffer, sizeof buffer, "%f,%f,%f,%f", red / 255, green / 255, blue / 255, alpha / 255);
        else
            std::snprintf(buffer, sizeof buffer, "%f,%f,%f", red / 255, green / 255, blue / 255);
        stored = buffer;
    }
    if (XMLElement* a = _property(name)) {
        cvt::setAttribute(a, stored, "v");
        // The type is replaced even on an existing property, unlike in the plain string setter,
        // since a new value may be in another format than the old one.
        cvt::setAttribute(a, cvt::text(type), "t");
        return;
    }
    XMLElement* a = newElement("a");
    cvt::setAttribute(a, cvt::text(name), "n");
    cvt::setAttribute(a, stored, "v");
    cvt::setAttribute(a, cvt::text(type), "t");
    obj()->addChild(a);
}

CLString* qx_style::picturePosition() const {
    return stringValueForStyleAttributeName("branch.picture.position");
}

void qx_style::setPicturePosition(cl_string value) const {
    setStringValueForStyleAttributeName(value, "branch.picture.position", nullptr);
}
