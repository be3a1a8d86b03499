#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

typedef struct _PangoFontDescription PangoFontDescription;

namespace platform {

// Trait bits of a font.
enum FontTraitMask : uint32_t {
    ItalicFontMask = 0x1,
    BoldFontMask = 0x2,
    UnboldFontMask = 0x4,
    NonStandardCharacterSetFontMask = 0x8,
    NarrowFontMask = 0x10,
    ExpandedFontMask = 0x20,
    CondensedFontMask = 0x40,
    SmallCapsFontMask = 0x80,
    PosterFontMask = 0x100,
    CompressedFontMask = 0x200,
    FixedPitchFontMask = 0x400,
    UnitalicFontMask = 0x1000000,
};

// One face of an installed family: its PostScript name, face name, weight (0..15, 5 regular,
// 9 bold) and traits.
struct FontMember {
    std::string postScriptName;
    std::string faceName;
    int weight = 5;
    uint32_t traits = 0;
};

// A face at a point size, found through fontconfig. The classic faces of the desktop ("Helvetica",
// "Times", "Courier", "Lucida Grande" and their kin) resolve to metric-compatible free faces
// (Liberation, DejaVu), so text measures the same on every machine that has those fonts.
class Font {
public:
    // By PostScript name ("Helvetica-Bold") or family name; none for an unknown name.
    static std::optional<Font> withName(const std::string& name, double size);
    // The family's face nearest to the traits and weight; none for an unknown family.
    static std::optional<Font> withFamily(const std::string& family, uint32_t traits, int weight, double size);
    static Font systemFont(double size = 0);
    static Font boldSystemFont(double size = 0);
    static double systemFontSize() { return 13; }
    // The family that stands for a classic family name ("Helvetica" gives "Liberation Sans"); the
    // name itself when it has no stand-in.
    static std::string substituteFamily(const std::string& family);

    const std::string& familyName() const { return m_member->family; }
    const std::string& faceName() const { return m_member->member.faceName; }
    const std::string& fontName() const { return m_member->member.postScriptName; }
    std::string displayName() const;
    double pointSize() const { return m_size; }
    int weight() const { return m_member->member.weight; }
    uint32_t traits() const { return m_member->member.traits; }
    bool isFixedPitch() const { return (traits() & FixedPitchFontMask) != 0; }
    Font withSize(double size) const;
    // Fonts of one resolved face share this while any of them lives; equal identities are equal faces.
    const void* identity() const { return m_member.get(); }

    // Metrics in points (descender is negative).
    double ascender() const;
    double descender() const;
    double defaultLineHeight() const;

    // For the text code: a new pango description of this face at its size (caller frees).
    PangoFontDescription* newPangoDescription() const;

    friend bool operator==(const Font& a, const Font& b) {
        return a.m_member->member.postScriptName == b.m_member->member.postScriptName && a.m_size == b.m_size;
    }

    struct Resolved {
        std::string family;
        FontMember member;
        int fcWeight = 80;
        int fcSlant = 0;
        int fcWidth = 100;
    };

private:
    Font(std::shared_ptr<const Resolved> member, double size) : m_member(std::move(member)), m_size(size) {}

    std::shared_ptr<const Resolved> m_member;
    double m_size = 12;
};

// The installed font families and their faces.
class FontManager {
public:
    static FontManager& shared();

    // Family names in ascending order.
    std::vector<std::string> availableFontFamilies() const;
    // Faces of a family ordered by width, weight and slant; empty for an unknown family.
    std::vector<FontMember> availableMembersOfFontFamily(const std::string& family) const;
    std::optional<Font> fontWithFamily(const std::string& family, uint32_t traits, int weight, double size) const {
        return Font::withFamily(family, traits, weight, size);
    }
};

} // namespace platform
