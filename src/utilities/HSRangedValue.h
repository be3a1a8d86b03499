#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A piecewise-constant function from whole offsets to a value: sorted, non-overlapping half-open
// ranges [start, end), each with a value, and gaps where it is undefined. The compact layout keeps
// one per side of a subtree (its contour).
class HSRangedValue {
public:
    struct Record {
        int32_t start;
        int32_t end;
        float value;
    };

    // The function becomes `value` on [offset, offset + length); length must be positive.
    void setValue(float value, int32_t offset, int32_t length);
    // Raises (greater) or lowers the function to `value` over the range, filling gaps.
    void setValueWhenGreater(float value, int32_t offset, int32_t length, bool greater);
    void setMaxValue(float value, int32_t offset, int32_t length) { setValueWhenGreater(value, offset, length, true); }
    void setMinValue(float value, int32_t offset, int32_t length) { setValueWhenGreater(value, offset, length, false); }
    // Applies every record of `other`, moved by `shift` and raised by `increment`.
    void setValuesWhenGreater(const HSRangedValue& other, bool greater, int32_t shift, float increment);
    void setMaxValues(const HSRangedValue& other) { setValuesWhenGreater(other, true, 0, 0); }
    void setMinValues(const HSRangedValue& other) { setValuesWhenGreater(other, false, 0, 0); }
    void setMaxValues(const HSRangedValue& other, int32_t shift, float increment) {
        setValuesWhenGreater(other, true, shift, increment);
    }
    void setMinValues(const HSRangedValue& other, int32_t shift, float increment) {
        setValuesWhenGreater(other, false, shift, increment);
    }

    // The value at `offset` and, in `length`, how far from it the answer holds: up to the record's
    // end (true) or up to the next record (false, in a gap); unchanged after the last record.
    bool getValueAtOffset(float& value, int32_t offset, int32_t& length) const;
    // The largest (greatest) or smallest value over the range; false when its first offset is in a gap.
    bool getValue(float& value, int32_t offset, int32_t length, bool greatest) const;
    bool getMaxValue(float& value, int32_t offset, int32_t length) const {
        return getValue(value, offset, length, true);
    }
    bool getMinValue(float& value, int32_t offset, int32_t length) const {
        return getValue(value, offset, length, false);
    }

    // How far this contour (below) and `above`, with this one moved by `shift`, can come together
    // before they meet. `above` must not be null.
    float calcNonOverlappingDistanceWithValuesAbove(const HSRangedValue* above, int32_t shift) const;

    void increment(float amount);
    float minValue() const { return m_minVal; }
    float maxValue() const { return m_maxVal; }
    int32_t minOffset() const { return m_data.empty() ? 0 : m_data.front().start; }
    int32_t maxOffset() const { return m_data.empty() ? 0 : m_data.back().end; }
    unsigned valuesCount() const { return unsigned(m_data.size()); }
    const std::vector<Record>& records() const { return m_data; }
    void clean();
    std::string description() const;

private:
    void recomputeExtremes(float start);

    std::vector<Record> m_data;
    float m_maxVal = 0;
    float m_minVal = 0;
};

// The work of calcNonOverlappingDistanceWithValuesAbove.
float calcDist(const HSRangedValue& below, const HSRangedValue& above, int32_t shift);
