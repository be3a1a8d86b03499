#pragma once

#include "platform/text/DocumentAttributes.h"

#include "importexport/ExportOptions.h"
#include "platform/foundation/Data.h"
#include "platform/foundation/Error.h"
#include "platform/graphics/Image.h"
#include "platform/text/MutableAttributedString.h"
#include "platform/text/ParagraphStyle.h"

#include <array>
#include <map>
#include <optional>
#include <string>

class QXBranchNode;
class QXDocumentNode;

// The RTF export: one root branch and everything below it as styled text (a centred title, optionally the
// map's picture, then a heading per branch with its section number, picture, notes, attachments as links,
// linked floating objects, comment and "See section" lines for its connections), written as plain RTF with
// embedded pictures or as an RTFD package.
class QXRTFExport {
public:
    // Ten counters, one per branch level 0..9.
    using Numbering = std::array<uint32_t, 10>;
    // A branch's unique id to its section number text (empty while it is only referred to).
    using Sections = std::map<std::string, std::string>;

    // The document's RTF set ("export.rtf"), filled from the bundle's defaults when empty.
    static ExportOptions& exportOptionsForDocument(QXDocumentNode& document);
    // The finished text. The map picture (any decodable image data) follows the title when the options ask for
    // it; local resources of attachments are written into the resources folder (none: they stay "local:").
    static platform::MutableAttributedString attributedStringForBranch(QXBranchNode& branchToExport,
                                                                       const ExportOptions& options,
                                                                       const std::string& externalResourcesPath,
                                                                       const platform::Data& mapPicture = {});
    // Writes the text: RTF with embedded pictures for an output format other than 0, an RTFD package folder
    // for 0. False with the error when nothing could be written.
    static bool writeToPath(const platform::AttributedString& text, int32_t outputFormat, const std::string& path,
                            platform::Error* error = nullptr);

    // ---- Pieces of the text ----
    static platform::AttributedString endParagraphString();
    static void addTextParagraph(platform::MutableAttributedString& text, const std::string& paragraph,
                                 const std::string& fontName, double fontSize, platform::TextAlignment alignment);
    static void addBranchNode(platform::MutableAttributedString& text, QXBranchNode& branch,
                              const ExportOptions& options, Numbering& numbering, Sections* sections,
                              const std::string& externalResourcesFolder);
    // The picture as a PNG attachment "image<n>.png"; n grows for every picture of the process.
    // A picture wider or taller than the page's printable area is shown scaled down to fit it.
    static void addImage(platform::MutableAttributedString& text, const platform::Image& image);
    // The page the RTF files are written for: US Letter with the margins RTF readers assume.
    static platform::DocumentAttributes pageAttributes();
    // RTFD data as an attachment "textNote<n>.rtfd".
    static void addRTFD(platform::MutableAttributedString& text, const platform::Data& rtfd);
};
