/*
 * Reads button styles from text files and draws them as images. The public calls first run
 * loadButtons, which fills a map from set name to font, text colour, four gaps and one image per
 * state. drawButton then cuts a state's image into a left end, a stretchable middle and a right
 * end, repeats the middle to the wanted width and centres the title on it. The parsing helpers
 * tolerate malformed lines, so a damaged file yields defaults or is skipped.
 */
#include "htmlexport/QXEHTButtonsDrawer.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Data.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/TextLayout.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

// Keeps empty parts, so line and field numbers stay fixed: "a,,b" split at a comma gives "a", ""
// and "b", and an empty text gives one empty part.
std::vector<std::string> drawerSplit(const std::string& text, char separator) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t at = text.find(separator); at != std::string::npos; at = text.find(separator, start)) {
        parts.push_back(text.substr(start, at - start));
        start = at + 1;
    }
    parts.push_back(text.substr(start));
    return parts;
}

// The first four numbers of a line, whatever separates them.
std::vector<double> numbersOf(const std::string& line) {
    // Stopping at four keeps the result within the four gaps of a ButtonSet. For "x3, 5" the "x"
    // is skipped, 3 is read, the comma and blank are passed over and 5 follows.
    std::vector<double> numbers;
    const char* at = line.c_str();
    while (*at && numbers.size() < 4) {
        char* end = nullptr;
        const double value = std::strtod(at, &end);
        // strtod leaves end at the start when it finds no number; without this step forward the
        // loop would never finish.
        if (end == at) {
            ++at;
            continue;
        }
        numbers.push_back(value);
        at = end;
    }
    return numbers;
}

} // namespace

QXEHTButtonsDrawer& QXEHTButtonsDrawer::sharedButtonsDrawer() {
    // Made on the first call with an empty folder, which loadButtons takes to mean the folder in
    // the application's resources.
    static QXEHTButtonsDrawer drawer;
    return drawer;
}

QXEHTButtonsDrawer::QXEHTButtonsDrawer(std::string folder) : m_folder(std::move(folder)) {}

std::optional<platform::Font> QXEHTButtonsDrawer::fontFromString(const std::string& text) {
    // The fields are name, size and style, separated by tabs. Style bit 1 is bold and bit 2
    // italic, so "Arial", "10", "3" asks for bold italic at size 12, as 2 is added to the size.
    // Too few fields or a size below 4 gives no font.
    const auto fields = drawerSplit(text, '\t');
    if (fields.size() < 3)
        return std::nullopt;
    const int size = std::atoi(fields[1].c_str());
    if (size < 4)
        return std::nullopt;
    const int style = std::atoi(fields[2].c_str());
    uint32_t traits = 0;
    if (style & 1)
        traits |= platform::BoldFontMask;
    if (style & 2)
        traits |= platform::ItalicFontMask;
    auto font = platform::Font::withName(fields[0], size + 2);
    if (!font)
        font = platform::Font::withFamily(fields[0], traits, 5, size + 2);
    // A font found by name may lack the requested traits, so it is looked up again through its
    // family, with weight 9 for bold and 5 otherwise. If that finds nothing, the system font
    // stands in.
    if (font && traits)
        font =
            platform::Font::withFamily(font->familyName(), traits, traits & platform::BoldFontMask ? 9 : 5, size + 2);
    return font ? font : std::optional(platform::Font::systemFont(platform::Font::systemFontSize()));
}

platform::Color QXEHTButtonsDrawer::colorFromString(const std::string& text) {
    // The first character is skipped unread and the rest taken as hexadecimal: "#336699" gives
    // 0.2, 0.4 and 0.6. An empty or one-character text gives black.
    const uint32_t value = text.size() > 1 ? static_cast<uint32_t>(std::strtoul(text.c_str() + 1, nullptr, 16)) : 0;
    return platform::Color::rgb(((value >> 16) & 0xff) / 255.0, ((value >> 8) & 0xff) / 255.0, (value & 0xff) / 255.0);
}

