#pragma once

#include <string>

namespace platform {

// Keys of a font-attribute dictionary, as preferences store them.
inline constexpr const char* FontNameAttribute = "NSFontNameAttribute";
inline constexpr const char* FontSizeAttribute = "NSFontSizeAttribute";

// A font as text attributes store it: plain values, resolved to a real font only when text is drawn.
struct FontDescriptor {
    std::string family;
    std::string face; // style name within the family ("Light", "Bold Italic"); empty for the plain face
    double size = 12.0;
    bool bold = false;
    bool italic = false;

    static constexpr const char* defaultFamily = "Helvetica";
    static constexpr double defaultSize = 12.0;

    friend bool operator==(const FontDescriptor&, const FontDescriptor&) = default;
};

} // namespace platform
