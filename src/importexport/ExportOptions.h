/*
 * Gives string-keyed export settings a typed surface for Word, PowerPoint, RTF and picture export.
 * A constructor function builds a dictionary from defaults or from explicit arguments, and the
 * inline accessors read single values back by pairing one key constant with one of four shared
 * typed readers. The accessors keep nothing themselves, so a read reflects the dictionary passed
 * to it at that moment. Office template records reuse the same dictionary type and readers and are
 * found by file name in separate Word and PowerPoint lists. The last functions hand out the sets
 * stored in a document, by reference, so that edits reach the document.
 */
#pragma once

#include "platform/foundation/PropertyValue.h"

#include <cstdint>
#include <limits>
#include <string>

// A forward declaration is enough because the functions at the end take the node by reference;
// code that calls them with a real node needs the full type from its own header.
class QXDocumentNode;

// Export option sets: flat dictionaries of string keys and property-list values that the document keeps by
// name ("export.word", "export.powerpoint", "export.rtf", "export.picture") and the export sheet edits. Each
// key has a constant named after it with a leading k; accessors read one value with its type, a missing key
// giving NO, 0, 0.0 or the empty text.
using ExportOptions = platform::PropertyValue::Dictionary;

// Unique id of the root branch to export (the export sheet's sets and the document's "export" set).
inline constexpr const char kExport_RootBranch[] = "selectedRootBranch";
// The RTF output format: 0 an RTFD package, 1 plain RTF.
inline constexpr const char RTFExportOutputFormatKey[] = "RTFExport_OutputFormat";
// The type of the last export and the last export branch, in the document's "export" set.
inline constexpr const char ExportLastViewKey[] = "lastView";

// The string is what a set is stored under, while the constant's name is only for code. Changing a
// string therefore makes values saved under the old one invisible: the accessor finds no such key
// and returns its missing-key value, with no error. Constants can be renamed freely as long as
// their strings stay the same.
inline constexpr const char kWordExport_TemplateFile[] = "WordExport_TemplateFile";
inline constexpr const char kWordExport_CustomTemplateFile[] = "WordExport_CustomTemplateFile";
inline constexpr const char kWordExport_UseCustomTemplate[] = "WordExport_UseCustomTemplate";
inline constexpr const char kWordExport_ExportTableOfContents[] = "WordExport_ExportTableOfContents";
// Holds a level number, not a flag, although it sits among yes/no keys; it is read with
// exportOptionInt.
inline constexpr const char kWordExport_NumberingUntil[] = "WordExport_NumberingUntil";
inline constexpr const char kWordExport_ExportMapView[] = "WordExport_ExportMapView";
inline constexpr const char kWordExport_ExportTextNotes[] = "WordExport_ExportTextNotes";
inline constexpr const char kWordExport_ExportBranchPictures[] = "WordExport_ExportBranchPictures";
// This key and the two floating ones end in the singular, while their accessors end in the plural
// (wordExportOption_ExportBranchComments and so on). Code that builds or searches for key strings
// has to use the singular form.
inline constexpr const char kWordExport_ExportBranchComment[] = "WordExport_ExportBranchComment";
inline constexpr const char kWordExport_ExportBranchFloatingComment[] = "WordExport_ExportBranchFloatingComment";
inline constexpr const char kWordExport_ExportBranchFloatingPicture[] = "WordExport_ExportBranchFloatingPicture";
inline constexpr const char kWordExport_ExportBranchConnections[] = "WordExport_ExportBranchConnections";
inline constexpr const char kWordExport_ExportAttachedTextDocumentAsHyperlink[] =
    "WordExport_ExportAttachedTextDocumentAsHyperlink";
inline constexpr const char kWordExport_ExportAttachedButtonAsHyperlink[] =
    "WordExport_ExportAttachedButtonAsHyperlink";
