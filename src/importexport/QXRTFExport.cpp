/*
 * Builds the styled text of a branch and its subtree and writes it as RTF or RTFD.
 * attributedStringForBranch puts the title and the map picture first, then lets addBranchNode walk
 * the tree depth first, appending to the same text. The counters and the section map travel by
 * reference through the whole walk, because a connection may point to a branch whose number is not
 * known yet; its id then stands in the text until the walk is over and is replaced afterwards.
 * writeToPath uses the same page measures that addImage has scaled the pictures to.
 */
#include "importexport/QXRTFExport.h"

#include "importexport/WordRTFConverter.h"
#include "model/QXBranchNode.h"
#include "model/QXCommentNode.h"
#include "model/QXConnectionNode.h"
#include "model/QXDocumentNode.h"
#include "model/QXPictureNode.h"
#include "model/QXReferenceNode.h"
#include "model/QXWarning.h"
#include "platform/foundation/Bundle.h"
#include "platform/graphics/Color.h"
#include "platform/text/TextAttributes.h"

#include <algorithm>
#include <atomic>
#include <filesystem>

namespace fs = std::filesystem;
using platform::MutableAttributedString;
using platform::TextAttributes;

namespace {

// Both counters are atomic and last as long as the process, so exports running at the same time
// still draw different names.
std::atomic<uint32_t> imageCounter{1};
std::atomic<uint32_t> textNoteCounter{1};

// Heading size of a level: 24 for the root, then 14, 12, 11 and 10 from level 4 on.
double headingSize(int64_t level) {
    switch (level) {
    case 0:
        return 24;
    case 1:
        return 14;
    case 2:
        return 12;
    case 3:
        return 11;
    default:
        return 10;
    }
}

// "Arial-BoldMT" and "Arial" by their family; a face that is not installed falls back when drawn.
platform::FontDescriptor fontNamed(const std::string& name, double size) {
    platform::FontDescriptor font;
    // Only names beginning with "Arial" are cut to the family; "Helvetica-Bold" stays whole as the
    // family name and also sets bold.
    font.family = name.starts_with("Arial") ? "Arial" : name;
    font.bold = name.find("Bold") != std::string::npos;
    font.size = size;
    return font;
}

TextAttributes fontAttributes(const std::string& name, double size) {
    TextAttributes attributes;
    attributes.font = fontNamed(name, size);
    return attributes;
}

void appendLine(MutableAttributedString& text, const platform::AttributedString& line) {
    text.appendAttributedString(line);
    text.appendAttributedString(QXRTFExport::endParagraphString());
}

void appendLine(MutableAttributedString& text, const std::string& line, const TextAttributes& attributes = {}) {
    appendLine(text, platform::AttributedString(line, attributes));
}

// A resource stored in the document is written into the folder under its own name; the path written, or none.
std::optional<std::string> exportLocalResource(QXReferenceNode& attachment, const std::string& target,
                                               const std::string& folder) {
    // Without a folder nothing is written, and the caller keeps the "local:" target.
    if (folder.empty())
        return std::nullopt;
    // The caller has already checked for "local:", whose 6 characters are cut off here. filename()
    // then drops directories, so "local:pics/a.png" is written as "a.png" directly in the folder.
    const std::string name = fs::path(target.substr(6)).filename().string();
    // A target ending in a slash leaves no file name, and the two dot names stand for directories,
    // so none of them can be written as a file.
    if (name.empty() || name == "." || name == "..")
        return std::nullopt;
    auto data = attachment.targetData();
    if (!data || data->empty())
        return std::nullopt;
    const std::string path = (fs::path(folder) / name).string();
    if (!data->writeToFile(path, true))
        return std::nullopt;
    return path;
}

void appendAttachmentLink(MutableAttributedString& text, QXReferenceNode& attachment, const std::string& folder) {
    const std::string title = attachment.title();
    std::string target = attachment.targetRef();
    // The link leads to the copy in the folder if one could be written; otherwise the target stays
    // "local:" and the line is still added.
    if (target.starts_with("local:") && attachment.targetData())
        if (auto written = exportLocalResource(attachment, target, folder))
            target = *written;
    std::string shown;
    if (!title.empty() && !target.empty())
        shown = title + " <" + target + ">";
    else
        shown = title.empty() ? target : title;
    if (shown.empty())
        return;
    if (!target.empty() && target.find(':') == std::string::npos)
        target = (attachment.targetLocation() == QXTargetMail ? "mailto:" : "file://") + target;
    TextAttributes attributes;
    if (!target.empty())
        attributes.link = platform::TextLink{target, true};
    appendLine(text, shown, attributes);
}

void appendAttachment(MutableAttributedString& text, QXReferenceNode& attachment, const ExportOptions& options,
                      const std::string& folder) {
    const int32_t subtype = attachment.subtype();
    // The switch below covers 0 to 9; any other subtype leaves a warning on the attachment and
    // nothing in the text.
    if (subtype > 9 || subtype < 0) {
        attachment.warningInfo(QXWarningMessage("RTFExportAttachmentWasNotExported"));
        return;
    }
    bool asLink = false;
    switch (subtype) {
    case 5:
        asLink = rtfExportOption_IncludeTextFiles(options);
        break;
    case 6:
        // This option is asked before the picture method. Method 1 then makes a link, method 2
        // embeds the picture, and any other value adds nothing.
        if (!rtfExportOption_IncludeHyperlinks(options))
            return;
        if (rtfExportOption_PictureExportMethod(options) == 1) {
            asLink = true;
        } else if (rtfExportOption_PictureExportMethod(options) == 2) {
            // asLink stays false on this path, so data that is missing or does not decode as an
            // image adds nothing, not even a link.
            auto data = attachment.targetData();
            if (data && !data->empty())
                if (auto image = platform::Image::withData(*data)) {
                    QXRTFExport::addImage(text, *image);
                    text.appendAttributedString(QXRTFExport::endParagraphString());
                }
        }
        break;
    case 7:
        asLink = rtfExportOption_IncludeVideoFiles(options);
        break;
    case 8:
        asLink = rtfExportOption_IncludeSoundFiles(options);
        break;
    case 9:
        asLink = rtfExportOption_IncludeFlashFiles(options);
        break;
    default:
        // Subtypes 0 to 4 end up here and share the hyperlink option.
        asLink = rtfExportOption_IncludeHyperlinks(options);
        break;
    }
    if (asLink)
        appendAttachmentLink(text, attachment, folder);
}

} // namespace

