#include "utilities/HSRangedValue.h"

#include "platform/foundation/Exception.h"
#include "platform/foundation/Format.h"

#include <algorithm>

void HSRangedValue::setValue(float value, int32_t offset, int32_t len) {
    PLATFORM_PARAMETER_ASSERT(len > 0);
    if (m_data.capacity() == 0)
        m_data.reserve(4096 / sizeof(Record));
    const int32_t end = int32_t(int64_t(offset) + len);
    const Record record{offset, end, value};
    if (m_data.empty()) {
        m_maxVal = m_minVal = value;
        m_data.push_back(record);
        return;
    }
    bool changedOthers = false;
    auto it = std::find_if(m_data.begin(), m_data.end(), [&](const Record& r) { return r.start >= offset; });
    size_t i = size_t(it - m_data.begin());
    if (it == m_data.end()) {
        m_data.push_back(record);
    } else if (it->start == offset && it->end <= end) {
        *it = record;
        changedOthers = true;
    } else {
        m_data.insert(it, record);
    }
    if (i > 0 && m_data[i - 1].end > offset) {
        Record& before = m_data[i - 1];
        if (before.end > end) {
            Record tail{end, before.end, before.value};
            before.end = offset;
            m_data.insert(m_data.begin() + long(i) + 1, tail);
        } else {
            before.end = offset;
        }
    }
    for (size_t k = i + 1; k < m_data.size();) {
        Record& r = m_data[k];
        if (r.start >= end)
            break;
        if (r.end > end) {
            r.start = end;
            break;
        }
        m_data.erase(m_data.begin() + long(k));
        changedOthers = true;
    }
    if (changedOthers) {
        recomputeExtremes(value);
    } else {
        m_maxVal = std::max(m_maxVal, value);
        m_minVal = std::min(m_minVal, value);
    }
}

void HSRangedValue::recomputeExtremes(float start) {
    m_maxVal = m_minVal = start;
    for (const Record& r : m_data) {
        m_maxVal = std::max(m_maxVal, r.value);
        m_minVal = std::min(m_minVal, r.value);
    }
}

void HSRangedValue::setValueWhenGreater(float value, int32_t offset, int32_t length, bool greater) {
    if (length < 1)
        return;
    const int64_t end = int64_t(offset) + length;
    int64_t pos = offset;
    while (pos < end) {
        int32_t rem = int32_t(end - pos);
        int32_t m = rem;
        float current = 0;
        bool found = getValueAtOffset(current, int32_t(pos), m);
        m = std::min(m, rem);
        if (!found || (greater && current < value) || (!greater && value < current))
            setValue(value, int32_t(pos), m);
        pos += m;
    }
}

void HSRangedValue::setValuesWhenGreater(const HSRangedValue& other, bool greater, int32_t shift, float increment) {
    // A copy: `other` may be this contour.
    const std::vector<Record> records = other.m_data;
    for (const Record& r : records)
        setValueWhenGreater(r.value + increment, r.start + shift, r.end - r.start, greater);
}

bool HSRangedValue::getValueAtOffset(float& value, int32_t offset, int32_t& length) const {
    for (const Record& r : m_data) {
        if (offset < r.start) {
            length = r.start - offset;
            return false;
        }
        if (offset < r.end) {
            value = r.value;
            length = r.end - offset;
            return true;
        }
    }
    return false;
}

bool HSRangedValue::getValue(float& value, int32_t offset, int32_t length, bool greatest) const {
    int32_t m = length;
    float r = 0;
    if (!getValueAtOffset(r, offset, m))
        return false;
    const int64_t end = int64_t(offset) + length;
    for (int64_t pos = int64_t(offset) + m; pos < end; pos += m) {
        float v = 0;
        if (getValueAtOffset(v, int32_t(pos), m))
            r = greatest ? std::max(r, v) : std::min(r, v);
    }
    value = r;
    return true;
}

float HSRangedValue::calcNonOverlappingDistanceWithValuesAbove(const HSRangedValue* above, int32_t shift) const {
    PLATFORM_PARAMETER_ASSERT(above);
    return calcDist(*this, *above, shift);
}

float calcDist(const HSRangedValue& below, const HSRangedValue& above, int32_t shift) {
    const auto& S = below.records();
    const auto& A = above.records();
    float span = (above.maxValue() - above.minValue()) + (below.maxValue() - below.minValue());
    if (span <= 0 || S.empty() || A.empty())
        return 0;
    int64_t loc = std::min<int64_t>(int64_t(S.front().start) + shift, A.front().start);
    int64_t u = std::max<int64_t>(A.back().end, int64_t(S.back().end) + shift);
    if (loc >= u)
        return 0;
    float f = span;
    size_t j = 0, i = 0;
    for (;;) {
        bool inA = j < A.size() && A[j].start <= loc && loc < A[j].end;
        bool inS = i < S.size() && int64_t(S[i].start) + shift <= loc && loc < int64_t(S[i].end) + shift;
        if (inA && inS)
            f = std::min(f, span - (S[i].value - below.minValue()) - (above.maxValue() - A[j].value));
        int64_t nextA = j < A.size() ? (inA ? A[j].end : A[j].start) : u;
        int64_t nextS = i < S.size() ? int64_t(inS ? S[i].end : S[i].start) + shift : u;
        int64_t l = std::min(nextA, nextS);
        PLATFORM_PARAMETER_ASSERT(l > loc);
        while (j < A.size() && A[j].end <= l)
            ++j;
        while (i < S.size() && int64_t(S[i].end) + shift <= l)
            ++i;
        if (f > 0 && l < u)
            loc = l;
        else
            break;
    }
    return f;
}

void HSRangedValue::increment(float amount) {
    if (m_data.empty())
        return;
    for (Record& r : m_data)
        r.value += amount;
    recomputeExtremes(m_data.front().value);
}

void HSRangedValue::clean() {
    m_data.clear();
    m_maxVal = m_minVal = 0;
}

std::string HSRangedValue::description() const {
    std::string s = platform::format("%ld [%d %d] (%d %d)", long(m_data.size()), minOffset(), maxOffset(),
                                     int(m_minVal), int(m_maxVal));
    for (const Record& r : m_data)
        s += platform::format(" | %d %d %d", r.start, r.end, int(r.value));
    return s;
}