inline constexpr const char kWordExport_ExportAttachedHyperlink[] = "WordExport_ExportAttachedHyperlink";
inline constexpr const char kWordExport_ExportAttachedFlashAsHyperlink[] = "WordExport_ExportAttachedFlashAsHyperlink";
inline constexpr const char kWordExport_ExportAttachedVideoAsHyperlink[] = "WordExport_ExportAttachedVideoAsHyperlink";
inline constexpr const char kWordExport_ExportAttachedSoundAsHyperlink[] = "WordExport_ExportAttachedSoundAsHyperlink";
// An integer choice, unlike the neighbouring hyperlink keys, which are flags. Writing a plain yes
// or no here would limit the reader to two of the possible choices.
inline constexpr const char kWordExport_ExportAttachedPictureType[] = "WordExport_ExportAttachedPictureType";
inline constexpr const char kWordExport_DisplayNameOfObjects[] = "WordExport_DisplayNameOfObjects";
inline constexpr const char kWordExport_ExportBibliography[] = "WordExport_ExportBibliography";
// An integer selecting the bibliography style; whether a bibliography is wanted at all is the
// separate flag kWordExport_ExportBibliography, so both values have to be considered together.
inline constexpr const char kWordExport_ExportBibliographyTheme[] = "WordExport_ExportBibliographyTheme";
inline constexpr const char kWordExport_ExportTitlePage[] = "WordExport_ExportTitlePage";
// This key and the four after it (dates, completion, priority, resources) have no named accessor
// below, so a reader passes the constant to exportOptionBool directly. They correspond to the last
// five arguments of wordExportOptionsWithTemplate.
inline constexpr const char kWordExport_ExportIcons[] = "WordExport_ExportIcons";
inline constexpr const char kWordExport_ExportDates[] = "WordExport_ExportDates";
inline constexpr const char kWordExport_ExportCompletion[] = "WordExport_ExportCompletion";
inline constexpr const char kWordExport_ExportPriority[] = "WordExport_ExportPriority";
inline constexpr const char kWordExport_ExportResources[] = "WordExport_ExportResources";
inline constexpr const char kPowerPointExport_TemplateFile[] = "PowerPointExport_TemplateFile";
inline constexpr const char kPowerPointExport_CustomTemplateFile[] = "PowerPointExport_CustomTemplateFile";
inline constexpr const char kPowerPointExport_UseCustomTemplate[] = "PowerPointExport_UseCustomTemplate";
inline constexpr const char kPowerPointExport_ExportMapView[] = "PowerPointExport_ExportMapView";
inline constexpr const char kPowerPointExport_InsertEmptySlides[] = "PowerPointExport_InsertEmptySlides";
inline constexpr const char kPowerPointExport_ExportTextNotes[] = "PowerPointExport_ExportTextNotes";
// PowerPoint keys come with two prefixes, PowerPointExport_ and PowerPointExportOption_, and the
// constants repeat whichever one the stored string has. The prefix can't be derived from the
// accessor, because the accessors all start with powerPointExportOption_. Copy the constant rather
// than composing the string by hand.
inline constexpr const char kPowerPointExportOption_ExportFloatingPictures[] =
    "PowerPointExportOption_ExportFloatingPictures";
inline constexpr const char kPowerPointExportOption_ExportFloatingComments[] =
    "PowerPointExportOption_ExportFloatingComments";
inline constexpr const char kPowerPointExportOption_ExportComments[] = "PowerPointExportOption_ExportComments";
inline constexpr const char kPowerPointExportOption_ExportBranchConnectionsAsHyperlink[] =
    "PowerPointExportOption_ExportBranchConnectionsAsHyperlink";