ExportOptions& QXRTFExport::exportOptionsForDocument(QXDocumentNode& document) {
    return rtfExportOptionsOfDocument(document);
}

platform::AttributedString QXRTFExport::endParagraphString() {
    return platform::AttributedString("\n");
}

void QXRTFExport::addTextParagraph(MutableAttributedString& text, const std::string& paragraph,
                                   const std::string& fontName, double fontSize, platform::TextAlignment alignment) {
    TextAttributes attributes = fontAttributes(fontName, fontSize);
    platform::ParagraphStyle style;
    style.alignment = alignment;
    attributes.paragraphStyle = style;
    appendLine(text, paragraph, attributes);
}

// Adds a single attachment character and no paragraph break; the callers append the break
// themselves.
void QXRTFExport::addImage(MutableAttributedString& text, const platform::Image& image) {
    // Checked before the counter is read, so an image without a PNG form uses up no number.
    const platform::Data png = image.pngRepresentation();
    if (png.empty())
        return;
    auto attachment = std::make_shared<platform::TextAttachment>(
        platform::TextAttachment::withContents("image" + std::to_string(imageCounter++) + ".png", png));
    const auto page = pageAttributes();
    // The optional page values are read unchecked, which relies on pageAttributes setting all six.
    // They leave 612 - 180 = 432 by 792 - 144 = 648.
    const double printableWidth = *page.paperWidth - *page.leftMargin - *page.rightMargin;
    const double printableHeight = *page.paperHeight - *page.topMargin - *page.bottomMargin;
    const platform::Size size = image.size();
    // An image without a size would divide by zero below; its attachment gets no explicit width
    // and height.
    if (size.width > 0 && size.height > 0) {
        // The 1.0 keeps small pictures from being enlarged, and one factor for both sides keeps
        // the proportions: 864 by 648 gives min(1, 0.5, 1) = 0.5 and is shown as 432 by 324.
        const double scale = std::min({1.0, printableWidth / size.width, printableHeight / size.height});
        attachment->width = size.width * scale;
        attachment->height = size.height * scale;
    }
    TextAttributes attributes;
    attributes.attachment = attachment;
    // U+FFFC is Unicode's object replacement character; the attachment hangs on it as an
    // attribute.
    text.appendString(u"\uFFFC", attributes);
}

