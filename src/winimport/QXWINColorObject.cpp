/*
 * Turns a raw ARGB number into an optional colour beside its optional name.
 */
#include "winimport/QXWINColorObject.h"

#include "utilities/RawRepresentation.h"

QXWINColorObject::QXWINColorObject(std::optional<std::string> name, uint32_t rawColor) : m_name(std::move(name)) {
    if (rawColor != 0)
        m_color = colorWithRawARGB(rawColor);
}
