/*
 * Turns KEY=VALUE settings into entries of an export's option set. One table per export type maps
 * short names to full keys; it serves both the lookup and the list of names shown in messages. A
 * setting is split at its first equals sign, its key resolved, and its value read as a flag,
 * number or text. Site template options go a second way, into a customisation set, with values
 * read by the template's own rules. Both ways stop at the first bad setting, leaving the ones
 * before it applied.
 */
#include "ExportRunOptions.h"

#include "htmlexport/QXHTMLTemplateOptions.h"
#include "importexport/QXExportTypes.h"
#include "utilities/QXCustomXMLAttributes.h"
#include "utilities/QuennixErrors.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <utility>

namespace {

using Names = std::vector<std::pair<const char*, const char*>>;

// The tables are built once, on the first call, and returned by reference, so they must stay
// static. Their order is the order in which exportOptionNames lists the names. A short name stands
// once in a table but leads to a key of its own in another type, as "connections" does.
const Names& namesForType(int32_t type) {
    static const Names word = {{"template", kWordExport_TemplateFile},
                               {"custom-template", kWordExport_CustomTemplateFile},
                               {"use-custom-template", kWordExport_UseCustomTemplate},
                               {"toc", kWordExport_ExportTableOfContents},
                               {"depth", kWordExport_NumberingUntil},
                               {"map", kWordExport_ExportMapView},
                               {"notes", kWordExport_ExportTextNotes},
                               {"pictures", kWordExport_ExportBranchPictures},
                               {"comments", kWordExport_ExportBranchComment},
                               {"floating-comments", kWordExport_ExportBranchFloatingComment},
                               {"floating-pictures", kWordExport_ExportBranchFloatingPicture},
                               {"connections", kWordExport_ExportBranchConnections},
                               {"attached-pictures", kWordExport_ExportAttachedPictureType},
                               {"object-names", kWordExport_DisplayNameOfObjects},
                               {"bibliography", kWordExport_ExportBibliography},
                               {"bibliography-style", kWordExport_ExportBibliographyTheme},
                               {"title-page", kWordExport_ExportTitlePage},
                               {"icons", kWordExport_ExportIcons},
                               {"dates", kWordExport_ExportDates},
                               {"completion", kWordExport_ExportCompletion},
                               {"priority", kWordExport_ExportPriority},
                               {"resources", kWordExport_ExportResources}};
    static const Names powerPoint = {{"template", kPowerPointExport_TemplateFile},
                                     {"custom-template", kPowerPointExport_CustomTemplateFile},
                                     {"use-custom-template", kPowerPointExport_UseCustomTemplate},
                                     {"map", kPowerPointExport_ExportMapView},
                                     {"empty-slides", kPowerPointExport_InsertEmptySlides},
                                     {"notes", kPowerPointExport_ExportTextNotes},
                                     {"floating-pictures", kPowerPointExportOption_ExportFloatingPictures},
                                     {"floating-comments", kPowerPointExportOption_ExportFloatingComments},
                                     {"comments", kPowerPointExportOption_ExportComments},
                                     {"connections", kPowerPointExportOption_ExportBranchConnectionsAsHyperlink},
                                     {"pictures", kPowerPointExport_ExportBranchPictures},
                                     {"numbering", kPowerPointExport_ExportNumbering}};
    static const Names rtf = {{"depth", kRTFExport_NumberingUntil},
                              {"map", kRTFExport_ExportMapView},
                              {"notes", kRTFExport_ExportTextNotes},
                              {"pictures", kRTFExport_ExportBranchPictures},
                              {"connections", kRTFExport_ExportBranchConnections},
                              {"floating-pictures", kRTFExport_ExportFloatingPictures},
                              {"floating-comments", kRTFExport_ExportFloatingComments},
                              {"comments", kRTFExport_ExportComments},
                              {"text-files", kRTFExport_IncludeTextFiles},
                              {"flash-files", kRTFExport_IncludeFlashFiles},
                              {"video-files", kRTFExport_IncludeVideoFiles},
                              {"sound-files", kRTFExport_IncludeSoundFiles},
                              {"hyperlinks", kRTFExport_IncludeHyperlinks},
                              {"attached-pictures", kRTFExport_PictureExportMethod},
                              {"format", RTFExportOutputFormatKey}};
    static const Names picture = {{"connections", kPictureExport_IncludeBranchConnections},
                                  {"floating-pictures", kPictureExport_IncludeFloatingPictures},
                                  {"floating-comments", kPictureExport_IncludeFloatingComments},
                                  {"object-indicators", kPictureExport_IncludeObjectIndicator},
                                  {"comment-indicators", kPictureExport_IncludeCommentIndicator},
                                  {"format", kPictureExport_PictureFormat},
                                  {"quality", kPictureExport_PictureQuality},
                                  {"root", kPictureExport_RootBranch}};
    // These keys are plain strings, not shared constants, so the compiler cannot notice a changed
    // letter: the setting would then be stored under another key.
    static const Names html = {{"notes", "HTMLExportOption_IncludeTextNotes"},
                               {"branch-pictures", "HTMLExportOption_IncludeBranchPictures"},
                               {"floating-pictures", "HTMLExportOption_IncludeFloatingPictures"},
                               {"floating-comments", "HTMLExportOption_IncludeFloatingComments"},
                               {"comments", "HTMLExportOption_IncludeComments"},
                               {"connections", "HTMLExportOption_IncludeBranchConnetcions"},
                               {"pictures", "HTMLExportOption_IncludePictures"},
                               {"videos", "HTMLExportOption_IncludeVideos"},
                               {"sounds", "HTMLExportOption_IncludeSounds"},
                               {"flash-files", "HTMLExportOption_IncludeFlashFiles"},
                               {"buttons", "HTMLExportOption_IncludeButtons"},
                               {"hyperlinks", "HTMLExportOption_IncludeHyperlinks"},
                               {"text-documents", "HTMLExportOption_IncludeTextDocuments"}};
    // Types without options share this empty table, which gives the empty list behind "(it has
    // none)" in the error.
    static const Names none;
    switch (type) {
    case QXExportTypes::Word:
        return word;
    case QXExportTypes::PowerPoint:
        return powerPoint;
    case QXExportTypes::RTF:
        return rtf;
    case QXExportTypes::Picture:
        return picture;
    case QXExportTypes::HTML:
        return html;
    default:
        return none;
    }
}

// The prefix lets a full key be given in place of a short name. It is null for a type without
// options, so it must be tested before use: comparing a string with a null prefix is undefined.
const char* keyPrefix(int32_t type) {
    switch (type) {
    case QXExportTypes::Word:
        return "WordExport_";
    case QXExportTypes::PowerPoint:
        // There is no underscore here, so a key that goes on with other letters, such as one
        // beginning PowerPointExportOption_, is taken as well.
        return "PowerPointExport";
    case QXExportTypes::RTF:
        return "RTFExport_";
    case QXExportTypes::Picture:
        return "PictureExport_";
    case QXExportTypes::HTML:
        return "HTMLExportOption_";
    default:
        return nullptr;
    }
}

// Tries the narrowest reading first: flag words, whole number, real number, then the text itself.
// So "on" is true, "3" an integer, "2.5" a real and "3cm" a text, while "1" stays an integer and
// "Yes", with its capital, a text.
platform::PropertyValue parsedValue(const std::string& text) {
    if (text == "yes" || text == "true" || text == "on")
        return true;
    if (text == "no" || text == "false" || text == "off")
        return false;
    char* end = nullptr;
    const long long integer = std::strtoll(text.c_str(), &end, 10);
    // The number must take up the whole text, or "2.5" would be cut to 2. An empty text also
    // leaves end at the terminator, so without its own check "notes=" would become 0.
    if (!text.empty() && end && !*end)
        return int64_t(integer);
    const double real = std::strtod(text.c_str(), &end);
    if (!text.empty() && end && !*end)
        return real;
    return text;
}

} // namespace