// Read as an integer, although the Word and RTF keys with the same ending are flags. Code shared
// between the formats can't treat the three alike.
inline constexpr const char kPowerPointExport_ExportBranchPictures[] = "PowerPointExport_ExportBranchPictures";
inline constexpr const char kPowerPointExport_ExportNumbering[] = "PowerPointExport_ExportNumbering";
inline constexpr const char kPowerPointExportOption_IncludeTextFiles[] = "PowerPointExportOption_IncludeTextFiles";
inline constexpr const char kPowerPointExportOption_IncludeFlashFiles[] = "PowerPointExportOption_IncludeFlashFiles";
inline constexpr const char kPowerPointExportOption_IncludeSoundFiles[] = "PowerPointExportOption_IncludeSoundFiles";
inline constexpr const char kPowerPointExportOption_IncludeHyperlinks[] = "PowerPointExportOption_IncludeHyperlinks";
// The picture and video methods are integer choices, while the Include keys above them are flags.
// Neither these two nor those Include keys are arguments of powerPointExportOptionsWithTemplate,
// so a caller that wants particular values sets them in the dictionary by key.
inline constexpr const char kPowerPointExportOption_PictureExportMethod[] =
    "PowerPointExportOption_PictureExportMethod";
inline constexpr const char kPowerPointExportOption_VideoExportMethod[] = "PowerPointExportOption_VideoExportMethod";
inline constexpr const char kPowerPointExport_OutputResourcePath[] = "PowerPointExport_OutputResourcePath";
// The RTF set has its own numbering level, separate from the Word one, so changing the level in
// one set leaves the other format's numbering as it was.
inline constexpr const char kRTFExport_NumberingUntil[] = "RTFExport_NumberingUntil";
inline constexpr const char kRTFExport_ExportMapView[] = "RTFExport_ExportMapView";
inline constexpr const char kRTFExport_ExportTextNotes[] = "RTFExport_ExportTextNotes";
inline constexpr const char kRTFExport_ExportBranchPictures[] = "RTFExport_ExportBranchPictures";
inline constexpr const char kRTFExport_ExportBranchConnections[] = "RTFExport_ExportBranchConnections";
inline constexpr const char kRTFExport_ExportFloatingPictures[] = "RTFExport_ExportFloatingPictures";
inline constexpr const char kRTFExport_ExportFloatingComments[] = "RTFExport_ExportFloatingComments";
inline constexpr const char kRTFExport_ExportComments[] = "RTFExport_ExportComments";
inline constexpr const char kRTFExport_IncludeTextFiles[] = "RTFExport_IncludeTextFiles";
inline constexpr const char kRTFExport_IncludeFlashFiles[] = "RTFExport_IncludeFlashFiles";
inline constexpr const char kRTFExport_IncludeVideoFiles[] = "RTFExport_IncludeVideoFiles";
inline constexpr const char kRTFExport_IncludeSoundFiles[] = "RTFExport_IncludeSoundFiles";
inline constexpr const char kRTFExport_IncludeButtons[] = "RTFExport_IncludeButtons";
inline constexpr const char kRTFExport_IncludeHyperlinks[] = "RTFExport_IncludeHyperlinks";
// An integer choice that says how pictures are written; kRTFExport_ExportBranchPictures is a
// separate flag, so reading one says nothing about the other.
inline constexpr const char kRTFExport_PictureExportMethod[] = "RTFExport_PictureExportMethod";
inline constexpr const char kPictureExport_IncludeBranchConnections[] = "PictureExport_IncludeBranchConnections";
inline constexpr const char kPictureExport_IncludeFloatingPictures[] = "PictureExport_IncludeFloatingPictures";
inline constexpr const char kPictureExport_IncludeFloatingComments[] = "PictureExport_IncludeFloatingComments";
inline constexpr const char kPictureExport_IncludeObjectIndicator[] = "PictureExport_IncludeObjectIndicator";
inline constexpr const char kPictureExport_IncludeCommentIndicator[] = "PictureExport_IncludeCommentIndicator";
inline constexpr const char kPictureExport_PictureFormat[] = "PictureExport_PictureFormat";
// The one key in this list that is read as a float. An integer reader could not carry a fractional
// quality such as 0.75.
inline constexpr const char kPictureExport_PictureQuality[] = "PictureExport_PictureQuality";
// Distinct from kExport_RootBranch: the strings "PictureExport_RootBranch" and
// "selectedRootBranch" name two entries, so writing one leaves the other unchanged.
inline constexpr const char kPictureExport_RootBranch[] = "PictureExport_RootBranch";

