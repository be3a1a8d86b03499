/*
 * Answers what the program needs to know about an export type: whether it is allowed, its title,
 * its file extension, and which type a name or path means. A type doubles as an index into fixed
 * tables, so it is range-checked before a table is read. For Word, RTF and picture exports the
 * extension follows the document's options instead of the table.
 */
#include "importexport/QXExportTypes.h"

#include "importexport/ExportOptions.h"
#include "model/QXDocumentNode.h"
#include "platform/foundation/Bundle.h"

#include <algorithm>
#include <array>
#include <filesystem>

namespace {

// The order must match the type values. The picture entry is empty because its extension depends
// on the chosen format.
constexpr std::array<const char*, QXExportTypes::Count> kExtensionsForExportTypes = {
    "docx", "pptx", "pages", "key", "rtfd", "", "html", "xml", "xml", "opml"};
// Indexed by picture format, with the numbers pictureFormatForExtension returns; change both
// together.
constexpr std::array<const char*, 4> kExtensionsForPicureExport = {"tiff", "jpg", "png", "pdf"};
constexpr std::array<const char*, 2> kExtensionsForRTFExport = {"rtfd", "rtf"};
constexpr std::array<const char*, QXExportTypes::Count> kTitles = {
    "Microsoft Word", "Microsoft PowerPoint",  "Pages",        "Keynote", "RTF", "Picture",
    "HTML",           "Microsoft Project XML", "Plexmora XML", "OPML"};

} // namespace

const std::vector<int32_t>& QXExportTypes::sheetTypes() {
    static const std::vector<int32_t> types = {Word, PowerPoint, RTF, Picture, HTML};
    return types;
}

bool QXExportTypes::isAllowedExportType(int64_t type, int32_t timeScaleType) {
    if (type == ProjectXML)
        return timeScaleType == 6;
    // The range test comes first because a shift by a negative or too large count is undefined.
    // The shift binds tighter than &, so this tests the mask's bit number type.
    return type >= 0 && type < Count && (AllowedMask >> type & 1) != 0;
}

std::string QXExportTypes::title(int64_t type) {
    return type >= 0 && type < Count ? platform::localizedString(kTitles[size_t(type)]) : std::string();
}

std::string QXExportTypes::lowercaseExtension(const std::string& path) {
    // "Plan.DOCX" gives "docx"; a name without a dot, or with only a leading one, gives an empty
    // string.
    std::string extension = std::filesystem::path(path).extension().string();
    if (!extension.empty())
        extension.erase(0, 1);
    // Taken as unsigned char because tolower is undefined for negative values, which bytes outside
    // ASCII can have as plain char.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return extension;
}

std::string QXExportTypes::fileExtensionForExportType(int64_t type, QXDocumentNode& document) {
    if (type < 0 || type >= Count)
        return {};
    if (type == Word) {
        std::string file = wordExportOption_TemplateFile(document.optionsForName("export.word"));
        // Without a template in the options the first known one decides, provided it is a
        // dictionary.
        if (file.empty() && !wordExportTemplates().empty() && wordExportTemplates().front().isDictionary())
            file = exportTemplate_FileName(wordExportTemplates().front().dictionaryValue());
        const std::string extension = lowercaseExtension(file);
        // A macro-enabled template such as "Report.DOTM" gives "docm"; any other, or none at all,
        // gives "docx".
        return extension == "dotm" || extension == "docm" ? "docm" : "docx";
    }
    if (type == RTF) {
        const int32_t format = exportOptionInt(rtfExportOptionsOfDocument(document), RTFExportOutputFormatKey);
        // Format 0 gives "rtfd" and 1 "rtf"; a stored value outside the table falls back to "rtf".
        return format >= 0 && format < 2 ? kExtensionsForRTFExport[size_t(format)] : "rtf";
    }
    if (type == Picture) {
        const int32_t format = pictureExportOption_Format(pictureExportOptionsOfDocument(document));
        return format >= 0 && format < 4 ? kExtensionsForPicureExport[size_t(format)] : "";
    }
    return kExtensionsForExportTypes[size_t(type)];
}

int32_t QXExportTypes::initialExportType(std::optional<int64_t> lastView, int32_t timeScaleType) {
    // Clamped while still 64 bits wide, so that the narrowing cannot turn a large stored value
    // into a wrong type.
    int32_t type = lastView ? int32_t(std::clamp<int64_t>(*lastView, 0, Count - 1)) : 0;
    // Searches upwards only: if neither the start nor a later type is allowed, the result is 0,
    // without a check of its own.
    while (type < Count && !isAllowedExportType(type, timeScaleType))
        ++type;
    return type < Count ? type : 0;
}

std::optional<int32_t> QXExportTypes::typeForName(const std::string& name, const std::string& path) {
    static const std::pair<const char*, int32_t> names[] = {
        {"word", Word},          {"powerpoint", PowerPoint}, {"rtf", RTF},  {"picture", Picture}, {"html", HTML},
        {"project", ProjectXML}, {"xml", IntermediateXML},   {"opml", OPML}};
    if (!name.empty()) {
        for (const auto& [known, type] : names)
            if (name == known)
                return type;
        // A given name decides alone, so an unknown one is not rescued by the path's extension.
        return std::nullopt;
    }
    const std::string extension = lowercaseExtension(path);
    static const std::pair<const char*, int32_t> extensions[] = {
        {"docx", Word}, {"docm", Word}, {"pptx", PowerPoint},    {"rtf", RTF}, {"rtfd", RTF}, {"html", HTML},
        {"htm", HTML},  {"opml", OPML}, {"xml", IntermediateXML}};
    for (const auto& [known, type] : extensions)
        if (extension == known)
            return type;
    // Yields just the type; the format has to be asked for separately.
    if (pictureFormatForExtension(extension))
        return Picture;
    return std::nullopt;
}

std::optional<int32_t> QXExportTypes::pictureFormatForExtension(const std::string& extension) {
    if (extension == "tif" || extension == "tiff")
        return 0;
    if (extension == "jpg" || extension == "jpeg")
        return 1;
    if (extension == "png")
        return 2;
    if (extension == "pdf")
        return 3;
    return std::nullopt;
}
