/*
 * Turns one branch of a map into the bytes of a Word package by filling a template document. An
 * XSLT stylesheet converts the map's XML into body content with marker elements in it; this
 * content goes in front of the template's own, and later steps swap the markers for pictures,
 * notes, comments, links and connections found in the model by unique id. New pictures, RTF notes
 * and comments enter the package as their markers are met, while the edited body and styles stay
 * in XML trees until the end. Ids must therefore exist before the XML is made, and the trees must
 * be written back after the last marker step, before zipping.
 */
#include "importexport/QXWordExport.h"

#include "importexport/WordRTFConverter.h"
#include "model/QXBranchNode.h"
#include "model/QXCommentNode.h"
#include "model/QXConnectionNode.h"
#include "model/QXDocumentNode.h"
#include "model/QXPictureNode.h"
#include "model/QXStyleNode.h"
#include "officexml/HSOfficePackage.h"
#include "officexml/OfficeXPath.h"
#include "officexml/QXExportXMLTemplateManager.h"
#include "officexml/QXIEOffice.h"
#include "officexml/QXOfficeExportWindow.h"
#include "officexml/QXOfficeImportSupport.h"
#include "officexml/WordElements.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Format.h"
#include "platform/xml/XSLTStylesheet.h"

#include <cmath>

using platform::Data;
using platform::Error;
using platform::Image;
using platform::Point;
using platform::Size;
using platform::XMLDocument;
using platform::XMLElement;
using platform::XMLNode;
using platform::XSLTStylesheet;
using platform::format;
using platform::localizedString;
using namespace officexml;

namespace {

// Each area and size limit belongs to the dpi constant of its group: the limit is converted to
// pixels with that dpi, and the same dpi later turns the scaled pixels into EMU. Using different
// values for the two conversions would change the printed size.
constexpr float kMaxMapPrevieImageAreaSm = 91.0f;
constexpr Size kMaxMapPrevieImageSize{17.0, 20.0};
constexpr float kDpiToMapPreviewExport = 96.0f;
constexpr float kMaxBranchImageAreaSm = 8.0f;
constexpr Size kMaxBranchImageSize{10.0, 10.0};
constexpr float kDpiToBranchImagesExport = 220.0f;

// A missing key counts as off, so a caller with a partly filled map switches off whatever it
// leaves out. Starting from wordExportOptions() avoids that.
bool exportOption(const QXWordExport::Options& options, const char* key) {
    auto it = options.find(key);
    return it != options.end() && it->second.boolValue();
}

// A missing key gives 0, which is a meaningful value for both users: as picture type it exports
// attached pictures in neither form, and as numbering depth it strips the numbering from every
// heading level.
int64_t integerOption(const QXWordExport::Options& options, const char* key) {
    auto it = options.find(key);
    return it == options.end() ? 0 : it->second.integerValue();
}

std::string stringOption(const QXWordExport::Options& options, const char* key) {
    auto it = options.find(key);
    return it == options.end() ? std::string() : it->second.stringValue();
}

const char* yesNo(bool flag) {
    return flag ? "YES" : "NO";
}

// Copies the hits into a vector before returning, so the loops below can detach and replace
// markers without disturbing the list they walk over.
std::vector<XMLElement> foundIn(const XMLNode& context, const std::string& xpath) {
    std::vector<XMLElement> result;
    for (const XMLNode& node : nodes(context, xpath))
        if (node.isElement())
            result.push_back(node.asElement());
    return result;
}

// Replaces the element by the nodes (or removes it when there are none).
void replace(XMLElement& element, const std::vector<XMLNode>& replacements) {
    XMLElement parent = element.parent().asElement();
    if (!parent)
        return;
    // The index is taken before anything moves. With the element at 4 and two replacements, these
    // land at 4 and 5, the element slides to 6, and detaching it leaves them in its old place. An
    // empty node is skipped, so a list holding just an empty paragraph simply removes the element.
    size_t index = element.index();
    for (size_t i = 0; i < replacements.size(); ++i)
        if (replacements[i])
            parent.insertChild(replacements[i], index + i);
    element.detach();
}

// Bundles the page limits and dpi shared by a group of pictures; area and size are already in
// pixels here. It holds a reference to the document part, so it must not outlive the package.
struct PictureParagraph {
    HSOfficePackagePart& documentPart;
    float area;
    Size size;
    float dpi;

