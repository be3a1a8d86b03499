#pragma once

#include "platform/text/AttributedString.h"

namespace platform {

// The editable form. Inserted plain text takes the attributes of the first replaced character, or of
// the character before the insertion point (the one after, at the start).
class MutableAttributedString : public AttributedString {
public:
    using AttributedString::AttributedString;
    MutableAttributedString() = default;
    explicit MutableAttributedString(const AttributedString& other) : AttributedString(other) {}

    void replaceCharactersInRange(Range range, std::string_view text);
    void replaceCharactersInRange(Range range, std::u16string_view text);
    void replaceCharactersInRange(Range range, const AttributedString& text);
    void insertAttributedString(const AttributedString& text, size_t index) {
        replaceCharactersInRange({index, 0}, text);
    }
    void appendAttributedString(const AttributedString& text) { replaceCharactersInRange({length(), 0}, text); }
    // Appends text carrying exactly the given attributes.
    void appendString(std::string_view text, const TextAttributes& attributes);
    void appendString(std::u16string_view text, const TextAttributes& attributes);
    void deleteCharactersInRange(Range range) { replaceCharactersInRange(range, std::u16string_view()); }
    void setAttributedString(const AttributedString& text) { AttributedString::operator=(text); }

    void setAttributes(const TextAttributes& attributes, Range range);
    void addAttribute(Attribute attribute, const AttributeValue& value, Range range);
    void addAttributes(const TextAttributes& attributes, Range range);
    void removeAttribute(Attribute attribute, Range range);

private:
    // Splits runs so that one begins at `index`; answers that run's index (the run count at the end).
    size_t splitAt(size_t index);
    // Joins equal neighbours among the runs [from, to) and the runs beside them; sets the starts from there on.
    void mergeRuns(size_t from, size_t to);
    template <typename Change> void changeAttributes(Range range, Change change);
};

} // namespace platform