// Typed reads of one key. Numbers stored as text (as hand-written sets may hold) are read as numbers.
bool exportOptionBool(const ExportOptions& options, const std::string& key);
// A missing key and a stored 0 give the same result, so a caller that has to tell them apart must
// look the key up in the dictionary itself. A set holding the text "3" reads as 3, the same as one
// holding the number.
int32_t exportOptionInt(const ExportOptions& options, const std::string& key);
float exportOptionFloat(const ExportOptions& options, const std::string& key);
// Returns the text by value, so the result stays usable after the dictionary is changed or
// destroyed.
std::string exportOptionString(const ExportOptions& options, const std::string& key);

// The accessors from here on follow one pattern: the constant is converted to a std::string for
// the call, and the chosen reader fixes the result type. Adding an option takes a constant, an
// accessor with the matching reader, and a value in whatever builds the set; without that value
// the accessor quietly reports the missing-key result.
inline std::string wordExportOption_TemplateFile(const ExportOptions& o) {
    return exportOptionString(o, kWordExport_TemplateFile);
}
inline std::string wordExportOption_CustomTemplateFile(const ExportOptions& o) {
    return exportOptionString(o, kWordExport_CustomTemplateFile);
}
// Only reports the flag. The two template accessors above don't consult it, so the caller must
// test it and then pick between wordExportOption_CustomTemplateFile and
// wordExportOption_TemplateFile.
inline bool wordExportOption_UseCustomTemplate(const ExportOptions& o) {
    return exportOptionBool(o, kWordExport_UseCustomTemplate);
}
inline bool wordExportOption_ExportTableOfContents(const ExportOptions& o) {
    return exportOptionBool(o, kWordExport_ExportTableOfContents);
}
// Signed here, although wordExportOptionsWithTemplate takes the level as an unsigned number;
// levels must fit in int32_t to come back unchanged. A set without the key gives 0, not the
// default level 3, because defaults exist only in sets built with them.
inline int32_t wordExportOption_numberingUntilLevel(const ExportOptions& o) {
    return exportOptionInt(o, kWordExport_NumberingUntil);
}
inline bool wordExportOption_ExportMapView(const ExportOptions& o) {
    return exportOptionBool(o, kWordExport_ExportMapView);
}
inline bool wordExportOption_ExportTextNotes(const ExportOptions& o) {
    return exportOptionBool(o, kWordExport_ExportTextNotes);
}
inline bool wordExportOption_ExportBranchPictures(const ExportOptions& o) {
    return exportOptionBool(o, kWordExport_ExportBranchPictures);
}
// Branch comments and floating comments are independent flags under separate keys, so switching
// off one kind leaves the other as it was. The same holds for branch pictures and floating
// pictures.
inline bool wordExportOption_ExportBranchComments(const ExportOptions& o) {
    return exportOptionBool(o, kWordExport_ExportBranchComment);
}
inline bool wordExportOption_ExportBranchFloatingComments(const ExportOptions& o) {
    return exportOptionBool(o, kWordExport_ExportBranchFloatingComment);
}
inline bool wordExportOption_ExportBranchFloatingPictures(const ExportOptions& o) {
    return exportOptionBool(o, kWordExport_ExportBranchFloatingPicture);
}
inline bool wordExportOption_ExportBranchConnections(const ExportOptions& o) {
    return exportOptionBool(o, kWordExport_ExportBranchConnections);
}
inline bool wordExportOption_ExportAttachedTextDocumentAsHyperlink(const ExportOptions& o) {
    return exportOptionBool(o, kWordExport_ExportAttachedTextDocumentAsHyperlink);
}
inline bool wordExportOption_ExportAttachedButtonAsHyperlink(const ExportOptions& o) {
    return exportOptionBool(o, kWordExport_ExportAttachedButtonAsHyperlink);
}
inline bool wordExportOption_ExportAttachedHyperlink(const ExportOptions& o) {
    return exportOptionBool(o, kWordExport_ExportAttachedHyperlink);
}
inline bool wordExportOption_ExportAttachedFlashAsHyperlink(const ExportOptions& o) {
    return exportOptionBool(o, kWordExport_ExportAttachedFlashAsHyperlink);
}
inline bool wordExportOption_ExportAttachedVideoAsHyperlink(const ExportOptions& o) {
    return exportOptionBool(o, kWordExport_ExportAttachedVideoAsHyperlink);
}
inline bool wordExportOption_ExportAttachedSoundAsHyperlink(const ExportOptions& o) {
    return exportOptionBool(o, kWordExport_ExportAttachedSoundAsHyperlink);
}
// Returns the stored number without checking it against the known choices, so a switch over the
// result needs a branch for values it doesn't recognise.
inline int32_t wordExportOption_ExportAttachedPictureType(const ExportOptions& o) {
    return exportOptionInt(o, kWordExport_ExportAttachedPictureType);
}
inline bool wordExportOption_DisplayNameOfObjects(const ExportOptions& o) {
    return exportOptionBool(o, kWordExport_DisplayNameOfObjects);
}
inline bool wordExportOption_Bibliography(const ExportOptions& o) {
    return exportOptionBool(o, kWordExport_ExportBibliography);
}
inline int32_t wordExportOption_BibliographyTheme(const ExportOptions& o) {
    return exportOptionInt(o, kWordExport_ExportBibliographyTheme);
}
// The accessor's name differs from its key: it reads kWordExport_ExportTitlePage, which the
// exportTitlePage argument of wordExportOptionsWithTemplate corresponds to. Search for the
// constant to find the users of this option.
inline bool wordExportOption_TitleOfPage(const ExportOptions& o) {
    return exportOptionBool(o, kWordExport_ExportTitlePage);
}
inline std::string powerPointExportOption_TemplateFile(const ExportOptions& o) {
    return exportOptionString(o, kPowerPointExport_TemplateFile);
}
inline std::string powerPointExportOption_CustomTemplateFile(const ExportOptions& o) {
    return exportOptionString(o, kPowerPointExport_CustomTemplateFile);
}
// As with Word, the flag isn't applied by the two file accessors above; the caller has to combine
// the three values.
inline bool powerPointExportOption_UseCustomTemplate(const ExportOptions& o) {
    return exportOptionBool(o, kPowerPointExport_UseCustomTemplate);
}
inline bool powerPointExportOption_ExportMapView(const ExportOptions& o) {
    return exportOptionBool(o, kPowerPointExport_ExportMapView);
}
inline bool powerPointExportOption_InsertEmptySlides(const ExportOptions& o) {
    return exportOptionBool(o, kPowerPointExport_InsertEmptySlides);
}
inline bool powerPointExportOption_ExportTextNotes(const ExportOptions& o) {
    return exportOptionBool(o, kPowerPointExport_ExportTextNotes);
}
inline bool powerPointExportOption_ExportFloatingPictures(const ExportOptions& o) {
    return exportOptionBool(o, kPowerPointExportOption_ExportFloatingPictures);
}
inline bool powerPointExportOption_ExportFloatingComments(const ExportOptions& o) {
    return exportOptionBool(o, kPowerPointExportOption_ExportFloatingComments);
}
inline bool powerPointExportOption_ExportComments(const ExportOptions& o) {
    return exportOptionBool(o, kPowerPointExportOption_ExportComments);
}
inline bool powerPointExportOption_ExportBranchConnectionsAsHyperlink(const ExportOptions& o) {
    return exportOptionBool(o, kPowerPointExportOption_ExportBranchConnectionsAsHyperlink);
}
// An integer where wordExportOption_ExportBranchPictures and rtfExportOption_ExportBranchPictures
// return bool. A stored 2 comes back as 2 here, while a bool reader could only say true or false
// and would lose which choice was made.
inline int32_t powerPointExportOption_ExportBranchPictures(const ExportOptions& o) {
    return exportOptionInt(o, kPowerPointExport_ExportBranchPictures);
}
inline bool powerPointExportOption_ExportNumbering(const ExportOptions& o) {
    return exportOptionBool(o, kPowerPointExport_ExportNumbering);
}
inline bool powerPointExportOption_IncludeTextFiles(const ExportOptions& o) {
    return exportOptionBool(o, kPowerPointExportOption_IncludeTextFiles);
}
inline bool powerPointExportOption_IncludeFlashFiles(const ExportOptions& o) {
    return exportOptionBool(o, kPowerPointExportOption_IncludeFlashFiles);
}
inline bool powerPointExportOption_IncludeSoundFiles(const ExportOptions& o) {
    return exportOptionBool(o, kPowerPointExportOption_IncludeSoundFiles);
}
inline bool powerPointExportOption_IncludeHyperlinks(const ExportOptions& o) {
    return exportOptionBool(o, kPowerPointExportOption_IncludeHyperlinks);
}
// The two methods are returned as raw integers with no range check, so the export code has to
// handle numbers outside its own choices. For a set without the key the result is 0, which
// therefore acts as the default method.
inline int32_t powerPointExportOption_PictureExportMethod(const ExportOptions& o) {
    return exportOptionInt(o, kPowerPointExportOption_PictureExportMethod);
}
inline int32_t powerPointExportOption_VideoExportMethod(const ExportOptions& o) {
    return exportOptionInt(o, kPowerPointExportOption_VideoExportMethod);
}
// Returns a signed level, while rtfExportOptionsWithExportMapView accepts an unsigned one. As with
// the Word accessor, an absent key reads as 0.
inline int32_t rtfExportOption_NumberingUntil(const ExportOptions& o) {
    return exportOptionInt(o, kRTFExport_NumberingUntil);
}
inline bool rtfExportOption_ExportMapView(const ExportOptions& o) {
    return exportOptionBool(o, kRTFExport_ExportMapView);
}
inline bool rtfExportOption_ExportTextNotes(const ExportOptions& o) {
    return exportOptionBool(o, kRTFExport_ExportTextNotes);
}
inline bool rtfExportOption_ExportBranchPictures(const ExportOptions& o) {
    return exportOptionBool(o, kRTFExport_ExportBranchPictures);
}
inline bool rtfExportOption_ExportBranchConnections(const ExportOptions& o) {
    return exportOptionBool(o, kRTFExport_ExportBranchConnections);
}
inline bool rtfExportOption_ExportFloatingPictures(const ExportOptions& o) {
    return exportOptionBool(o, kRTFExport_ExportFloatingPictures);
}
inline bool rtfExportOption_ExportFloatingComments(const ExportOptions& o) {
    return exportOptionBool(o, kRTFExport_ExportFloatingComments);
}
inline bool rtfExportOption_ExportComments(const ExportOptions& o) {
    return exportOptionBool(o, kRTFExport_ExportComments);
}
// Each kind of attachment has its own flag and none implies another. A missing key reads as false,
// so a set written before a kind was added simply leaves that kind out.
inline bool rtfExportOption_IncludeTextFiles(const ExportOptions& o) {
    return exportOptionBool(o, kRTFExport_IncludeTextFiles);
}
inline bool rtfExportOption_IncludeFlashFiles(const ExportOptions& o) {
    return exportOptionBool(o, kRTFExport_IncludeFlashFiles);
}
inline bool rtfExportOption_IncludeVideoFiles(const ExportOptions& o) {
    return exportOptionBool(o, kRTFExport_IncludeVideoFiles);
}
inline bool rtfExportOption_IncludeSoundFiles(const ExportOptions& o) {
    return exportOptionBool(o, kRTFExport_IncludeSoundFiles);
}
inline bool rtfExportOption_IncludeButtons(const ExportOptions& o) {
    return exportOptionBool(o, kRTFExport_IncludeButtons);
}
inline bool rtfExportOption_IncludeHyperlinks(const ExportOptions& o) {
    return exportOptionBool(o, kRTFExport_IncludeHyperlinks);
}
// The integer says which way pictures are written and is returned even when the picture flags are
// off; the caller tests those flags first.
inline int32_t rtfExportOption_PictureExportMethod(const ExportOptions& o) {
    return exportOptionInt(o, kRTFExport_PictureExportMethod);
}
inline bool pictureExportOption_IncludeBranchConnections(const ExportOptions& o) {
    return exportOptionBool(o, kPictureExport_IncludeBranchConnections);
}
inline bool pictureExportOption_IncludeFloatingPictures(const ExportOptions& o) {
    return exportOptionBool(o, kPictureExport_IncludeFloatingPictures);
}
inline bool pictureExportOption_IncludeFloatingComments(const ExportOptions& o) {
    return exportOptionBool(o, kPictureExport_IncludeFloatingComments);
}
inline bool pictureExportOption_IncludeObjectIndicator(const ExportOptions& o) {
    return exportOptionBool(o, kPictureExport_IncludeObjectIndicator);
}
inline bool pictureExportOption_IncludeCommentIndicator(const ExportOptions& o) {
    return exportOptionBool(o, kPictureExport_IncludeCommentIndicator);
}
// Reads kPictureExport_PictureFormat and returns the bare number. An absent key gives 0, which
// can't be told from a stored format 0.
inline int32_t pictureExportOption_Format(const ExportOptions& o) {
    return exportOptionInt(o, kPictureExport_PictureFormat);
}
// The value is neither clamped nor scaled here, so the code that writes the picture receives just
// what the set holds, or 0.0 when the key is missing.
inline float pictureExportOption_Quality(const ExportOptions& o) {
    return exportOptionFloat(o, kPictureExport_PictureQuality);
}
inline std::string pictureExportOption_RootBranch(const ExportOptions& o) {
    return exportOptionString(o, kPictureExport_RootBranch);
}

