#pragma once

#include "platform/foundation/Data.h"
#include "platform/foundation/Error.h"
#include "platform/text/DocumentAttributes.h"
#include "platform/text/Range.h"
#include "platform/text/TextAttributes.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class MutableAttributedString;

// Text with attribute runs. The text is Unicode; every index, length and range counts UTF-16 units.
// A range outside the text is a programming error (InternalInconsistencyException).
class AttributedString {
public:
    AttributedString() = default;
    explicit AttributedString(std::string_view text, const TextAttributes& attributes = {});
    AttributedString(std::u16string text, const TextAttributes& attributes);

    size_t length() const { return m_text.size(); }
    bool empty() const { return m_text.empty(); }
    const std::u16string& utf16() const { return m_text; }
    // The text as UTF-8.
    std::string string() const;
    std::string substring(Range range) const;
    Range fullRange() const { return {0, m_text.size()}; }

    // The attributes at an index and the run's range.
    const TextAttributes& attributesAtIndex(size_t index, Range* effectiveRange = nullptr) const;
    // One attribute at an index; longestEffectiveRange spans every neighbouring run with an equal value.
    AttributeValue attributeAtIndex(Attribute attribute, size_t index, Range* longestEffectiveRange = nullptr) const;

    using RunVisitor = std::function<void(const TextAttributes&, Range, bool& stop)>;
    using AttributeVisitor = std::function<void(const AttributeValue&, Range, bool& stop)>;
    // Visits the runs inside the range, each cut to it.
    void enumerateAttributes(Range range, const RunVisitor& visitor) const;
    // Visits the longest stretches inside the range with one value of the attribute (monostate where absent).
    void enumerateAttribute(Attribute attribute, Range range, const AttributeVisitor& visitor) const;

    AttributedString attributedSubstringFromRange(Range range) const;

    friend bool operator==(const AttributedString& a, const AttributedString& b);

    // Reading: detects RTF, single-file RTFD, HTML and plain text unless the options name the type.
    static std::optional<MutableAttributedString> fromData(const Data& data, const DocumentReadingOptions& options = {},
                                                           DocumentAttributes* documentAttributes = nullptr,
                                                           Error* error = nullptr);
    // RTFD held in memory: file names to contents, TXT.rtf among them.
    static std::optional<MutableAttributedString> fromRTFDFiles(const std::map<std::string, Data>& files,
                                                                DocumentAttributes* documentAttributes = nullptr,
                                                                Error* error = nullptr);
    static std::optional<MutableAttributedString>
    fromRTFDFolder(const std::string& path, DocumentAttributes* documentAttributes = nullptr, Error* error = nullptr);

    // Writing in the document type of the attributes (plain text when none is given).
    std::optional<Data> dataFromRange(Range range, const DocumentAttributes& documentAttributes,
                                      Error* error = nullptr) const;
    Data RTFFromRange(Range range, const DocumentAttributes& documentAttributes = {}) const;
    // The files of RTFD: TXT.rtf and one file for each attachment, under unique names.
    std::map<std::string, Data> RTFDFilesFromRange(Range range,
                                                   const DocumentAttributes& documentAttributes = {}) const;
    // The single-file form of RTFD.
    Data RTFDFromRange(Range range, const DocumentAttributes& documentAttributes = {}) const;
    // The folder form of RTFD: TXT.rtf beside the attachments' files.
    bool writeRTFDFolder(const std::string& path, Range range, const DocumentAttributes& documentAttributes = {},
                         Error* error = nullptr) const;

protected:
    struct Run {
        size_t start;
        size_t length;
        TextAttributes attributes;
        size_t end() const { return start + length; }
    };

    void checkRange(Range range) const;
    // Index of the run holding `index` (a binary search) and the run's start.
    size_t runIndexAt(size_t index, size_t& runStart) const;

    std::u16string m_text;
    std::vector<Run> m_runs; // in order, covering the text; no empty runs; neighbours differ
};

} // namespace platform
