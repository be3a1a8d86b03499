/*
 * Reads a button description and its three state pictures, then composes button pictures from
 * them. Loading fills the fields line by line, and each picture passes through loadBitmap to
 * updateImage, which cuts it using the corner width, so that width must be known before the first
 * picture. createImage fills a given size from the cut middle, while getImage for a text works out
 * the size from the text, the gaps and the smallest width.
 */
#include "htmlexport/QXTemplateButtonInfo.h"

#include "htmlexport/QXHTMLHelper.h"

#include "platform/foundation/Data.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/TextLayout.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

// Empty parts are kept, so "a,,b" gives three and an empty text gives one. The separator must not
// be empty, or the search would never move on.
std::vector<std::string> buttonInfoSplit(const std::string& text, const std::string& separator) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t at = text.find(separator); at != std::string::npos; at = text.find(separator, start)) {
        parts.push_back(text.substr(start, at - start));
        start = at + separator.size();
    }
    parts.push_back(text.substr(start));
    return parts;
}

// True when the text begins with a number: "12px" passes, "px" and an empty text do not.
bool isNumber(const std::string& text) {
    char* end = nullptr;
    std::strtod(text.c_str(), &end);
    return end != text.c_str();
}

} // namespace

QXTemplateButtonInfo::QXTemplateButtonInfo() {
    initializeStructures();
}

// Runs at construction and again before each load, so that nothing of an earlier button is left
// among the new values.
void QXTemplateButtonInfo::initializeStructures() {
    m_fontUnderline = false;
    m_buttonFont = platform::Font::withFamily("Arial", 0, 5, 12);
    m_textColor = platform::Color::blackColor();
    m_stringAlignmentHrz = 1;
    m_stringAlignmentVert = 1;
    m_renderType = 0;
    m_textGaps = {};
    m_cornerWidth = 10;
    m_minButtonWidth = 30;
    for (auto& button : m_buttonArray)
        button.reset();
}

QXHTMLButtonStruct& QXTemplateButtonInfo::getButtonForButtonState(int state) {
    return m_buttonArray[state == 0 ? 0 : state == 1 ? 1 : 2];
}

const QXHTMLButtonStruct& QXTemplateButtonInfo::getButtonForButtonState(int state) const {
    return m_buttonArray[state == 0 ? 0 : state == 1 ? 1 : 2];
}

bool QXTemplateButtonInfo::loadButtonFromFile(const std::string& path) {
    std::error_code code;
    // Tested before the reset, so a path that is no file leaves the present button as it was; a
    // later failure does not.
    if (!fs::is_regular_file(path, code))
        return false;
    initializeStructures();
    m_filename = fs::path(path).filename().string();
    // Kept because the picture names further down are looked up in this folder.
    m_filePath = fs::path(path).parent_path().string();
    platform::Error error;
    const platform::Data data = platform::Data::contentsOfFile(path, false, &error);
    if (data.empty())
        return false;
    const auto lines = buttonInfoSplit(data.string(), "\r\n");
    if (lines.size() < 10)
        return false;
    // Family, size and style, separated by tabs.
    const auto fontFields = buttonInfoSplit(lines[0], "\t");
    if (fontFields.size() < 3)
        return false;
    // The style is a sum of bits: 1 bold, 2 italic, 4 underline, so 5 is bold and underlined.
    // Underline is kept apart because it is applied to the text, not to the font.
    const int style = std::atoi(fontFields[2].c_str());
    m_fontUnderline = (style & 4) != 0;
    uint32_t traits = 0;
    if (style & 1)
        traits |= platform::BoldFontMask;
    if (style & 2)
        traits |= platform::ItalicFontMask;
    m_buttonFont = platform::Font::withFamily(fontFields[0], traits, traits & platform::BoldFontMask ? 9 : 5,
                                              std::atoi(fontFields[1].c_str()));
    const auto alignment = buttonInfoSplit(lines[1], ",");
    if (alignment.size() < 2)
        return false;
    m_stringAlignmentHrz = std::atoi(alignment[0].c_str());
    m_stringAlignmentVert = std::atoi(alignment[1].c_str());
    auto color = QXHTMLHelper::getColorForHTMLRepresentation(lines[2]);
    if (!color)
        return false;
    m_textColor = *color;
    const auto gaps = buttonInfoSplit(lines[3], ",");
    if (gaps.size() != 4)
        return false;
    // Checked first because strtod gives 0 for text that is no number, which would pass for a real
    // gap.
    for (const auto& gap : gaps)
        if (!isNumber(gap))
            return false;
    // The order is left, top, right, bottom, and fractions are cut off: "10.5" becomes 10.
    m_textGaps = {static_cast<int>(std::strtod(gaps[0].c_str(), nullptr)),
                  static_cast<int>(std::strtod(gaps[1].c_str(), nullptr)),
                  static_cast<int>(std::strtod(gaps[2].c_str(), nullptr)),
                  static_cast<int>(std::strtod(gaps[3].c_str(), nullptr))};
    m_cornerWidth = std::atoi(lines[4].c_str());
    m_minButtonWidth = std::atoi(lines[5].c_str());
    m_renderType = std::atoi(lines[6].c_str());
    bool loaded = false;
    // All three pictures are required. When the second fails, the first stays loaded though the
    // result is false.
    for (int state = 0; state < 3; ++state) {
        const std::string picture = (fs::path(m_filePath) / lines[7 + state]).string();
        if (lines[7 + state].empty() || !fs::is_regular_file(picture, code))
            return false;
        auto& button = m_buttonArray[state];
        button.setButtonPath(picture);
        loaded = loadBitmap(button);
        if (!loaded)
            return false;
    }
    return loaded;
}

