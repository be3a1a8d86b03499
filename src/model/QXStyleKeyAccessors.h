/*
 * Generates matching getter and setter definitions for QXStyleNode, so that a key and its default
 * are written once and cannot drift apart between reading and writing. The getter wraps the key in
 * QXStyleKey before the lookup, while the setter hands the plain key to the typed store call. The
 * macros define members without declaring them, so the class must already declare the same
 * signatures where they are expanded. The default is pasted into both bodies as an expression and
 * evaluated at each call. The colours at the end serve as such defaults.
 */
#pragma once

#include "platform/graphics/Color.h"

// Defines a getter and a setter of QXStyleNode over one key with one default, through the typed accessors.
// Used only by the QXStyleNode key files.

#define QX_STYLE_BOOL_KEY(getter, setter, key, value)                                                                  \
    bool QXStyleNode::getter() const {                                                                                 \
        return boolValueForAttributeDefaults(QXStyleKey(key), value);                                                  \
    }                                                                                                                  \
    void QXStyleNode::setter(bool v) {                                                                                 \
        setBoolValueForAttributeDefaults(v, key, value);                                                               \
    }

// Keeps the number in 32 bits on both paths. A default of 0 reaches the store as no default,
// because setIntValueForAttributeDefaults folds zero away; a default of 4, as for the branch line
// type, is passed along as 4.
#define QX_STYLE_INT_KEY(getter, setter, key, value)                                                                   \
    int32_t QXStyleNode::getter() const {                                                                              \
        return intValueForAttributeDefaults(QXStyleKey(key), value);                                                   \
    }                                                                                                                  \
    void QXStyleNode::setter(int32_t v) {                                                                              \
        setIntValueForAttributeDefaults(v, key, value);                                                                \
    }

// The value goes in and comes out as int64_t, with no narrowing in the generated members. The
// definition must match the declared member type exactly, so this is the form for members declared
// with int64_t.
#define QX_STYLE_INTEGER_KEY(getter, setter, key, value)                                                               \
    int64_t QXStyleNode::getter() const {                                                                              \
        return integerValueForAttributeDefaults(QXStyleKey(key), value);                                               \
    }                                                                                                                  \
    void QXStyleNode::setter(int64_t v) {                                                                              \
        setIntegerValueForAttributeDefaults(v, key, value);                                                            \
    }

// Read through the 32-bit accessor, stored through the 64-bit one.
#define QX_STYLE_CODE_KEY(type, getter, setter, key, value)                                                            \
    type QXStyleNode::getter() const {                                                                                 \
        return static_cast<type>(intValueForAttributeDefaults(QXStyleKey(key), value));                                \
    }                                                                                                                  \
    void QXStyleNode::setter(type v) {                                                                                 \
        setIntegerValueForAttributeDefaults(v, key, value);                                                            \
    }

// The default may be written as an integer, for it converts when passed: 270 for the fill angle
// reads back as 270.0f while the key is unset.
#define QX_STYLE_FLOAT_KEY(getter, setter, key, value)                                                                 \
    float QXStyleNode::getter() const {                                                                                \
        return floatValueForAttributeDefaults(QXStyleKey(key), value);                                                 \
    }                                                                                                                  \
    void QXStyleNode::setter(float v) {                                                                                \
        setFloatValueForAttributeDefaults(v, key, value);                                                              \
    }

// With platform::Point() as default the setter passes no default on, as both coordinates are zero.
// The getter also accepts a point that was stored as text.
#define QX_STYLE_POINT_KEY(getter, setter, key, value)                                                                 \
    platform::Point QXStyleNode::getter() const {                                                                      \
        return pointValueForAttributeDefaults(QXStyleKey(key), value);                                                 \
    }                                                                                                                  \
    void QXStyleNode::setter(platform::Point v) {                                                                      \
        setPointValueForAttributeDefaults(v, key, value);                                                              \
    }

// The default itself can be absent: with std::nullopt an unset key reads as no colour. A default
// holding commas must keep them inside parentheses, as a call to platform::Color::rgb does, or the
// preprocessor splits it into extra arguments.
#define QX_STYLE_COLOR_KEY(getter, setter, key, value)                                                                 \
    std::optional<platform::Color> QXStyleNode::getter() const {                                                       \
        return colorValueForAttributeDefaults(QXStyleKey(key), value);                                                 \
    }                                                                                                                  \
    void QXStyleNode::setter(const std::optional<platform::Color>& v) {                                                \
        setColorValueForAttributeDefaults(v, key, value);                                                              \
    }

// Takes no default: an unset key reads as std::nullopt and the caller supplies any fallback. The
// lookup turns whatever type it finds into text, so a number stored under such a key still comes
// back as a string.
#define QX_STYLE_STRING_KEY(getter, setter, key)                                                                       \
    std::optional<std::string> QXStyleNode::getter() const {                                                           \
        return stringValueForAttributeDefaults(QXStyleKey(key), std::nullopt);                                         \
    }                                                                                                                  \
    void QXStyleNode::setter(const std::optional<std::string>& v) {                                                    \
        setStringValueForAttributeDefaults(v, key, std::nullopt);                                                      \
    }

// Default colours that several key files share.
inline const platform::Color Black = platform::Color::blackColor();
// Inline gives each of these constants one definition for the whole program; const alone would
// give every including file its own copy.
inline const platform::Color White = platform::Color::whiteColor();
// A colour that is present though transparent: an unset key with this default still yields a
// filled optional, unlike one whose default is std::nullopt.
inline const platform::Color Clear = platform::Color::clearColor();
inline const platform::Color Gray = platform::Color::gray(0.5);