// ---- Constructors ----
// The Word defaults: the first Word template, numbering to level 3, every object; attached pictures inside the
// document, the template's own bibliography style.
ExportOptions wordExportOptions();
// Arguments are matched by position alone, and most are bool, so two swapped flags still compile
// and silently set the wrong options. The integers exportAttachedPictureType and
// exportBibliographyTheme sit between flags, and a bool passed there converts to 0 or 1 without an
// error. When adding an argument, check every call against this order.
ExportOptions wordExportOptionsWithTemplate(
    const std::string& templateFile, const std::string& customTemplateFile, bool useCustomTemplate,
    bool exortTableOfContents, uint32_t numberingUntil, bool exportMapView, bool exportTextNotes,
    bool exportBranchPictures, bool exportBranchComments, bool exportBranchFloatingComments,
    bool exportBranchFloatingPictures, bool exportBranchConnections, bool exportAttachedTextDocumentAsHyperlink,
    bool exportAttachedButtonAsHyperlink, bool exportAttachedHyperlink, bool exportAttachedFlashAsHyperlink,
    bool exportAttachedVideoAsHyperlink, bool exportAttachedSoundAsHyperlink, int32_t exportAttachedPictureType,
    bool dysplayNamesOfObjects, bool exportBibliography, int32_t exportBibliographyTheme, bool exportTitlePage,
    bool exportIcons, bool exportDates, bool exportCompletion, bool exportPriority, bool exportResources);