std::string exportOptionNames(int32_t type) {
    std::string names;
    for (const auto& [name, key] : namesForType(type))
        names += (names.empty() ? "" : ", ") + std::string(name);
    return names;
}

// Settings are applied in the order given, so of two for the same key the later wins. On failure
// the options already hold the settings before the bad one, so the caller should not go on with
// them.
bool applyExportOptionSettings(int32_t type, const std::vector<std::string>& settings, ExportOptions& options,
                               platform::Error* error) {
    for (const std::string& setting : settings) {
        const size_t equals = setting.find('=');
        // An empty key is refused but an empty value is not. Only the first equals sign splits, so
        // "template=/a=b.docx" gives the name "template" and the value "/a=b.docx".
        if (equals == std::string::npos || equals == 0) {
            if (error)
                *error = errorWithFailureReason("--option needs KEY=VALUE, not '" + setting + "'");
            return false;
        }
        const std::string name = setting.substr(0, equals);
        // Passed over only for the site export; with another type the same setting goes on to the
        // lookup and is refused as unknown.
        if (type == QXExportTypes::HTML && name.starts_with(TemplateOptionPrefix))
            continue;
        std::string key;
        for (const auto& [shortName, fullKey] : namesForType(type))
            if (name == shortName)
                key = fullKey;
        const char* prefix = keyPrefix(type);
        // A full key is recognised by its prefix alone, so keys without a short name can be set
        // too. A short name found above takes precedence.
        if (key.empty() && prefix && name.starts_with(prefix))
            key = name;
        if (key.empty()) {
            if (error) {
                const std::string known = exportOptionNames(type);
                *error =
                    errorWithFailureReason("'" + name + "' is no option of the " + QXExportTypes::title(type) +
                                           " export" + (known.empty() ? " (it has none)" : " (use " + known + ")"));
            }
            return false;
        }
        options[key] = parsedValue(setting.substr(equals + 1));
        // The site's switches are 0 or 1 like the document's own.
        if (type == QXExportTypes::HTML && options[key].isBool())
            options[key] = int64_t(options[key].boolValue());
        // Naming a custom template also switches its use on. Order matters:
        // "use-custom-template=no" holds only when it comes after the "custom-template" setting.
        if (key == kWordExport_CustomTemplateFile)
            options[kWordExport_UseCustomTemplate] = true;
        if (key == kPowerPointExport_CustomTemplateFile)
            options[kPowerPointExport_UseCustomTemplate] = true;
    }
    return true;
}