bool QXTemplateButtonInfo::loadBitmap(QXHTMLButtonStruct& button) const {
    // Has to come before updateImage, which passes over a state that is not enabled.
    button.setEnabled(true);
    auto image = platform::Image::withContentsOfFile(button.buttonPath());
    if (image && image->isValid() && image->size().width != 0) {
        button.setImage(image);
        updateImage(button);
        return true;
    }
    button.reset();
    return false;
}

// Cuts at full height into two sides as wide as the corner and a middle. A picture 100 wide with
// corner 10 gives 0 to 10, 10 to 90 and 90 to 100.
void QXTemplateButtonInfo::updateImage(QXHTMLButtonStruct& button) const {
    if (!button.enabled() || !button.image() || button.buttonPath().empty())
        return;
    const platform::Image& source = *button.image();
    const double pw = source.size().width, ph = source.size().height, c = m_cornerWidth;
    auto cut = [&](double x, double width) -> std::optional<platform::Image> {
        // A picture no wider than two corners has no middle, and a corner width of 0 leaves no
        // sides.
        if (width <= 0 || ph <= 0)
            return std::nullopt;
        return platform::Image::withSize({width, ph}, false, [&](const platform::Rect&) {
            source.drawInRect({0, 0, width, ph}, {x, 0, width, ph}, platform::CompositingOperation::Copy);
        });
    };
    button.setImageLeft(cut(0, c));
    button.setImageCenter(cut(c, pw - 2 * c));
    button.setImageRight(cut(pw - c, c));
}

std::optional<platform::Image> QXTemplateButtonInfo::createImage(const QXHTMLButtonStruct& button,
                                                                 platform::Size size) const {
    if (!button.enabled() || !button.image() || size.width <= 0 || size.height <= 0)
        return std::nullopt;
    const double c = m_cornerWidth;
    const auto& middle = button.imageCenter();
    return platform::Image::withSize(size, false, [&](const platform::Rect&) {
        // Without a middle the result is a blank picture of the asked size, not none.
        if (!middle || !middle->isValid())
            return;
        platform::Graphics::saveGraphicsState();
        platform::Graphics::current()->clipToRect({c, 0, size.width - c, size.height});
        if (m_renderType == 1) {
            // Whole steps keep the tiles on whole positions: a middle 20.5 wide with corner 10 is
            // drawn at 10, 30, 50 and so on, each tile overlapping the one before by 0.5. The test
            // for a step above 0 keeps a middle narrower than 1 from looping forever.
            const double step = std::trunc(middle->size().width);
            for (double x = c; step > 0 && x <= size.width; x += step)
                middle->drawInRect({x, 0, middle->size().width, size.height});
        } else if (m_renderType == 0) {
            middle->drawInRect({c, 0, size.width - 2 * c + 5, size.height});
        }
        platform::Graphics::restoreGraphicsState();
    });
}

std::optional<platform::Image> QXTemplateButtonInfo::getImage(int state, platform::Size size) const {
    return createImage(getButtonForButtonState(state), size);
}

// Only the height comes from the state's picture; the width follows the text even when the text is
// not to be drawn.
std::optional<platform::Image> QXTemplateButtonInfo::getImage(int state, const std::string& text, bool showText) const {
    const auto& button = getButtonForButtonState(state);
    if (!button.enabled() || !button.image())
        return std::nullopt;
    platform::TextRunAttributes attributes;
    attributes.font = m_buttonFont ? *m_buttonFont : platform::Font::systemFont(11);
    attributes.foregroundColor = m_textColor;
    if (m_fontUnderline)
        attributes.underline = platform::LayoutUnderline::Single;
    const platform::TextLayout layout(text, attributes);
    // A text 45.6 wide with gaps of 10 on both sides gives 65; one 5 wide gives 25, which a
    // smallest width of 30 raises to 30.
    const double width = std::max<double>(
        m_minButtonWidth, std::trunc(layout.exactSizeWithWidth(0).width + m_textGaps.left + m_textGaps.right));
    const double height = std::trunc(button.image()->size().height);
    return platform::Image::withSize({width, height}, false, [&](const platform::Rect&) {
        if (showText)
            layout.drawInRect({double(m_textGaps.left), m_textGaps.top - 1.0,
                               width - m_textGaps.left - m_textGaps.right - 1,
                               height - m_textGaps.top - m_textGaps.bottom - 1});
    });
}
