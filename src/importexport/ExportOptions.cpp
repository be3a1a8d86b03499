/*
 * Builds, reads and stores the option dictionaries that drive the Word, PowerPoint, RTF and
 * picture exports. The functions without parameters supply default sets by calling the matching
 * builder, and for Word and PowerPoint they take the first template listed in a bundled property
 * list. The document functions return the dictionary held by the node and fill it with defaults
 * only when it is empty. Readers go through one lookup and fall back to false, zero or an empty
 * string, so a missing key is never an error.
 */
#include "importexport/ExportOptions.h"

#include "model/QXDocumentNode.h"
#include "platform/foundation/Bundle.h"

#include <cstdlib>

namespace {

// Treats a key holding a null value like a missing key, so the readers need a single test. The
// pointer leads into the dictionary and is good only while that entry exists.
const platform::PropertyValue* lookUp(const ExportOptions& options, const std::string& key) {
    auto found = options.find(key);
    return found == options.end() || found->second.isNull() ? nullptr : &found->second;
}

// A resource that is not found, cannot be parsed or is not a dictionary at its top gives an empty
// dictionary. Callers cannot tell these cases apart.
platform::PropertyValue::Dictionary readBundlePropertyList(const std::string& name) {
    platform::PropertyValue value;
    const std::string path = platform::Bundle::main().pathForResource(name, "plist", "exporters");
    if (!path.empty() && platform::PropertyValue::fromXMLPropertyListFile(path, value) && value.isDictionary())
        return value.dictionaryValue();
    return {};
}

const platform::PropertyValue::Array& templatesForKey(const std::string& key) {
    // Read once, on the first call, and kept until the program ends, which is what lets callers
    // hold references to the arrays. A failed read is kept as well, and each key then gives the
    // empty array.
    static const platform::PropertyValue::Dictionary lists = readBundlePropertyList("OfficeExport");
    // Static so that a reference to it can be returned when the key is missing or does not hold an
    // array.
    static const platform::PropertyValue::Array none;
    auto found = lists.find(key);
    return found != lists.end() && found->second.isArray() ? found->second.arrayValue() : none;
}

// An empty list, or a first entry that is not a dictionary, gives an empty name; later entries are
// not tried.
std::string firstTemplateFileName(const platform::PropertyValue::Array& templates) {
    return templates.empty() || !templates.front().isDictionary()
               ? std::string()
               : exportTemplate_FileName(templates.front().dictionaryValue());
}

} // namespace

bool exportOptionBool(const ExportOptions& options, const std::string& key) {
    const auto* value = lookUp(options, key);
    if (!value)
        return false;
    // Strings count as true when they start with a nonzero number or are exactly "YES" or "true".
    // So "1" and "-1" are true, while "0", "yes" and "TRUE" are false.
    if (value->isString())
        return std::atoi(value->stringValue().c_str()) != 0 || value->stringValue() == "YES" ||
               value->stringValue() == "true";
    return value->isNumber() && value->boolValue();
}

int32_t exportOptionInt(const ExportOptions& options, const std::string& key) {
    const auto* value = lookUp(options, key);
    if (!value)
        return 0;
    // Parses leading decimal digits and ignores what follows: "12pt" gives 12 and "abc" gives 0.
    // The result is narrowed to 32 bits, so stored values must fit that range.
    if (value->isString())
        return int32_t(std::strtol(value->stringValue().c_str(), nullptr, 10));
    return value->isNumber() ? int32_t(value->integerValue()) : 0;
}

float exportOptionFloat(const ExportOptions& options, const std::string& key) {
    const auto* value = lookUp(options, key);
    if (!value)
        return 0;
    // The decimal separator follows the C locale in force. In the default "C" locale "70.5" gives
    // 70.5, but "70,5" stops at the comma and gives 70.
    if (value->isString())
        return std::strtof(value->stringValue().c_str(), nullptr);
    return value->isNumber() ? float(value->realValue()) : 0;
}

// Numbers are not turned into text: a stored 3 gives an empty string, the same as a missing key.
std::string exportOptionString(const ExportOptions& options, const std::string& key) {
    const auto* value = lookUp(options, key);
    return value && value->isString() ? value->stringValue() : std::string();
}

// The arguments are matched by position alone, and swapped flags would still compile, so check
// them against the parameter list. Here 3 is numberingUntil, 2 is exportAttachedPictureType and -1
// is exportBibliographyTheme. Of the flags, the custom template, object names, dates, completion,
// priority and resources are off.
ExportOptions wordExportOptions() {
    return wordExportOptionsWithTemplate(firstTemplateFileName(wordExportTemplates()), "", false, true, 3, true, true,
                                         true, true, true, true, true, true, true, true, true, true, true, 2, false,
                                         true, -1, true, true, false, false, false, false);
}