// Adds to what the set already holds, replacing equal keys. Settings without the prefix or an
// equals sign are skipped in silence, since applyExportOptionSettings handles the former and
// refuses the latter.
bool templateOptionSettings(const std::vector<std::string>& settings, platform::PropertyValue::Dictionary& customization,
                            platform::Error* error) {
    for (const std::string& setting : settings) {
        const size_t equals = setting.find('=');
        if (!setting.starts_with(TemplateOptionPrefix) || equals == std::string::npos)
            continue;
        // For "html.TopBarBackgroundColor=#112233" the equals sign is at 26 and the prefix is 5
        // long, so 21 characters are taken from position 5.
        std::string key = setting.substr(std::string_view(TemplateOptionPrefix).size(),
                                         equals - std::string_view(TemplateOptionPrefix).size());
        if (!key.starts_with("HTMLTemplateOption_"))
            key = "HTMLTemplateOption_" + key;
        const std::string text = setting.substr(equals + 1);
        auto value = QXHTMLTemplateOptions::valueFromText(key, text);
        if (!value) {
            // No value means either an unknown key or a text that does not read as the key's type;
            // looking the key up in the list tells the two apart for the message.
            const auto keys = QXHTMLTemplateOptions::keys();
            const bool known = std::find(keys.begin(), keys.end(), key) != keys.end();
            if (error)
                *error = errorWithFailureReason(
                    "'" + setting.substr(0, equals) +
                    (known ? "' cannot be set to '" + text + "' (flags yes or no, colours #rrggbb, fonts \"NAME SIZE\")"
                           : "' is no option of the site template (html. and a name such as TopBarBackgroundColor)"));
            return false;
        }
        // Kept in the form of the document's customisation set.
        if (auto* color = std::get_if<platform::Color>(&*value))
            customization[key] = "NSColor::" + NSStringFromColor(*color);
        else
            customization[key] = std::get<platform::PropertyValue>(*value);
    }
    return true;
}