    XMLElement make(const Image& image, const std::string& description, const std::string& bookmark) const {
        // The image has to be stored first, because the paragraph refers to it by the relationship
        // id that this step creates. When storing fails the result is an empty element, which
        // replace() treats as nothing to insert.
        auto added = documentPart.addImagePartWithImageRep(image, "word");
        if (!added.part)
            return {};
        return wordDocumentImageWithRelationshipId(added.relationship->relationshipID(), description,
                                                   lastComponent(added.part->partPath()), *added.part, area, size,
                                                   bookmark, dpi);
    }
};

} // namespace

QXWordExport::Options QXWordExport::wordExportOptions() {
    Options options;
    options["WordExport_TemplateFile"] = defaultTemplateFile();
    options["WordExport_CustomTemplateFile"] = std::string();
    options["WordExport_UseCustomTemplate"] = false;
    options["WordExport_ExportTableOfContents"] = true;
    options["WordExport_NumberingUntil"] = int64_t(3);
    options["WordExport_ExportMapView"] = true;
    for (const char* key :
         {"WordExport_ExportTextNotes", "WordExport_ExportBranchPictures", "WordExport_ExportBranchComment",
          "WordExport_ExportBranchFloatingComment", "WordExport_ExportBranchFloatingPicture",
          "WordExport_ExportBranchConnections", "WordExport_ExportAttachedTextDocumentAsHyperlink",
          "WordExport_ExportAttachedButtonAsHyperlink", "WordExport_ExportAttachedHyperlink",
          "WordExport_ExportAttachedFlashAsHyperlink", "WordExport_ExportAttachedVideoAsHyperlink",
          "WordExport_ExportAttachedSoundAsHyperlink"})
        options[key] = true;
    // Type 2 embeds attached pictures in the document and type 1 writes them as hyperlinks; any
    // other number does neither.
    options["WordExport_ExportAttachedPictureType"] = int64_t(2);
    options["WordExport_DisplayNameOfObjects"] = false;
    return options;
}

