#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class QXDocumentNode;

// The export types of the export sheet and the command line, with the rules that say which a document allows
// and which file extension each writes.
class QXExportTypes {
public:
    enum Type : int32_t {
        None = -1,
        Word = 0,
        PowerPoint = 1,
        Pages = 2,
        Keynote = 3,
        RTF = 4,
        Picture = 5,
        HTML = 6,
        ProjectXML = 7,
        IntermediateXML = 8,
        OPML = 9,
    };
    static constexpr int32_t Count = 10;
    // Types 0, 1, 4, 5, 6, 8 and 9; 7 is allowed in project documents (time scale 6) only.
    static constexpr uint32_t AllowedMask = 0x373;
    // The types the sheet has buttons for, in their order.
    static const std::vector<int32_t>& sheetTypes();

    static bool isAllowedExportType(int64_t type, int32_t timeScaleType);
    // The localised title ("Microsoft Word", ...); empty for a type outside 0..9.
    static std::string title(int64_t type);
    // The extension of the type for the document's option sets: "docm" for a macro-enabled Word template, the
    // RTF output format's "rtfd" or "rtf", the picture format's "tiff", "jpg", "png" or "pdf"; empty above 9.
    static std::string fileExtensionForExportType(int64_t type, QXDocumentNode& document);
    // The type to open with: the stored last type clamped to 0..9, else 0; a type the document does not allow
    // moves on to the next allowed one up to 9, and to 0 when none is.
    static int32_t initialExportType(std::optional<int64_t> lastView, int32_t timeScaleType);
    // The type for a command-line name ("word", "powerpoint", "rtf", "picture", "html", "project", "xml",
    // "opml") or, without a name, for the path's extension; none when neither says.
    static std::optional<int32_t> typeForName(const std::string& name, const std::string& path);
    // The picture format (0 TIFF, 1 JPEG, 2 PNG, 3 PDF) of an extension; none for others.
    static std::optional<int32_t> pictureFormatForExtension(const std::string& extension);
    // The extension in lower case without its dot; empty when the file name has none.
    static std::string lowercaseExtension(const std::string& path);
};