ExportOptions powerPointExportOptions();
// Mixes flags with the integer exportBranchPictures, which stands second to last, just before
// exportNumbering. Exchanging those two still compiles, since bool and int32_t convert to each
// other, but a picture choice of 2 would turn into true and the flag into a choice of 0 or 1.
ExportOptions powerPointExportOptionsWithTemplate(const std::string& templateFile,
                                                  const std::string& customTemplateFile, bool useCustomTemplate,
                                                  bool exportMapView, bool insertEmptySlides, bool exportTextNotes,
                                                  bool exportFloatingPictures, bool exportFloatingComments,
                                                  bool exportComments, bool exportBranchConnectionsAsHyperlink,
                                                  int32_t exportBranchPictures, bool exportNumbering);
ExportOptions rtfExportOptions();
// Covers only the map view, numbering level, text notes and branch pictures. The other RTF options
// have no argument here, so a caller that needs particular values for them sets the keys in the
// returned dictionary. The level is the second argument, between two flags.
ExportOptions rtfExportOptionsWithExportMapView(bool exportMapView, uint32_t numberingUntil, bool exportTextNotes,
                                                bool exportBranchPictures);
ExportOptions pictureExportOptions();
// The flags come first, then the integer format, then the float quality. The order of the last two
// matters: swapped, a quality of 0.75 would be converted to format 0 and the format number would
// become the quality. The root branch may be left out, in which case empty text is passed.
ExportOptions
pictureExportOptionsWithIncludeBranchConnections(bool includeBranchConnections, bool includeFloatingPictures,
                                                 bool includeFloatingComments, bool includeObjectIndicator,
                                                 bool includeCommentIndicator, int32_t pictureFormat,
                                                 float pictureQuality, const std::string& rootBranch = {});