// Floating comments come before floating pictures in these parameters, while the PowerPoint and
// picture builders take the pictures first. Keep this in mind when moving arguments from one
// builder to another.
ExportOptions wordExportOptionsWithTemplate(
    const std::string& templateFile, const std::string& customTemplateFile, bool useCustomTemplate,
    bool exortTableOfContents, uint32_t numberingUntil, bool exportMapView, bool exportTextNotes,
    bool exportBranchPictures, bool exportBranchComments, bool exportBranchFloatingComments,
    bool exportBranchFloatingPictures, bool exportBranchConnections, bool exportAttachedTextDocumentAsHyperlink,
    bool exportAttachedButtonAsHyperlink, bool exportAttachedHyperlink, bool exportAttachedFlashAsHyperlink,
    bool exportAttachedVideoAsHyperlink, bool exportAttachedSoundAsHyperlink, int32_t exportAttachedPictureType,
    bool dysplayNamesOfObjects, bool exportBibliography, int32_t exportBibliographyTheme, bool exportTitlePage,
    bool exportIcons, bool exportDates, bool exportCompletion, bool exportPriority, bool exportResources) {
    // Each parameter gets an entry, even when it is false or empty, so the result is never empty
    // and the document functions will not replace it with defaults. Integers are widened to 64
    // bits, which keeps the full range of the unsigned numberingUntil.
    return {
        {kWordExport_TemplateFile, templateFile},
        {kWordExport_CustomTemplateFile, customTemplateFile},
        {kWordExport_UseCustomTemplate, useCustomTemplate},
        {kWordExport_ExportTableOfContents, exortTableOfContents},
        {kWordExport_NumberingUntil, int64_t(numberingUntil)},
        {kWordExport_ExportMapView, exportMapView},
        {kWordExport_ExportTextNotes, exportTextNotes},
        {kWordExport_ExportBranchPictures, exportBranchPictures},
        {kWordExport_ExportBranchComment, exportBranchComments},
        {kWordExport_ExportBranchFloatingComment, exportBranchFloatingComments},
        {kWordExport_ExportBranchFloatingPicture, exportBranchFloatingPictures},
        {kWordExport_ExportBranchConnections, exportBranchConnections},
        {kWordExport_ExportAttachedTextDocumentAsHyperlink, exportAttachedTextDocumentAsHyperlink},
        {kWordExport_ExportAttachedButtonAsHyperlink, exportAttachedButtonAsHyperlink},
        {kWordExport_ExportAttachedHyperlink, exportAttachedHyperlink},
        {kWordExport_ExportAttachedFlashAsHyperlink, exportAttachedFlashAsHyperlink},
        {kWordExport_ExportAttachedVideoAsHyperlink, exportAttachedVideoAsHyperlink},
        {kWordExport_ExportAttachedSoundAsHyperlink, exportAttachedSoundAsHyperlink},
        {kWordExport_ExportAttachedPictureType, int64_t(exportAttachedPictureType)},
        {kWordExport_DisplayNameOfObjects, dysplayNamesOfObjects},
        {kWordExport_ExportBibliography, exportBibliography},
        {kWordExport_ExportBibliographyTheme, int64_t(exportBibliographyTheme)},
        {kWordExport_ExportTitlePage, exportTitlePage},
        {kWordExport_ExportIcons, exportIcons},
        {kWordExport_ExportDates, exportDates},
        {kWordExport_ExportCompletion, exportCompletion},
        {kWordExport_ExportPriority, exportPriority},
        {kWordExport_ExportResources, exportResources},
    };
}

// Everything but the custom template is on. The 2 goes to exportBranchPictures, which is an
// integer here although the Word option of that name is a flag.
ExportOptions powerPointExportOptions() {
    return powerPointExportOptionsWithTemplate(firstTemplateFileName(powerPointExportTemplates()), "", false, true,
                                               true, true, true, true, true, true, 2, true);
}

ExportOptions powerPointExportOptionsWithTemplate(const std::string& templateFile,
                                                  const std::string& customTemplateFile, bool useCustomTemplate,
                                                  bool exportMapView, bool insertEmptySlides, bool exportTextNotes,
                                                  bool exportFloatingPictures, bool exportFloatingComments,
                                                  bool exportComments, bool exportBranchConnectionsAsHyperlink,
                                                  int32_t exportBranchPictures, bool exportNumbering) {
    return {
        {kPowerPointExport_TemplateFile, templateFile},
        {kPowerPointExport_CustomTemplateFile, customTemplateFile},
        {kPowerPointExport_UseCustomTemplate, useCustomTemplate},
        {kPowerPointExport_ExportMapView, exportMapView},
        {kPowerPointExport_InsertEmptySlides, insertEmptySlides},
        {kPowerPointExport_ExportTextNotes, exportTextNotes},
        {kPowerPointExportOption_ExportFloatingPictures, exportFloatingPictures},
        {kPowerPointExportOption_ExportFloatingComments, exportFloatingComments},
        {kPowerPointExportOption_ExportComments, exportComments},
        {kPowerPointExportOption_ExportBranchConnectionsAsHyperlink, exportBranchConnectionsAsHyperlink},
        {kPowerPointExport_ExportBranchPictures, int64_t(exportBranchPictures)},
        // Stored as an integer, as files of the other editions hold it.
        {kPowerPointExport_ExportNumbering, int64_t(exportNumbering ? 1 : 0)},
    };
}