// Returns nullopt when the template cannot be used or the stylesheet yields no content. The error
// pointer may be null. The order of the steps matters: template, ids, transform, front matter,
// markers, write-back, zip.
std::optional<Data> QXWordExport::exportToWordForWindowController(QXOfficeExportWindow& window,
                                                                  QXBranchNode& branchToExport, const Options& options,
                                                                  Error* error) {
    auto fail = [&](const std::string& reason) -> std::optional<Data> {
        if (error) {
            *error = Error("QXWordExport", 1, reason);
            error->failureReason = reason;
        }
        return std::nullopt;
    };
    // A custom template is taken as a full path, whereas a built-in one is a resource name that
    // still has to be resolved; an empty name falls back to the default template. An empty final
    // path skips the opening attempt and ends in the same failure message.
    std::string templatePath = exportOption(options, "WordExport_UseCustomTemplate")
                                   ? stringOption(options, "WordExport_CustomTemplateFile")
                                   : officeXMLResourcePath(stringOption(options, "WordExport_TemplateFile").empty()
                                                               ? defaultTemplateFile()
                                                               : stringOption(options, "WordExport_TemplateFile"));
    auto package = templatePath.empty() ? nullptr : HSOfficePackage::officePackageWithFilePath(templatePath);
    if (!package)
        return fail(replacingAll(localizedString("Failed to open Word template file %@"), "%@", lastComponent(templatePath)));
    auto documentPart = package->wordDocumentPart();
    auto stylesPart = package->wordStylesPart();
    // The body is an element inside documentXML, so edits to it reach the package when documentXML
    // is written back at the end. Styles are optional: without them the export goes on and just
    // leaves heading numbering alone.
    XMLDocument documentXML = documentPart ? documentPart->XMLPartDocument() : XMLDocument();
    XMLElement body = documentXML ? wordDocumentBodyElement(documentXML) : XMLElement();
    XMLDocument stylesXML = stylesPart ? stylesPart->XMLPartDocument() : XMLDocument();
    if (!body)
        return fail("The Word template has no document body.");

    auto document = window.documentNode();
    // Ids have to be in place before the map is written as XML, since the markers carry them as
    // uid and the loops below use them to find the model objects again.
    branchToExport.uniqueId();
    assignUniqueIds(*document);
    XMLDocument contents = document->XMLDocument();
    XSLTStylesheet sheet = XSLTStylesheet::withContentsOfFile(officeXMLResourcePath("qx_to_wordxml.xsl"), error);
    if (!sheet)
        return std::nullopt;
    const int64_t pictureType = integerOption(options, "WordExport_ExportAttachedPictureType");
    // The parameter names, "hypelink" included, form a contract with the stylesheet. XSLT does not
    // treat an undeclared parameter as an error, so a name changed on one side would silently lose
    // its effect.
    XMLDocument produced = sheet.transform(
        contents,
        {{"include_branchpicture_placeholders", yesNo(exportOption(options, "WordExport_ExportBranchPictures"))},
         {"include_textnote_placeholders", yesNo(exportOption(options, "WordExport_ExportTextNotes"))},
         {"include_branchcomments_markers", yesNo(exportOption(options, "WordExport_ExportBranchComment"))},
         {"include_branchfloatingcomments_markers",
          yesNo(exportOption(options, "WordExport_ExportBranchFloatingComment"))},
         {"include_branchfloatingpictures_markers",
          yesNo(exportOption(options, "WordExport_ExportBranchFloatingPicture"))},
         {"include_branchconnections", yesNo(exportOption(options, "WordExport_ExportBranchConnections"))},
         {"include_attached_text_as_hypelink",
          yesNo(exportOption(options, "WordExport_ExportAttachedTextDocumentAsHyperlink"))},
         {"include_attached_button_as_hypelink",
          yesNo(exportOption(options, "WordExport_ExportAttachedButtonAsHyperlink"))},
         {"include_attached_hypelink", yesNo(exportOption(options, "WordExport_ExportAttachedHyperlink"))},
         {"include_attached_flash_as_hypelink",
          yesNo(exportOption(options, "WordExport_ExportAttachedFlashAsHyperlink"))},
         {"include_attached_video_as_hypelink",
          yesNo(exportOption(options, "WordExport_ExportAttachedVideoAsHyperlink"))},
         {"include_attached_sound_as_hypelink",
          yesNo(exportOption(options, "WordExport_ExportAttachedSoundAsHyperlink"))},
         {"include_attached_image_as_hypelink", yesNo(pictureType == 1)},
         {"include_attached_image_in_document", yesNo(pictureType == 2)},
         {"branch_to_export_uid", branchToExport.uniqueId()}},
        error);
    XMLElement producedRoot = produced ? produced.rootElement() : XMLElement();
    // The first child element of the result's root is taken as the body, whatever its name.
    XMLElement producedBody = producedRoot && !producedRoot.childElements().empty() ? producedRoot.childElements().front()
                                                                                     : XMLElement();
    if (!producedBody)
        return std::nullopt;
    size_t index = 0;
    // A node can have one parent, hence the detach before each insert. Counting the index up from
    // 0 keeps the order and pushes the template's own body content behind the new one, which
    // leaves a closing w:sectPr last, where Word requires it.
    for (XMLNode child : producedBody.children()) {
        child.detach();
        body.insertChild(child, index++);
    }

    int n = int(integerOption(options, "WordExport_NumberingUntil"));
    // Position for the table of contents: directly after the first body element, or one further
    // when a map preview has been put there.
    size_t next = 1;
    if (exportOption(options, "WordExport_ExportMapView"))
        if (auto image = window.generateMapImageForRootBranch(branchToExport)) {
            PictureParagraph maker{*documentPart,
                                   QXIEOffice::areaPixelFromAreaSmForDpi(kMaxMapPrevieImageAreaSm, kDpiToMapPreviewExport),
                                   QXIEOffice::sizePixelFromSizeSmForDpi(kMaxMapPrevieImageSize, kDpiToMapPreviewExport),
                                   kDpiToMapPreviewExport};
            // Done by hand rather than through make(), because the bookmark name contains the
            // relationship id, which is unknown until the image has been added.
            auto added = documentPart->addImagePartWithImageRep(*image, "word");
            if (added.part) {
                std::string id = added.relationship->relationshipID();
                XMLElement preview = wordDocumentImageWithRelationshipId(
                    id, "Map preview", lastComponent(added.part->partPath()), *added.part, maker.area, maker.size,
                    std::string(QXWord_BOOKMARK_IMAGE_NO_IMPORT_PREFIX) + "_" + id, maker.dpi);
                if (preview) {
                    body.insertChild(preview, std::min<size_t>(1, body.childCount()));
                    next = 2;
                }
            }
        }
    if (exportOption(options, "WordExport_ExportTableOfContents")) {
        // With a preview the body reads title, preview, contents, page break at 0 to 3; without
        // one, contents and break sit at 1 and 2. The min() calls keep the index inside a short
        // body. A depth below 1 would give an empty level range, so 3 is used instead.
        body.insertChild(wordTOCParagraphWithMaxLevel(n < 1 ? 3 : n), std::min(next, body.childCount()));
        XMLElement pageBreak("w:br");
        pageBreak.setAttribute("w:type", "page");
        body.insertChild(wordParagraphWithStyle(std::nullopt, {wordRunWithContent(pageBreak)}),
                         std::min(next + 1, body.childCount()));
    }

    const PictureParagraph pictures{*documentPart,
                                    QXIEOffice::areaPixelFromAreaSmForDpi(kMaxBranchImageAreaSm, kDpiToBranchImagesExport),
                                    QXIEOffice::sizePixelFromSizeSmForDpi(kMaxBranchImageSize, kDpiToBranchImagesExport),
                                    kDpiToBranchImagesExport};
    auto roundedSize = [](const Image& image) {
        // Gives the image's own size, before any scaling to the page. lround returns long, which
        // is what the %ld fields in the bookmark names expect.
        return std::make_pair(std::lround(image.size().width), std::lround(image.size().height));
    };
    // No ".//" here or in the next loop: these two markers are looked for among the direct
    // children of the body, the others at any depth.
    for (XMLElement marker : foundIn(body, "branchImagePlaceHolder")) {
        auto branch = branchToExport.branchForId(marker.attributeValue("uid").value_or(""));
        auto image = branch && branch->picture() ? branch->picture()->image() : std::nullopt;
        XMLElement paragraph;
        if (image) {
            auto [w, h] = roundedSize(*image);
            // The name is prefix, width, height, x, y, uid, joined by underscores. A branch
            // picture has no offset of its own, so x and y are 0; the fields are still written
            // because offsetFromBookmark() finds values by position.
            paragraph = pictures.make(*image, "Image for branch " + branch->title(),
                                      format("%s_%ld_%ld_%d_%d_%s", QXWord_BOOKMARK_IMAGE_BRANCH_PREFIX, w, h, 0, 0,
                                             branch->uniqueId().c_str()));
        }
        replace(marker, {paragraph});
    }
    for (XMLElement marker : foundIn(body, "branchNotePlaceHolder")) {
        auto reference = branchToExport.referenceForId(marker.attributeValue("uid").value_or(""));
        auto note = std::dynamic_pointer_cast<QXCommentNode>(reference);
        if (!note || note->type() != 1)
            continue;
        // The note keeps its formatting by travelling as an RTF part of the package; the body gets
        // just a w:altChunk, whose content Word merges in when it opens the document.
        auto rtf = wordRTFWithDocumentAttributes(note->text());
        if (!rtf)
            continue;
        auto added = documentPart->addRTFPartWithRTFData(*rtf, "rtf");
        if (added.part)
            replace(marker, {wordAltChunkWithId(added.relationship->relationshipID())});
    }
    auto comments = package->wordCommentsPart();
    for (XMLElement marker : foundIn(body, ".//branchCommentMarker")) {
        // The marker lies two levels below the run that holds it. Inserting the range start at the
        // run's index puts it right before the run, while end and reference go to the paragraph's
        // end, so the comment covers the text from that run onwards. All three elements must carry
        // the id returned by addCommentWithText(), which also saves the comments part itself.
        XMLElement run = marker.parent().parent().asElement();
        XMLElement paragraph = run ? run.parent().asElement() : XMLElement();
        if (!paragraph || !comments)
            continue;
        int id = comments->addCommentWithText(marker.attributeValue("title").value_or(""));
        paragraph.insertChild(commentRangeStartWithId(id), run.index());
        paragraph.addChild(commentRangeEndWithId(id));
        paragraph.addChild(commentReferenceRunWithId(id));
        marker.detach();
    }
    for (XMLElement marker : foundIn(body, ".//floatingCommentMarker")) {
        std::string title = marker.attributeValue("title").value_or("");
        std::string uid = marker.attributeValue("uid").value_or("");
        // One id ties the start inside the named paragraph to the end placed after it as a
        // sibling.
        int b = int(QXIEOffice::generateBookmarkId());
        auto comment = std::dynamic_pointer_cast<QXCommentNode>(document->nodeForId(uid));
        Point offset;
        if (comment)
            if (auto style = window.styleForNode(*comment))
                offset = style->floatingTargetOffset();
        // Width and height are written as 0, as a comment has no image size, which keeps x and y
        // in the same fields as for pictures.
        XMLElement named = wordParagraphWithStyle(
            std::nullopt, {bookmarkStartWithIdName(b, format("%s_%d_%d_%ld_%ld_%s", QXWord_BOOKMARK_COMMENT_FLOATING_PREFIX, 0,
                                                               0, std::lround(offset.x), std::lround(offset.y), uid.c_str())),
                           wordRunWithContent(wordTypeWithString(title))});
        replace(marker, {wordParagraphWithStyle(std::nullopt, {}), named, bookmarkEndWithId(b)});
    }
    for (XMLElement marker : foundIn(body, ".//floatingPictureMarker")) {
        // Looked up in the whole document rather than under the exported branch. If no picture
        // with an image is found, the marker is just removed.
        std::string uid = marker.attributeValue("uid").value_or("");
        auto picture = std::dynamic_pointer_cast<QXPictureNode>(document->nodeForId(uid));
        auto image = picture ? picture->image() : std::nullopt;
        XMLElement paragraph;
        if (image) {
            Point offset;
            if (auto style = window.styleForNode(*picture))
                offset = style->floatingTargetOffset();
            auto [w, h] = roundedSize(*image);
            paragraph = pictures.make(*image, "Floating picture " + picture->title(),
                                      format("%s_%ld_%ld_%ld_%ld_%s", QXWord_BOOKMARK_IMAGE_FLOATING_PREFIX, w, h,
                                             std::lround(offset.x), std::lround(offset.y), uid.c_str()));
        }
        replace(marker, {paragraph});
    }
    for (XMLElement marker : foundIn(body, ".//branchConnectionMarker")) {
        const std::string uid = marker.attributeValue("uid").value_or("");
        // References of the exported branch are tried first, then the whole document. A connection
        // whose target cannot be found is dropped together with its marker.
        auto connection = std::dynamic_pointer_cast<QXConnectionNode>(branchToExport.referenceForId(uid));
        if (!connection)
            connection = std::dynamic_pointer_cast<QXConnectionNode>(document->nodeForId(uid));
        auto target = connection ? connection->targetNode() : nullptr;
        if (!target) {
            replace(marker, {});
            continue;
        }
        Point first, second;
        if (auto style = window.styleForNode(*connection)) {
            first = style->connectionOffset1();
            second = style->connectionOffset2();
        }
        // The second offset is written before the first. This matches the readers, where
        // offset2FromBookmark() takes the earlier pair of fields and offsetFromBookmark() the
        // later one.
        std::string offset = format("%ld_%ld_%ld_%ld", std::lround(second.x), std::lround(second.y), std::lround(first.x),
                                    std::lround(first.y));
        replace(marker, {branchConnectionElementWithTargetBranchUid(target->uniqueId(), connection->title(), offset)});
    }
    // Ids starting with "!!!" are provisional ones. Word needs numeric bookmark ids, so each gets
    // a number from the generator the other bookmarks use, and the ends are found by the old id to
    // keep start and end paired.
    for (XMLElement start : foundIn(body, ".//w:bookmarkStart[starts-with(@w:id, '!!!')]")) {
        std::string old = start.attributeValue("w:id").value_or("");
        std::string fresh = std::to_string(QXIEOffice::generateBookmarkId());
        start.setAttribute("w:id", fresh);
        for (XMLElement end : foundIn(body, ".//w:bookmarkEnd[@w:id = " + xpathLiteral(old) + "]"))
            end.setAttribute("w:id", fresh);
    }
    const bool displayNames = exportOption(options, "WordExport_DisplayNameOfObjects");
    for (XMLElement marker : foundIn(body, ".//hyperlinkPlaceholder")) {
        std::string target = replacingAll(marker.attributeValue("target").value_or(""), "file:", "file://");
        std::string title = marker.attributeValue("title").value_or("");
        std::string name = marker.attributeValue("name_prefix").value_or("") + marker.attributeValue("uid").value_or("");
        replace(marker, {hyperlinkParagraphWithBookmarkName(name, percentEscaped(target), target,
                                                            displayNames ? title : target)});
    }
    for (XMLElement marker : foundIn(body, ".//attachedImagePlaceholder")) {
        std::string uid = marker.attributeValue("uid").value_or("");
        auto reference = std::dynamic_pointer_cast<QXReferenceNode>(document->nodeForId(uid));
        if (!reference)
            reference = branchToExport.referenceForId(uid);
        auto bytes = reference ? reference->targetData() : std::nullopt;
        auto image = bytes ? Image::withData(*bytes) : std::nullopt;
        if (!image) {
            // The warning is attached to the reference itself and names the target string if there
            // is one, otherwise the targetRef. The marker is removed and the export carries on.
            if (reference) {
                QXTargetValue value = reference->targetValue();
                const std::string* text = std::get_if<std::string>(&value);
                reference->warningInfo(warningText("WordExportAttachedPictureNotFound", text ? *text : reference->targetRef()));
            }
            replace(marker, {});
            continue;
        }
        auto [w, h] = roundedSize(*image);
        replace(marker, {pictures.make(*image, "Attached picture" + reference->title(),
                                       format("%s_%ld_%ld_%d_%d_%s", QXWord_BOOKMARK_IMAGE_ATTACHED_PREFIX, w, h, 0, 0,
                                              uid.c_str()))});
    }
    if (stylesXML)
        wordStyleSetNumberingForHeadingUpToLevel(stylesXML, n);
    // Zipping reads the parts, so both trees and the document properties have to be stored first.
    documentPart->setXMLPartDocument(documentXML);
    if (stylesXML)
        stylesPart->setXMLPartDocument(stylesXML);
    package->updateDocPropsWithDocument(*document);
    return package->getZipData();
}
