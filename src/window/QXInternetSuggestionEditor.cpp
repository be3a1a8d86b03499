/*
 * Lets the user edit the address template and the two expressions of a web suggestion source, and
 * shows what they capture in a test answer. Typed text goes straight into the source through the
 * field callbacks. A test runs with the source's editor flag on, then processResponse colours the
 * stored answer into m_responseString and updateUI copies that string into the text view. The
 * recorded ranges are byte offsets and become UTF-16 offsets before colouring.
 */
#include "window/QXInternetSuggestionEditor.h"

#include "platform/foundation/UserDefaults.h"
#include "platform/text/TextUtilities.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "utilities/QXCustomXMLAttributes.h"
#include "window/QXInternetSuggestionSource.h"

#include <cstdio>

namespace {

// The cast is unchecked, so this editor must be given a non-null QXInternetSuggestionSource.
QXInternetSuggestionSource& webSource(const std::shared_ptr<QXSuggestionSource>& source) {
    return static_cast<QXInternetSuggestionSource&>(*source);
}

platform::Color colorForKey(const char* key, platform::Color fallback) {
    auto text = platform::UserDefaults::standardUserDefaults().stringForKey(key);
    return NSColorFromString(text).value_or(fallback);
}

// A "{location, length}" key; false when it is not one.
bool parseRange(const std::string& key, size_t& location, size_t& length) {
    unsigned long long at = 0, count = 0;
    if (std::sscanf(key.c_str(), "{%llu, %llu}", &at, &count) != 2)
        return false;
    location = size_t(at);
    length = size_t(count);
    return true;
}

// The characters that a byte range of the UTF-8 text encodes, as a UTF-16 range of it.
std::optional<platform::Range> characterRange(const std::string& text, size_t location, size_t length) {
    // Comparing with the bytes left, not with location + length, keeps a huge length from wrapping
    // past the check. For "é=1", bytes {2, 2} become characters {1, 2}, since "é" takes two bytes
    // but one UTF-16 unit.
    if (location > text.size() || length > text.size() - location)
        return std::nullopt;
    const size_t from = platform::utf16OffsetFromUtf8Offset(text, location);
    const size_t to = platform::utf16OffsetFromUtf8Offset(text, location + length);
    return platform::Range{from, to - from};
}

} // namespace

double QXInternetSuggestionEditor::addFields(platform::View& content, double top) {
    m_url = addField(content, "URL:", top, [this](const std::string& text) { webSource(source()).setUrlStr(text); });
    m_regex1 = addField(content, "Expression:", top - 34,
                        [this](const std::string& text) { webSource(source()).setRegex(text); });
    m_regex2 = addField(content, "Inside each:", top - 68,
                        [this](const std::string& text) { webSource(source()).setRegexSub(text); });
    auto scroll = std::make_shared<platform::ScrollView>(platform::Rect{16, top - 200, Width - 32, 122});
    m_text = std::make_shared<platform::TextView>(platform::Rect{0, 0, Width - 48, 122});
    m_text->setEditable(false);
    scroll->setDocumentView(m_text);
    content.addSubview(scroll);
    return 236;
}

void QXInternetSuggestionEditor::updateUI() {
    QXSuggestionEditor::updateUI();
    // The fields exist only after addFields has run; before that there is nothing here to fill.
    if (!m_url)
        return;
    auto& web = webSource(source());
    m_url->setStringValue(web.urlStr().value_or(""));
    m_regex1->setStringValue(web.regex());
    m_regex2->setStringValue(web.regexSub());
    m_text->setAttributedString(m_responseString);
}

void QXInternetSuggestionEditor::testAction() {
    auto& web = webSource(source());
    // The flag must be on before the query runs, because wordsForBase keeps the answer and its
    // ranges only in editor mode.
    web.setEditor(true);
    QXSuggestionEditor::testAction();
    processResponse();
    updateUI();
    web.setEditor(false);
}

void QXInternetSuggestionEditor::processResponse() {
    auto& web = webSource(source());
    if (!web.response() || !web.ranges())
        return;
    const std::string& text = *web.response();
    m_responseString = platform::MutableAttributedString(platform::AttributedString(text));
    const platform::Color first = colorForKey("QXSuggestionRegEx1Color", platform::Color::rgb(0.8, 0.1, 0.1));
    const platform::Color second = colorForKey("QXSuggestionRegEx2Color", platform::Color::rgb(0.1, 0.3, 0.9));
    // Black covers the whole answer first, then the outer captures, then the inner ones; each
    // later colour replaces the earlier one where they overlap.
    m_responseString.addAttribute(platform::Attribute::ForegroundColor, platform::Color::blackColor(),
                                  {0, m_responseString.length()});
    for (const auto& [key, inner] : *web.ranges()) {
        size_t location = 0, length = 0;
        if (!parseRange(key, location, length))
            continue;
        if (auto range = characterRange(text, location, length)) {
            m_responseString.addAttribute(platform::Attribute::ForegroundColor, first, *range);
            // The inner ranges count from the start of their capture.
            const std::string captured = text.substr(location, length);
            for (const auto& [innerKey, unused] : inner.dictionaryValue()) {
                size_t at = 0, count = 0;
                if (!parseRange(innerKey, at, count))
                    continue;
                // Both offsets are in UTF-16 units by now, so they can be added: a capture at 10
                // with an inner part {3, 4} is coloured at {13, 4}.
                if (auto part = characterRange(captured, at, count))
                    m_responseString.addAttribute(platform::Attribute::ForegroundColor, second,
                                                  {range->location + part->location, part->length});
            }
        }
    }
}
