#include "platform/text/MutableAttributedString.h"

#include "platform/text/TextUtilities.h"

namespace platform {

size_t MutableAttributedString::splitAt(size_t index) {
    if (index >= m_text.size())
        return m_runs.size();
    size_t start = 0;
    size_t i = runIndexAt(index, start);
    if (start == index)
        return i;
    Run tail{index, m_runs[i].end() - index, m_runs[i].attributes};
    m_runs[i].length = index - start;
    m_runs.insert(m_runs.begin() + static_cast<ptrdiff_t>(i) + 1, std::move(tail));
    return i + 1;
}

void MutableAttributedString::mergeRuns(size_t from, size_t to) {
    from = from > 0 ? from - 1 : 0;
    to = std::min(to + 1, m_runs.size());
    size_t kept = from;
    for (size_t i = from; i < to; ++i) {
        if (m_runs[i].length == 0)
            continue;
        if (kept > from && m_runs[kept - 1].attributes.sameRunAs(m_runs[i].attributes)) {
            m_runs[kept - 1].length += m_runs[i].length;
            continue;
        }
        if (kept != i)
            m_runs[kept] = std::move(m_runs[i]);
        ++kept;
    }
    m_runs.erase(m_runs.begin() + static_cast<ptrdiff_t>(kept), m_runs.begin() + static_cast<ptrdiff_t>(to));
    for (size_t i = from; i < m_runs.size(); ++i)
        m_runs[i].start = i == 0 ? 0 : m_runs[i - 1].end();
}

void MutableAttributedString::replaceCharactersInRange(Range range, std::string_view text) {
    replaceCharactersInRange(range, std::u16string_view(utf8ToUtf16(text)));
}

void MutableAttributedString::replaceCharactersInRange(Range range, std::u16string_view text) {
    checkRange(range);
    TextAttributes attributes;
    if (!text.empty() && !m_text.empty()) {
        size_t from = range.length > 0 || range.location == 0 ? range.location : range.location - 1;
        if (from >= m_text.size())
            from = m_text.size() - 1;
        attributes = attributesAtIndex(from);
    }
    replaceCharactersInRange(range, AttributedString(std::u16string(text), attributes));
}

void MutableAttributedString::replaceCharactersInRange(Range range, const AttributedString& text) {
    checkRange(range);
    MutableAttributedString copy(text); // the argument may be this string
    size_t first = splitAt(range.location);
    size_t last = splitAt(range.end());
    m_runs.erase(m_runs.begin() + static_cast<ptrdiff_t>(first), m_runs.begin() + static_cast<ptrdiff_t>(last));
    m_runs.insert(m_runs.begin() + static_cast<ptrdiff_t>(first), copy.m_runs.begin(), copy.m_runs.end());
    m_text.replace(range.location, range.length, copy.m_text);
    mergeRuns(first, first + copy.m_runs.size());
}

void MutableAttributedString::appendString(std::string_view text, const TextAttributes& attributes) {
    appendString(std::u16string_view(utf8ToUtf16(text)), attributes);
}

void MutableAttributedString::appendString(std::u16string_view text, const TextAttributes& attributes) {
    if (text.empty())
        return;
    m_text.append(text);
    if (!m_runs.empty() && m_runs.back().attributes.sameRunAs(attributes))
        m_runs.back().length += text.size();
    else
        m_runs.push_back({m_text.size() - text.size(), text.size(), attributes});
}

template <typename Change> void MutableAttributedString::changeAttributes(Range range, Change change) {
    checkRange(range);
    if (range.length == 0)
        return;
    size_t first = splitAt(range.location);
    size_t last = splitAt(range.end());
    for (size_t i = first; i < last; ++i)
        change(m_runs[i].attributes);
    mergeRuns(first, last);
}

void MutableAttributedString::setAttributes(const TextAttributes& attributes, Range range) {
    changeAttributes(range, [&](TextAttributes& a) { a = attributes; });
}

void MutableAttributedString::addAttribute(Attribute attribute, const AttributeValue& value, Range range) {
    changeAttributes(range, [&](TextAttributes& a) { a.setValue(attribute, value); });
}

void MutableAttributedString::addAttributes(const TextAttributes& attributes, Range range) {
    changeAttributes(range, [&](TextAttributes& a) { a.add(attributes); });
}

void MutableAttributedString::removeAttribute(Attribute attribute, Range range) {
    changeAttributes(range, [&](TextAttributes& a) { a.remove(attribute); });
}

} // namespace platform