void QXEHTButtonsDrawer::loadButtons() {
    if (m_loaded)
        return;
    const std::string folder = m_folder.empty() ? platform::Bundle::main().resourcePath() + "/Html/Buttons" : m_folder;
    std::error_code code;
    if (!fs::is_directory(folder, code))
        return;
    // Set only once the folder is known to exist, so a missing folder is looked for again on the
    // next call.
    m_loaded = true;
    for (const auto& file : fs::directory_iterator(folder, code)) {
        if (file.path().extension() != ".btn")
            continue;
        platform::Data data = platform::Data::contentsOfFile(file.path().string());
        if (data.empty())
            continue;
        std::string text;
        // Carriage returns are dropped before splitting; otherwise they would stay at the end of
        // image names and the files would not be found.
        for (char c : data.view())
            if (c != '\r')
                text += c;
        const auto lines = drawerSplit(text, '\n');
        // Image names start at the eighth line, so a shorter file has no states and is left out.
        if (lines.size() <= 7)
            continue;
        ButtonSet set;
        set.font = fontFromString(lines[0]);
        set.color = colorFromString(lines[2]);
        const auto gaps = numbersOf(lines[3]);
        for (size_t i = 0; i < gaps.size(); ++i)
            set.gaps[i] = gaps[i];
        for (size_t i = 7; i < lines.size(); ++i) {
            if (lines[i].empty())
                continue;
            // Only names inside the folder: a line cannot lead the drawer elsewhere.
            const fs::path name = fs::path(lines[i]).filename();
            if (auto image = platform::Image::withContentsOfFile((fs::path(folder) / name).string());
                image && image->isValid())
                set.images.push_back(*image);
        }
        m_buttons[file.path().stem().string()] = std::move(set);
    }
}

std::vector<std::string> QXEHTButtonsDrawer::buttonNames() {
    loadButtons();
    std::vector<std::string> names;
    for (const auto& [name, set] : m_buttons)
        names.push_back(name);
    return names;
}

int QXEHTButtonsDrawer::numberOfStatesForButton(const std::string& name) {
    loadButtons();
    auto found = m_buttons.find(name);
    return found == m_buttons.end() ? 0 : static_cast<int>(found->second.images.size());
}

std::optional<platform::Image> QXEHTButtonsDrawer::drawButton(const std::string& name, const std::string& title,
                                                              double width, int state) {
    loadButtons();
    auto found = m_buttons.find(name);
    // The upper bound also covers a set without images, for which no state is valid.
    if (found == m_buttons.end() || state < 0 || state >= static_cast<int>(found->second.images.size()))
        return std::nullopt;
    const ButtonSet& set = found->second;
    const platform::Image& image = set.images[state];
    const double iw = image.size().width, ih = image.size().height;
    platform::TextRunAttributes attributes;
    attributes.font = set.font ? *set.font : platform::Font::systemFont(platform::Font::systemFontSize());
    attributes.foregroundColor = set.color;
    const platform::TextLayout layout(title, attributes);
    const auto measured = layout.exactSizeWithWidth(0);
    const double tw = std::ceil(measured.width + 1), th = std::ceil(measured.height);
    const double l = std::trunc(set.gaps[0]), t = std::trunc(set.gaps[1]), r = std::trunc(set.gaps[2]),
                 b = std::trunc(set.gaps[3]);
    // The width is that of the middle part alone; the finished image is wider by the left and
    // right gaps.
    const double middle = width < 20 ? tw : width;
    return platform::Image::withSize({l + middle + r, ih}, false, [&](const platform::Rect&) {
        using platform::CompositingOperation;
        image.drawInRect({0, 0, l, ih}, {0, 0, l, ih}, CompositingOperation::Copy);
        // With an image 50 wide and side gaps of 10 the slice is 30, so a middle of 100 is filled
        // by pieces of 30, 30, 30 and 10. A slice of 0 or less is left out, since the loop would
        // not advance.
        const double slice = iw - l - r;
        if (slice > 0)
            for (double x = l; x < l + middle; x += slice) {
                const double piece = std::min(slice, l + middle - x);
                image.drawInRect({x, 0, piece, ih}, {l, 0, piece, ih}, CompositingOperation::Copy);
            }
        image.drawInRect({l + middle, 0, r, ih}, {iw - r, 0, r, ih}, CompositingOperation::Copy);
        // A title 40 wide in a middle of 100 after a left gap of 10 starts at 40. A title wider
        // than the middle starts at the left gap instead of running out over the left end.
        const double x = tw < middle ? l + std::floor((middle - tw) / 2) : l;
        const double y = th < ih - t - b ? b + std::floor((ih - t - b - th) / 2) : b;
        layout.drawInRect({x, y, tw, th});
    });
}
