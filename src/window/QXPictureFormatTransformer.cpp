/*
 * Compares a format number with a fixed one and hands out two shared, constant instances by exact
 * name.
 */
#include "window/QXPictureFormatTransformer.h"

bool QXPictureFormatTransformer::transformedValue(const platform::PropertyValue& value) const {
    // Checked before the negation, so a value that is no number gives false from the negated
    // instance too.
    if (!value.isNumber())
        return false;
    return (value.integerValue() == m_type) != m_negate;
}

const QXPictureFormatTransformer* QXPictureFormatTransformer::named(const std::string& name) {
    static const QXPictureFormatTransformer isJPEG(1, false), isNotJPEG(1, true);
    if (name == "QXIsJPGPictureFormatTransformer")
        return &isJPEG;
    if (name == "QXIsNotJPGPictureFormatTransformer")
        return &isNotJPEG;
    return nullptr;
}