// ---- Templates ----
// A template record: "FileName" (unique in its list), "TemplateName", "PreviewImageFileName" and
// "ReadableTemplateName" (a key of the "export_templates" string table).
inline constexpr const char kExportTemplateItemFileNameKey[] = "FileName";
// Separate from "FileName": lookups compare the file name only, so this text can repeat between
// records without affecting which one is found.
inline constexpr const char kExportTemplateItemTemplateNameKey[] = "TemplateName";
inline constexpr const char kExportTemplateItemPreviewImageFileNameKey[] = "PreviewImageFileName";
// A lookup key for the string table and not text to display as it stands. No exportTemplate_
// accessor reads it, so callers pass the constant to exportOptionString.
inline constexpr const char kExportTemplateReadableNameKey[] = "ReadableTemplateName";
// A template record is an ordinary dictionary, which is why the ExportOptions type and
// exportOptionString serve here too. A record lacking the field gives empty text and no error.
inline std::string exportTemplate_FileName(const ExportOptions& t) {
    return exportOptionString(t, kExportTemplateItemFileNameKey);
}
inline std::string exportTemplate_TemplateName(const ExportOptions& t) {
    return exportOptionString(t, kExportTemplateItemTemplateNameKey);
}
inline std::string exportTemplate_PreviewImageFileName(const ExportOptions& t) {
    return exportOptionString(t, kExportTemplateItemPreviewImageFileNameKey);
}
// The lists under "QXWordExportTemplates" and "QXPowerPointExportTemplates" of the bundle's
// "OfficeExport.plist", read once per process.
const platform::PropertyValue::Array& wordExportTemplates();
// The Word and PowerPoint lists are separate arrays, so an index found in one means nothing in the
// other. Both are returned by const reference and shared by all callers; copy a record before
// altering it.
const platform::PropertyValue::Array& powerPointExportTemplates();
// The largest uint64_t marks a failed search because 0 is a valid index: in a list of three
// records the real results are 0, 1 and 2. Compare with this constant before using the result as
// an index, since the value lies beyond the end of any real list.
inline constexpr uint64_t ExportTemplateNotFound = std::numeric_limits<uint64_t>::max();
// The index of the first record with that file name; ExportTemplateNotFound when none has it.
uint64_t indexOfExportTemplateByFileName(const platform::PropertyValue::Array& templates, const std::string& name);

// ---- The document's sets ----
// The document's RTF set, filled in place from the bundle's "default.export.rtf" when empty.
ExportOptions& rtfExportOptionsOfDocument(QXDocumentNode& node);
// The document's Word and picture sets, filled in place with the built-in defaults when empty.
ExportOptions& wordExportOptionsOfDocument(QXDocumentNode& node);
// Like the two functions above, this returns a reference into the document, so writing through it
// changes the stored set; assigning the result to a plain ExportOptions variable makes a separate
// copy whose edits are lost. Filling happens only for an empty set. One that holds even a single
// key keeps its gaps, and the accessors then give the missing-key value for those options, not the
// built-in default. No call has to come first, because the filling takes place on access.
ExportOptions& pictureExportOptionsOfDocument(QXDocumentNode& node);