// Works as addImage does, with one attachment character and no break, but counts separately and
// sets no display size.
void QXRTFExport::addRTFD(MutableAttributedString& text, const platform::Data& rtfd) {
    auto attachment = std::make_shared<platform::TextAttachment>(
        platform::TextAttachment::withContents("textNote" + std::to_string(textNoteCounter++) + ".rtfd", rtfd));
    TextAttributes attributes;
    attributes.attachment = attachment;
    text.appendString(u"\uFFFC", attributes);
}

// Appends one branch and calls itself for the children. The counters must arrive as the preceding
// branches left them; with null sections no numbers are recorded and connection lines name no
// section.
void QXRTFExport::addBranchNode(MutableAttributedString& text, QXBranchNode& branch, const ExportOptions& options,
                                Numbering& numbering, Sections* sections, const std::string& folder) {
    // Returning before the counters are touched drops the whole subtree and leaves no gap in the
    // numbers of the siblings.
    if (!branch.includeInExport())
        return;
    const int64_t level = branch.level();
    const int64_t deepest = rtfExportOption_NumberingUntil(options);
    // There are counters up to level 9, so deeper branches get a heading without a number whatever
    // the option allows.
    const bool numbered = level <= deepest && level < int64_t(numbering.size());
    // Level 0 gets no heading here, as attributedStringForBranch has already written the title.
    if (level > 0) {
        if (numbered) {
            std::string number;
            // Joins the counters from 1 to the branch's level: 2, 1 and 3 at level 3 give "2.1.3
            // ". Counter 0 never shows.
            for (int64_t i = 1; i <= level; ++i)
                number += (i > 1 ? "." : "") + std::to_string(numbering[size_t(i)]);
            number += " ";
            // Overwrites the empty entry an earlier connection may have left for this branch,
            // which is what resolves that reference.
            if (sections)
                (*sections)[branch.uniqueId()] = number;
            text.appendString(number, fontAttributes("Arial-BoldMT", headingSize(level)));
        }
        addTextParagraph(text, branch.title(), "Arial-BoldMT", headingSize(level),
                         level == 0 ? platform::TextAlignment::Center : platform::TextAlignment::Left);
    }
    if (rtfExportOption_ExportBranchPictures(options))
        if (const auto& picture = branch.picture(); picture && picture->includeInExport())
            if (auto image = picture->image()) {
                addImage(text, *image);
                text.appendAttributedString(endParagraphString());
            }
    if (rtfExportOption_ExportTextNotes(options))
        for (const auto& note : branch.textnotes())
            if (note && note->includeInExport())
                appendLine(text, note->text());
    for (const auto& attachment : branch.attachments())
        if (attachment)
            appendAttachment(text, *attachment, options, folder);
    // Floating objects are found through the document, so a branch without one skips them.
    if (auto* document = branch.documentNode())
        for (const auto& node : document->nodesLinkedTo(&branch)) {
            if (auto comment = std::dynamic_pointer_cast<QXCommentNode>(node)) {
                if (rtfExportOption_ExportFloatingComments(options) && !comment->text().string().empty())
                    appendLine(text, comment->text());
            } else if (auto picture = std::dynamic_pointer_cast<QXPictureNode>(node)) {
                if (rtfExportOption_ExportFloatingPictures(options))
                    if (auto image = picture->image()) {
                        addImage(text, *image);
                        text.appendAttributedString(endParagraphString());
                    }
            }
        }
    if (rtfExportOption_ExportComments(options))
        if (const auto& comment = branch.comment(); comment && !comment->text().string().empty())
            appendLine(text, comment->text());
    if (rtfExportOption_ExportBranchConnections(options))
        for (const auto& connection : branch.connections()) {
            if (!connection || !connection->includeInExport())
                continue;
            // A connection gets a line only if it ends at a branch that is itself included in the
            // export.
            auto target = std::dynamic_pointer_cast<QXBranchNode>(connection->targetNode());
            if (!target || !target->includeInExport())
                continue;
            std::string section;
            if (sections && numbered) {
                const std::string& id = target->uniqueId();
                // A target already visited has its number in the map. Otherwise its id goes into
                // the text, and the empty entry marks it as awaited; emplace leaves an existing
                // entry as it is.
                auto found = sections->find(id);
                if (found != sections->end() && !found->second.empty()) {
                    section = found->second;
                } else {
                    // Resolved once the whole text is built.
                    section = id;
                    sections->emplace(id, std::string());
                }
            }
            TextAttributes blue;
            blue.foregroundColor = platform::Color::rgb(0, 0, 1);
            const std::string title = target->title();
            appendLine(text, title + ": " + platform::localizedString("See section") + ": " + section + " " + title,
                       blue);
        }
    // The children come before the counter is raised, because their numbers contain this branch's
    // current one.
    for (const auto& child : branch.branches())
        if (child)
            addBranchNode(text, *child, options, numbering, sections, folder);
    if (numbered)
        ++numbering[size_t(level)];
    // The children of the next sibling start at 1 again. After 1.1 and 1.2, counter 2 stands at 3;
    // closing branch 1 raises counter 1 to 2 and sets counter 2 to 1, so 2 and 2.1 follow. Level 8
    // is the last with a slot below it.
    if (level <= 8 && level >= 0)
        numbering[size_t(level + 1)] = 1;
}

