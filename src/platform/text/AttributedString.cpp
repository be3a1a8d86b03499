#include "platform/text/AttributedString.h"

#include "platform/foundation/Exception.h"
#include "platform/text/MutableAttributedString.h"
#include "platform/text/TextUtilities.h"

#include <algorithm>

namespace platform {

AttributedString::AttributedString(std::string_view text, const TextAttributes& attributes)
    : AttributedString(utf8ToUtf16(text), attributes) {}

AttributedString::AttributedString(std::u16string text, const TextAttributes& attributes) : m_text(std::move(text)) {
    if (!m_text.empty())
        m_runs.push_back({0, m_text.size(), attributes});
}

std::string AttributedString::string() const {
    return utf16ToUtf8(m_text);
}

std::string AttributedString::substring(Range range) const {
    checkRange(range);
    return utf16ToUtf8(std::u16string_view(m_text).substr(range.location, range.length));
}

void AttributedString::checkRange(Range range) const {
    if (range.location > m_text.size() || range.length > m_text.size() - range.location)
        assertionFailure("Range {" + std::to_string(range.location) + ", " + std::to_string(range.length) +
                         "} out of bounds; string length " + std::to_string(m_text.size()));
}

size_t AttributedString::runIndexAt(size_t index, size_t& runStart) const {
    if (index >= m_text.size())
        assertionFailure("Index " + std::to_string(index) + " out of bounds; string length " +
                         std::to_string(m_text.size()));
    auto after = std::upper_bound(m_runs.begin(), m_runs.end(), index,
                                  [](size_t position, const Run& run) { return position < run.start; });
    size_t i = static_cast<size_t>(after - m_runs.begin()) - 1;
    runStart = m_runs[i].start;
    return i;
}

const TextAttributes& AttributedString::attributesAtIndex(size_t index, Range* effectiveRange) const {
    size_t start = 0;
    size_t i = runIndexAt(index, start);
    if (effectiveRange)
        *effectiveRange = {start, m_runs[i].length};
    return m_runs[i].attributes;
}

AttributeValue AttributedString::attributeAtIndex(Attribute attribute, size_t index,
                                                  Range* longestEffectiveRange) const {
    size_t start = 0;
    size_t i = runIndexAt(index, start);
    AttributeValue value = m_runs[i].attributes.value(attribute);
    if (longestEffectiveRange) {
        size_t first = i, last = i;
        size_t from = start, to = start + m_runs[i].length;
        while (first > 0 && attributeValuesEqual(m_runs[first - 1].attributes.value(attribute), value)) {
            --first;
            from -= m_runs[first].length;
        }
        while (last + 1 < m_runs.size() && attributeValuesEqual(m_runs[last + 1].attributes.value(attribute), value)) {
            ++last;
            to += m_runs[last].length;
        }
        *longestEffectiveRange = {from, to - from};
    }
    return value;
}

void AttributedString::enumerateAttributes(Range range, const RunVisitor& visitor) const {
    checkRange(range);
    if (range.length == 0)
        return;
    size_t start = 0;
    bool stop = false;
    for (size_t i = runIndexAt(range.location, start); i < m_runs.size() && m_runs[i].start < range.end(); ++i) {
        size_t from = std::max(m_runs[i].start, range.location), to = std::min(m_runs[i].end(), range.end());
        visitor(m_runs[i].attributes, {from, to - from}, stop);
        if (stop)
            return;
    }
}

void AttributedString::enumerateAttribute(Attribute attribute, Range range, const AttributeVisitor& visitor) const {
    checkRange(range);
    if (range.length == 0)
        return;
    size_t start = 0;
    size_t i = runIndexAt(range.location, start);
    bool stop = false;
    while (i < m_runs.size() && m_runs[i].start < range.end()) {
        AttributeValue value = m_runs[i].attributes.value(attribute);
        size_t from = std::max(m_runs[i].start, range.location);
        size_t j = i + 1;
        while (j < m_runs.size() && m_runs[j].start < range.end() &&
               attributeValuesEqual(m_runs[j].attributes.value(attribute), value))
            ++j;
        size_t to = std::min(m_runs[j - 1].end(), range.end());
        visitor(value, {from, to - from}, stop);
        if (stop)
            return;
        i = j;
    }
}

AttributedString AttributedString::attributedSubstringFromRange(Range range) const {
    checkRange(range);
    AttributedString out;
    out.m_text = m_text.substr(range.location, range.length);
    enumerateAttributes(range, [&](const TextAttributes& attributes, Range r, bool&) {
        out.m_runs.push_back({r.location - range.location, r.length, attributes});
    });
    return out;
}

bool operator==(const AttributedString& a, const AttributedString& b) {
    if (a.m_text != b.m_text)
        return false;
    // Runs are compared by value: neighbouring runs that differ only by attachment identity count as one.
    size_t i = 0, j = 0, offsetA = 0, offsetB = 0;
    while (i < a.m_runs.size() && j < b.m_runs.size()) {
        if (!(a.m_runs[i].attributes == b.m_runs[j].attributes))
            return false;
        size_t step = std::min(a.m_runs[i].length - offsetA, b.m_runs[j].length - offsetB);
        offsetA += step;
        offsetB += step;
        if (offsetA == a.m_runs[i].length) {
            ++i;
            offsetA = 0;
        }
        if (offsetB == b.m_runs[j].length) {
            ++j;
            offsetB = 0;
        }
    }
    return i == a.m_runs.size() && j == b.m_runs.size();
}

} // namespace platform
