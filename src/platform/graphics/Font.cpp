#include "platform/graphics/Font.h"

#include "platform/graphics/PangoSupport.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <mutex>
#include <set>
#include <vector>

namespace platform {

namespace {

using Resolved = Font::Resolved;

std::string normalized(const std::string& name) {
    std::string out;
    for (char c : name)
        if (!std::isspace(static_cast<unsigned char>(c)) && c != '-' && c != '_')
            out += char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Classic family names (spaces, hyphens and underscores removed, lower case) and the installed families that stand in for them.
const std::map<std::string, std::string>& substitutes() {
    static const std::map<std::string, std::string> table = {
        {"helvetica", "Liberation Sans"},
        {"helveticaneue", "Liberation Sans"},
        {"arial", "Liberation Sans"},
        {"arialmt", "Liberation Sans"},
        {"lucidagrande", "Liberation Sans"},
        {"lucidasans", "Liberation Sans"},
        {"geneva", "Liberation Sans"},
        {"system", "Liberation Sans"},
        {"arialnarrow", "Liberation Sans Narrow"},
        {"times", "Liberation Serif"},
        {"timesroman", "Liberation Serif"},
        {"timesnewroman", "Liberation Serif"},
        {"timesnewromanps", "Liberation Serif"},
        {"timesnewromanpsmt", "Liberation Serif"},
        {"courier", "Liberation Mono"},
        {"couriernew", "Liberation Mono"},
        {"couriernewpsmt", "Liberation Mono"},
        {"monaco", "DejaVu Sans Mono"},
        {"menlo", "DejaVu Sans Mono"},
        {"verdana", "DejaVu Sans"},
        {"tahoma", "DejaVu Sans"},
        {"georgia", "DejaVu Serif"},
        // Generic and logical names that maps of other programs store (Java's among them).
        {"sans", "Liberation Sans"},
        {"sansserif", "Liberation Sans"},
        {"dialog", "Liberation Sans"},
        {"serif", "Liberation Serif"},
        {"monospace", "Liberation Mono"},
        {"monospaced", "Liberation Mono"},
        {"dialoginput", "Liberation Mono"},
    };
    return table;
}

int macWeightFromFontconfig(int w) {
    static const std::pair<int, int> table[] = {
        {FC_WEIGHT_THIN, 1},       {FC_WEIGHT_EXTRALIGHT, 2}, {FC_WEIGHT_LIGHT, 3},    {FC_WEIGHT_BOOK, 4},
        {FC_WEIGHT_REGULAR, 5},    {FC_WEIGHT_MEDIUM, 6},     {FC_WEIGHT_DEMIBOLD, 8}, {FC_WEIGHT_BOLD, 9},
        {FC_WEIGHT_EXTRABOLD, 10}, {FC_WEIGHT_BLACK, 11}};
    int best = 5, distance = 1 << 30;
    for (auto [fc, mac] : table) {
        if (std::abs(fc - w) < distance) {
            distance = std::abs(fc - w);
            best = mac;
        }
    }
    return best;
}

struct Catalogue {
    std::map<std::string, std::vector<std::shared_ptr<const Resolved>>> families;
    std::map<std::string, std::shared_ptr<const Resolved>> byPostScriptName;
    std::map<std::string, std::string> familyByNormalizedName;
};

const Catalogue& catalogue() {
    static const Catalogue cat = [] {
        Catalogue c;
        FcInit();
        FcPattern* pattern = FcPatternCreate();
        FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_STYLE, FC_POSTSCRIPT_NAME, FC_WEIGHT, FC_SLANT, FC_WIDTH,
                                                FC_SPACING, nullptr);
        FcFontSet* set = FcFontList(nullptr, pattern, objects);
        for (int i = 0; set && i < set->nfont; ++i) {
            FcPattern* p = set->fonts[i];
            FcChar8 *family = nullptr, *style = nullptr, *ps = nullptr;
            if (FcPatternGetString(p, FC_FAMILY, 0, &family) != FcResultMatch ||
                FcPatternGetString(p, FC_POSTSCRIPT_NAME, 0, &ps) != FcResultMatch)
                continue;
            auto r = std::make_shared<Resolved>();
            r->family = reinterpret_cast<const char*>(family);
            r->member.postScriptName = reinterpret_cast<const char*>(ps);
            if (FcPatternGetString(p, FC_STYLE, 0, &style) == FcResultMatch)
                r->member.faceName = reinterpret_cast<const char*>(style);
            int weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN, width = FC_WIDTH_NORMAL, spacing = 0;
            FcPatternGetInteger(p, FC_WEIGHT, 0, &weight);
            FcPatternGetInteger(p, FC_SLANT, 0, &slant);
            FcPatternGetInteger(p, FC_WIDTH, 0, &width);
            FcPatternGetInteger(p, FC_SPACING, 0, &spacing);
            r->fcWeight = weight;
            r->fcSlant = slant;
            r->fcWidth = width;
            r->member.weight = macWeightFromFontconfig(weight);
            uint32_t traits = 0;
            if (slant != FC_SLANT_ROMAN)
                traits |= ItalicFontMask;
            if (weight >= FC_WEIGHT_DEMIBOLD)
                traits |= BoldFontMask;
            if (width < FC_WIDTH_NORMAL)
                traits |= CondensedFontMask;
            if (width > FC_WIDTH_NORMAL)
                traits |= ExpandedFontMask;
            if (spacing == FC_MONO)
                traits |= FixedPitchFontMask;
            r->member.traits = traits;
            if (c.byPostScriptName.count(r->member.postScriptName))
                continue; // the same face installed twice
            c.byPostScriptName[r->member.postScriptName] = r;
            c.families[r->family].push_back(r);
            c.familyByNormalizedName.emplace(normalized(r->family), r->family);
        }
        for (auto& [name, members] : c.families) {
            std::stable_sort(members.begin(), members.end(), [](const auto& a, const auto& b) {
                return std::tie(a->fcWidth, a->fcWeight, a->fcSlant, a->member.postScriptName) <
                       std::tie(b->fcWidth, b->fcWeight, b->fcSlant, b->member.postScriptName);
            });
        }
        if (set)
            FcFontSetDestroy(set);
        FcObjectSetDestroy(objects);
        FcPatternDestroy(pattern);
        return c;
    }();
    return cat;
}

// The installed family for a name: itself, or its stand-in.
std::optional<std::string> installedFamily(const std::string& name) {
    const Catalogue& c = catalogue();
    if (c.families.count(name))
        return name;
    auto key = normalized(name);
    if (auto it = c.familyByNormalizedName.find(key); it != c.familyByNormalizedName.end())
        return it->second;
    if (auto it = substitutes().find(key); it != substitutes().end() && c.families.count(it->second))
        return it->second;
    return std::nullopt;
}

std::shared_ptr<const Resolved> nearestMember(const std::string& family, uint32_t traits, int weight) {
    const Catalogue& c = catalogue();
    auto it = c.families.find(family);
    if (it == c.families.end() || it->second.empty())
        return nullptr;
    bool wantBold = traits & BoldFontMask, wantItalic = traits & ItalicFontMask;
    bool wantNarrow = traits & (CondensedFontMask | NarrowFontMask);
    int wantWeight = weight > 0 ? weight : 5;
    if (wantBold && wantWeight < 9)
        wantWeight = 9;
    std::shared_ptr<const Resolved> best;
    int bestScore = 1 << 30;
    for (const auto& m : it->second) {
        uint32_t t = m->member.traits;
        int score = std::abs(m->member.weight - wantWeight);
        score += (bool(t & ItalicFontMask) != wantItalic) ? 100 : 0;
        score += (bool(t & BoldFontMask) != wantBold) ? 50 : 0;
        score += (bool(t & CondensedFontMask) != wantNarrow) ? 20 : 0;
        score += (t & ExpandedFontMask) ? 20 : 0;
        if (score < bestScore) {
            bestScore = score;
            best = m;
        }
    }
    return best;
}

double effectiveSize(double size) {
    return size > 0 ? size : Font::systemFontSize();
}

} // namespace

std::optional<Font> Font::withName(const std::string& name, double size) {
    const Catalogue& c = catalogue();
    if (auto it = c.byPostScriptName.find(name); it != c.byPostScriptName.end())
        return Font(it->second, effectiveSize(size));
    if (auto family = installedFamily(name))
        return Font(nearestMember(*family, 0, 5), effectiveSize(size));
    // A classic PostScript name: "Helvetica-BoldOblique", "Times-Roman", "Arial-BoldMT".
    auto dash = name.find('-');
    if (dash == std::string::npos)
        return std::nullopt;
    auto family = installedFamily(name.substr(0, dash));
    if (!family)
        return std::nullopt;
    std::string style = normalized(name.substr(dash + 1));
    uint32_t traits = 0;
    if (style.find("bold") != std::string::npos)
        traits |= BoldFontMask;
    if (style.find("italic") != std::string::npos || style.find("oblique") != std::string::npos)
        traits |= ItalicFontMask;
    return Font(nearestMember(*family, traits, 0), effectiveSize(size));
}

std::optional<Font> Font::withFamily(const std::string& family, uint32_t traits, int weight, double size) {
    // Asked for every title a map lays out, mostly for one family: the catalogue never changes, so the face found
    // for a family, traits and weight is found once a thread.
    struct Found {
        std::string family;
        uint32_t traits;
        int weight;
        std::shared_ptr<const Resolved> member;
    };
    thread_local std::vector<Found> found;
    auto known = std::find_if(found.begin(), found.end(), [&](const Found& f) {
        return f.traits == traits && f.weight == weight && f.family == family;
    });
    if (known == found.end()) {
        auto installed = installedFamily(family);
        auto member = installed ? nearestMember(*installed, traits, weight) : nullptr;
        if (found.size() >= 16)
            found.erase(found.begin());
        known = found.insert(found.end(), Found{family, traits, weight, std::move(member)});
    }
    if (!known->member)
        return std::nullopt;
    return Font(known->member, effectiveSize(size));
}

std::string Font::substituteFamily(const std::string& family) {
    auto it = substitutes().find(normalized(family));
    return it == substitutes().end() ? family : it->second;
}

Font Font::systemFont(double size) {
    if (auto f = withName("Helvetica", size))
        return *f;
    // Without the Liberation fonts: any installed face.
    const Catalogue& c = catalogue();
    if (!c.families.empty())
        return Font(nearestMember(c.families.begin()->first, 0, 5), effectiveSize(size));
    auto none = std::make_shared<Resolved>();
    none->family = "Sans";
    none->member.postScriptName = "Sans";
    none->member.faceName = "Regular";
    return Font(none, effectiveSize(size));
}

Font Font::boldSystemFont(double size) {
    Font regular = systemFont(size);
    if (auto f = withFamily(regular.familyName(), BoldFontMask, 9, size))
        return *f;
    return regular;
}

std::string Font::displayName() const {
    const std::string& face = faceName();
    if (face.empty() || face == "Regular" || face == "Book")
        return familyName();
    return familyName() + " " + face;
}

Font Font::withSize(double size) const {
    return Font(m_member, effectiveSize(size));
}

PangoFontDescription* Font::newPangoDescription() const {
    PangoFontDescription* d = pango_font_description_new();
    pango_font_description_set_family(d, familyName().c_str());
    pango_font_description_set_weight(d, PangoWeight(FcWeightToOpenType(m_member->fcWeight)));
    pango_font_description_set_style(d, m_member->fcSlant == FC_SLANT_ITALIC    ? PANGO_STYLE_ITALIC
                                        : m_member->fcSlant == FC_SLANT_OBLIQUE ? PANGO_STYLE_OBLIQUE
                                                                                : PANGO_STYLE_NORMAL);
    PangoStretch stretch = PANGO_STRETCH_NORMAL;
    if (m_member->fcWidth <= FC_WIDTH_CONDENSED)
        stretch = PANGO_STRETCH_CONDENSED;
    else if (m_member->fcWidth < FC_WIDTH_NORMAL)
        stretch = PANGO_STRETCH_SEMI_CONDENSED;
    else if (m_member->fcWidth > FC_WIDTH_NORMAL)
        stretch = PANGO_STRETCH_EXPANDED;
    pango_font_description_set_stretch(d, stretch);
    pango_font_description_set_absolute_size(d, m_size * PANGO_SCALE);
    return d;
}

namespace {
PangoFontMetrics* metricsOf(const Font& font) {
    PangoFontDescription* d = font.newPangoDescription();
    PangoFontMetrics* m = pango_context_get_metrics(pango_support::sharedContext(), d, nullptr);
    pango_font_description_free(d);
    return m;
}
} // namespace

double Font::ascender() const {
    PangoFontMetrics* m = metricsOf(*this);
    double v = pango_font_metrics_get_ascent(m) / double(PANGO_SCALE);
    pango_font_metrics_unref(m);
    return v;
}

double Font::descender() const {
    PangoFontMetrics* m = metricsOf(*this);
    double v = -pango_font_metrics_get_descent(m) / double(PANGO_SCALE);
    pango_font_metrics_unref(m);
    return v;
}

double Font::defaultLineHeight() const {
    PangoFontMetrics* m = metricsOf(*this);
    int height = pango_font_metrics_get_height(m);
    if (height <= 0)
        height = pango_font_metrics_get_ascent(m) + pango_font_metrics_get_descent(m);
    pango_font_metrics_unref(m);
    return height / double(PANGO_SCALE);
}

FontManager& FontManager::shared() {
    static FontManager manager;
    return manager;
}

std::vector<std::string> FontManager::availableFontFamilies() const {
    std::vector<std::string> names;
    for (const auto& [name, members] : catalogue().families)
        names.push_back(name);
    return names;
}

std::vector<FontMember> FontManager::availableMembersOfFontFamily(const std::string& family) const {
    std::vector<FontMember> out;
    auto it = catalogue().families.find(family);
    if (it != catalogue().families.end())
        for (const auto& m : it->second)
            out.push_back(m->member);
    return out;
}

} // namespace platform
