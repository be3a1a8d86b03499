#pragma once

#include "platform/foundation/PropertyValue.h"

#include <cstdint>

// Whether a picture-format value is one format (1, JPEG, for the quality control), optionally negated. The
// shared instances are registered by name: "QXIsJPGPictureFormatTransformer" and
// "QXIsNotJPGPictureFormatTransformer".
class QXPictureFormatTransformer {
public:
    QXPictureFormatTransformer(int32_t type, bool negate) : m_type(type), m_negate(negate) {}
    // NO for no value; otherwise (value == type) exclusive-or negate.
    bool transformedValue(const platform::PropertyValue& value) const;
    static bool allowsReverseTransformation() { return false; }
    // The shared instance of that name; null for other names.
    static const QXPictureFormatTransformer* named(const std::string& name);

private:
    int32_t m_type;
    bool m_negate;
};