// Used when a caller wants the built-in set; rtfExportOptionsOfDocument takes its defaults from a
// bundled property list instead, so a change here does not reach documents.
ExportOptions rtfExportOptions() {
    return rtfExportOptionsWithExportMapView(true, 3, true, true);
}

ExportOptions rtfExportOptionsWithExportMapView(bool exportMapView, uint32_t numberingUntil, bool exportTextNotes,
                                                bool exportBranchPictures) {
    return {
        {kRTFExport_ExportMapView, exportMapView},
        {kRTFExport_NumberingUntil, int64_t(numberingUntil)},
        {kRTFExport_ExportTextNotes, exportTextNotes},
        {kRTFExport_ExportBranchPictures, exportBranchPictures},
    };
}

// Turns on the five include flags and passes 1 as the format and 70 as the quality. No root branch
// is given.
ExportOptions pictureExportOptions() {
    return pictureExportOptionsWithIncludeBranchConnections(true, true, true, true, true, 1, 70.0f);
}

ExportOptions pictureExportOptionsWithIncludeBranchConnections(bool includeBranchConnections,
                                                               bool includeFloatingPictures,
                                                               bool includeFloatingComments,
                                                               bool includeObjectIndicator,
                                                               bool includeCommentIndicator, int32_t pictureFormat,
                                                               float pictureQuality, const std::string& rootBranch) {
    ExportOptions options{
        {kPictureExport_IncludeBranchConnections, includeBranchConnections},
        {kPictureExport_IncludeFloatingPictures, includeFloatingPictures},
        {kPictureExport_IncludeFloatingComments, includeFloatingComments},
        {kPictureExport_IncludeObjectIndicator, includeObjectIndicator},
        {kPictureExport_IncludeCommentIndicator, includeCommentIndicator},
        {kPictureExport_PictureFormat, int64_t(pictureFormat)},
        {kPictureExport_PictureQuality, double(pictureQuality)},
    };
    // The key is left out for an empty root branch, and exportOptionString then reads it as an
    // empty string, so both forms look alike to that reader.
    if (!rootBranch.empty())
        options[kPictureExport_RootBranch] = rootBranch;
    return options;
}

// Refers to the list cached by templatesForKey, so repeated calls are cheap and the reference
// stays valid. Entries are not checked here and may be something other than dictionaries.
const platform::PropertyValue::Array& wordExportTemplates() {
    return templatesForKey("QXWordExportTemplates");
}

const platform::PropertyValue::Array& powerPointExportTemplates() {
    return templatesForKey("QXPowerPointExportTemplates");
}

// Compares names exactly, including case, and the first match wins. Entries that are not
// dictionaries are skipped but still counted, so the result indexes the array as given. Test for
// ExportTemplateNotFound before using it as an index.
uint64_t indexOfExportTemplateByFileName(const platform::PropertyValue::Array& templates, const std::string& name) {
    for (size_t i = 0; i < templates.size(); ++i)
        if (templates[i].isDictionary() && exportTemplate_FileName(templates[i].dictionaryValue()) == name)
            return i;
    return ExportTemplateNotFound;
}

// The reference is to the node's own dictionary, so edits by the caller change the document's
// options.
ExportOptions& rtfExportOptionsOfDocument(QXDocumentNode& node) {
    ExportOptions& options = node.optionsForName("export.rtf");
    // When the property list gives nothing the options stay empty, and the next call reads the
    // list again, since this result is not cached.
    if (options.empty())
        for (auto& [key, value] : readBundlePropertyList("default.export.rtf"))
            options.emplace(key, value);
    return options;
}

ExportOptions& wordExportOptionsOfDocument(QXDocumentNode& node) {
    ExportOptions& options = node.optionsForName("export.word");
    // Only a wholly empty set is filled. A document that already holds a few keys keeps just
    // those, and the readers give false, zero or an empty string for the others.
    if (options.empty())
        options = wordExportOptions();
    return options;
}

// Works like the Word version, with defaults that come from code and need no bundled file.
ExportOptions& pictureExportOptionsOfDocument(QXDocumentNode& node) {
    ExportOptions& options = node.optionsForName("export.picture");
    if (options.empty())
        options = pictureExportOptions();
    return options;
}