MutableAttributedString QXRTFExport::attributedStringForBranch(QXBranchNode& branchToExport,
                                                               const ExportOptions& options,
                                                               const std::string& externalResourcesPath,
                                                               const platform::Data& mapPicture) {
    MutableAttributedString text;
    addTextParagraph(text, branchToExport.title(), "Arial", 24, platform::TextAlignment::Center);
    if (rtfExportOption_ExportMapView(options) && !mapPicture.empty())
        if (auto image = platform::Image::withData(mapPicture)) {
            addImage(text, *image);
            text.appendAttributedString(endParagraphString());
        }
    Numbering numbering;
    // Levels above the exported branch count as 1 too, so a numbered export starting at level 2
    // begins with "1.1".
    numbering.fill(1);
    Sections sections;
    addBranchNode(text, branchToExport, options, numbering, &sections, externalResourcesPath);
    // Entries still empty belong to targets the walk did not number, such as those outside the
    // subtree; for them the id is just removed from the text.
    for (const auto& [id, number] : sections) {
        // The text is UTF-16 and the id is widened byte by byte, which matches for ids of ASCII
        // characters.
        const std::u16string key(id.begin(), id.end());
        // Several connection lines may hold the same id, and each replacement shifts the
        // positions, so the search starts afresh until none is left.
        for (;;) {
            const std::u16string& whole = text.utf16();
            const size_t at = whole.find(key);
            if (at == std::u16string::npos)
                break;
            text.replaceCharactersInRange({at, key.size()}, std::string_view(number));
        }
    }
    return text;
}

platform::DocumentAttributes QXRTFExport::pageAttributes() {
    platform::DocumentAttributes page;
    // Points, 72 to the inch: 8.5 by 11 inches, with 1.25 inches at the sides and 1 inch at top
    // and bottom.
    page.paperWidth = 612;
    page.paperHeight = 792;
    page.leftMargin = page.rightMargin = 90;
    page.topMargin = page.bottomMargin = 72;
    return page;
}

bool QXRTFExport::writeToPath(const platform::AttributedString& text, int32_t outputFormat, const std::string& path,
                              platform::Error* error) {
    if (outputFormat != 0) {
        // A failed conversion shows only as an empty result, so the reason is filled in here,
        // provided the caller passed an error.
        auto rtf = wordRTFWithDocumentAttributes(text, pageAttributes());
        if (!rtf) {
            if (error)
                error->failureReason = "The text could not be written as RTF.";
            return false;
        }
        return rtf->writeToFile(path, true, error);
    }
    return text.writeRTFDFolder(path, {0, text.length()}, pageAttributes(), error);
}
