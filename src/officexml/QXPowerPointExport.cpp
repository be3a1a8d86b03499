/*
 * Writes a mind map as a PowerPoint file based on a template. The export works on a copy of the
 * document: its XML goes through a style sheet that yields one slide element per exported branch,
 * and each element is then added to the package and filled with notes, buttons, comments, links,
 * pictures, videos and the branch comment. Branch ids tie the parts together, since every slide
 * element carries its branch's id in its name. Shape names hold tags with ids, offsets and sizes,
 * which the importer reads back. The current package and part are shared globals that follow the
 * slide being built.
 */
#include "officexml/QXPowerPointExport.h"

#include "model/QXBranchNode.h"
#include "model/QXCommentNode.h"
#include "model/QXConnectionNode.h"
#include "model/QXDocumentNode.h"
#include "model/QXPictureNode.h"
#include "model/QXStyleNode.h"
#include "officexml/CurrentOfficePackage.h"
#include "officexml/HSOfficePackage.h"
#include "officexml/HSPowerPointShape.h"
#include "officexml/OfficePackageConstants.h"
#include "officexml/OfficeXPath.h"
#include "officexml/QXExportXMLTemplateManager.h"
#include "officexml/QXIEOffice.h"
#include "officexml/QXOfficeExportWindow.h"
#include "officexml/QXOfficeImportSupport.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Exception.h"
#include "platform/foundation/Format.h"
#include "platform/xml/XSLTStylesheet.h"
#include "utilities/ConvenientSaving.h"
#include "utilities/QXStringPathExtension.h"

#include <cmath>
#include <filesystem>

using platform::Data;
using platform::Error;
using platform::Image;
using platform::Point;
using platform::PropertyValue;
using platform::Size;
using platform::XMLDocument;
using platform::XMLDocumentTidyXML;
using platform::XMLElement;
using platform::XMLNode;
using platform::XSLTStylesheet;
using platform::assertionFailure;
using platform::format;
using platform::localizedString;
using namespace officexml;

namespace {

// Tags hold whole numbers only; halves round away from zero, so 2.5 gives 3 and -2.5 gives -3.
long rounded(double value) {
    return std::lround(value);
}

Error exportFailure(const std::string& reason) {
    Error error("QXPowerPointExport", 1, reason);
    error.failureReason = reason;
    return error;
}

// A resource that cannot be found gives an empty document, which tests false, so callers need just
// one check for both a missing and an unreadable file.
XMLDocument resourceDocument(const std::string& name) {
    std::string path = officeXMLResourcePath(name);
    return path.empty() ? XMLDocument() : XMLDocument::withContentsOfFile(path, XMLDocumentTidyXML);
}

// An empty result means that no template was found; the export then stops with the message about
// the template file. A chosen custom template is never replaced by a built-in one.
std::string templatePath(const QXPowerPointExport::Options& options) {
    if (powerPointOption(options, "PowerPointExport_UseCustomTemplate")) {
        const auto* custom = platform::PropertyValue(options).find("PowerPointExport_CustomTemplateFile");
        return custom ? custom->stringValue() : std::string();
    }
    const auto* name = platform::PropertyValue(options).find("PowerPointExport_TemplateFile");
    std::string file = name && !name->stringValue().empty() ? name->stringValue() : QXPowerPointExport::defaultTemplateFile();
    std::string path = officeXMLResourcePath(file);
    // The blank template is the one the converter keeps unpacked.
    if (path.empty() && file == QXPowerPointExport::defaultTemplateFile())
        path = officeXMLResourcePath("template.pptx");
    return path;
}

struct AddedImage {
    std::shared_ptr<HSOfficePackagePart> part;
    std::string relationshipID;
};

// The relationship id is empty when the part came without a relationship; image shapes refer to
// their picture by this id.
AddedImage addSlideImage(HSOfficePackagePart& slide, const Image& image) {
    auto added = slide.addImagePartWithImageRep(image, "ppt");
    return {added.part, added.relationship ? added.relationship->relationshipID() : std::string()};
}

// Keeps a title or bullet on one line, which also lets the importer match bullets with slide
// titles.
std::string lineEndingsAsSpaces(const std::string& text) {
    std::string result;
    for (size_t i = 0; i < text.size(); ++i) {
        // The first half of a CR LF pair is dropped and the second becomes the space, so "a\r\nb"
        // gives "a b" with a single space.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            continue;
        result += text[i] == '\n' || text[i] == '\r' ? ' ' : text[i];
    }
    // The two Unicode separators take several bytes each in UTF-8, so the byte loop above cannot
    // catch them.
    return replacingAll(replacingAll(result, "\u2028", " "), "\u2029", " ");
}

// Returns the zero-based index of the first slide element whose name contains the id, or -1.
// Containment is enough because the name wraps the id in one extra character on each side.
int64_t slideNumberForId(const std::string& identifier, const std::vector<XMLElement>& elements) {
    for (size_t i = 0; i < elements.size(); ++i)
        if (auto name = lastString(elements[i], "p:cSld/@name"); name && name->find(identifier) != std::string::npos)
            return int64_t(i);
    return -1;
}

} // namespace

// A missing key reads as false, and in the integer variant below as 0, so an option that was never
// stored is off.
bool powerPointOption(const QXPowerPointExport::Options& options, const std::string& key) {
    auto it = options.find(key);
    return it != options.end() && it->second.boolValue();
}

int64_t powerPointIntegerOption(const QXPowerPointExport::Options& options, const std::string& key) {
    auto it = options.find(key);
    return it == options.end() ? 0 : it->second.integerValue();
}

QXPowerPointExport::~QXPowerPointExport() {
    CurrentOfficePackage.reset();
    CurrentOfficePackagePart.reset();
}

// Returns the document's own option set by reference, so changes made by the caller land in the
// document. Defaults are filled in only when the set is completely empty; a partly filled one gets
// no additions.
QXPowerPointExport::Options& QXPowerPointExport::exportOptionsForWindowController(QXOfficeExportWindow& window) {
    Options& options = window.documentNode()->optionsForName("export.powerpoint");
    if (options.empty()) {
        PropertyValue defaults;
        std::string path = officeXMLResourcePath("default.export.powerpoint.plist");
        if (!path.empty() && PropertyValue::fromXMLPropertyListFile(path, defaults) && defaults.isDictionary())
            for (const auto& [key, value] : defaults.dictionaryValue())
                options[key] = value;
    }
    return options;
}

// Sorts a branch's references into pictures and videos shown on the slide and links listed in the
// link box. A reference ends up in one of the three lists at most, and those switched off by the
// options in none.
QXPowerPointExport::Attachments QXPowerPointExport::attachmentsForBranchNode(QXBranchNode& branch,
                                                                             const Options& options) {
    Attachments sorted;
    std::vector<std::shared_ptr<QXReferenceNode>> candidates;
    // Value 1 treats the branch picture like an attachment, ahead of the others. With value 2 the
    // export places it on the slide itself, so it must not be listed here too.
    if (powerPointIntegerOption(options, "PowerPointExport_ExportBranchPictures") == 1 && branch.picture())
        candidates.push_back(branch.picture());
    for (const auto& attachment : branch.attachments())
        candidates.push_back(attachment);
    for (const auto& reference : candidates) {
        // Buttons get a shape of their own on the slide and would otherwise appear twice.
        if (reference->htmlShowAsButton())
            continue;
        // A picture counts as kind 6 whatever its subtype says.
        int32_t kind = reference->isPicture() ? 6 : reference->subtype();
        if (kind > 9)
            continue;
        // Method 2 shows the item on the slide, 0 leaves it out, and any other value lists it as a
        // link. A picture with method 1 therefore goes to the hyperlinks.
        auto byMethod = [&](const char* key, std::vector<std::shared_ptr<QXReferenceNode>>& shown) {
            int64_t method = powerPointIntegerOption(options, key);
            if (method == 2)
                shown.push_back(reference);
            else if (method != 0)
                sorted.hyperlinks.push_back(reference);
        };
        if (kind == 6)
            byMethod("PowerPointExportOption_PictureExportMethod", sorted.images);
        else if (kind == 7)
            byMethod("PowerPointExportOption_VideoExportMethod", sorted.videos);
        else if ((kind == 5 && powerPointOption(options, "PowerPointExportOption_IncludeTextFiles")) ||
                 (kind == 8 && powerPointOption(options, "PowerPointExportOption_IncludeSoundFiles")) ||
                 (kind == 9 && powerPointOption(options, "PowerPointExportOption_IncludeFlashFiles")) ||
                 (kind <= 4 && powerPointOption(options, "PowerPointExportOption_IncludeHyperlinks")))
            sorted.hyperlinks.push_back(reference);
    }
    return sorted;
}

// Builds the address a link paragraph points to, or none when the reference has no usable target;
// the caller then leaves the link out. Locations 1, 2 and 3 are file, web and mail, as the
// importer sets them; location 4 is a resource that first has to be written to disk.
std::optional<std::string> QXPowerPointExport::hyperlinkWithReferenceNode(QXReferenceNode& reference) {
    QXTargetValue value = reference.targetValue();
    // Null when the target value holds something other than text; each case has to check it.
    const std::string* text = std::get_if<std::string>(&value);
    switch (reference.targetLocation()) {
    case 1:
        if (!text || text->empty())
            return std::nullopt;
        return "file://" + percentEscaped(*text);
    case 2:
        return text ? std::optional<std::string>(*text) : std::nullopt;
    case 3:
        if (!text)
            return std::nullopt;
        // Text with a colon is taken to have its scheme already; a bare mail address gets
        // "mailto:" in front.
        return text->find(':') == std::string::npos ? "mailto:" + *text : *text;
    case 4: {
        // Without an output folder there is no place for the file, so the link is dropped.
        if (_outResourcePath.empty() || !text)
            return std::nullopt;
        std::string name = safeFileName(lastComponent(*text), "resource");
        auto data = reference.targetData();
        if (!data)
            return std::nullopt;
        // A type 2 resource without an extension is converted to PNG when its bytes can be read as
        // an image, and the name gets the matching ending, so that the system can open the linked
        // file.
        if (reference.type() == 2 && extension(name).empty()) {
            if (auto image = Image::withData(*data))
                data = PNGRepresentation(*image);
            name += ".png";
        }
        std::string path = _outResourcePath + "/" + name;
        std::error_code code;
        // A file already in the folder is used as it is and not written again, which also covers a
        // resource linked from several branches.
        if (!std::filesystem::exists(path, code) && !data->writeToFile(path, true))
            return std::nullopt;
        return "file://" + percentEscaped(path);
    }
    default:
        return std::nullopt;
    }
}

// Runs the whole export and returns the bytes of the finished file, or none with the error set by
// the step that failed. The steps build on each other: copy, ids, XML, slide elements, template
// and layouts, optional map slide, then one pass over the slide elements.
std::optional<Data> QXPowerPointExport::exportToPowerPointForWindowController(QXOfficeExportWindow& window,
                                                                              const std::string& branchToExport,
                                                                              const std::string& resourcesPath,
                                                                              Error* error) {
    // A copy, so the options stay the same during the export even if the document's own set
    // changes.
    const Options options = exportOptionsForWindowController(window);
    _windowController = &window;
    _outResourcePath = resourcesPath;
    auto fail = [&](const std::string& reason) -> std::optional<Data> {
        if (error)
            *error = exportFailure(reason);
        return std::nullopt;
    };
    auto original = window.documentNode();
    if (original->rootBranches().empty())
        return fail("The document has no branches to export.");

    // A working copy, whose packed resources land in the resource folder.
    auto data = original->zipData(error);
    auto copy = data ? QXDocumentNode::withZipData(*data, error) : nullptr;
    if (!copy)
        return std::nullopt;
    // Drawn from the original document, which is the one the window shows. An unknown branch or a
    // failed drawing leaves this empty, and the map slide is then left out.
    std::optional<Image> mapImage;
    if (powerPointOption(options, "PowerPointExport_ExportMapView"))
        if (auto branch = original->branchForId(branchToExport))
            mapImage = window.generateMapImageForRootBranch(*branch);
    // Has to come before the XML is taken: slide names and connection targets are matched by id,
    // so a node without one could not be found again.
    assignUniqueIds(*copy);
    copy->setSaveOptions(4);
    copy->setPathForExtractingInternalResources(resourcesPath);
    copy->setDocumentPacked(false);
    // Called for its side effect, with the settings above in place: the packed resources are
    // written to the folder. The returned bytes are not needed.
    copy->zipData();
    XMLDocument contents = copy->XMLDocument();
    // Stays null when the id is unknown. The slides are then still made, but only with what the
    // style sheet put into them.
    auto exportRoot = copy->branchForId(branchToExport);

    XSLTStylesheet sheet = XSLTStylesheet::withContentsOfFile(officeXMLResourcePath("qx_to_powerpointxml.xsl"), error);
    if (!sheet)
        return std::nullopt;
    // Switches are handed to the style sheet as the words YES and NO; its output has one child
    // element per slide, in presentation order.
    XMLDocument slidesXML = sheet.transform(
        contents,
        {{"include_empty_branches", powerPointOption(options, "PowerPointExport_InsertEmptySlides") ? "YES" : "NO"},
         {"include_textnote_placeholders", powerPointOption(options, "PowerPointExport_ExportTextNotes") ? "YES" : "NO"}},
        error);
    if (!slidesXML || !slidesXML.rootElement())
        return std::nullopt;

    const std::string path = templatePath(options);
    auto package = path.empty() ? nullptr : HSOfficePackage::officePackageWithFilePath(path);
    if (!package)
        return fail(replacingAll(localizedString("Failed to open PowerPoint template file %@"), "%@",
                                 lastComponent(path)));
    // Set before layouts and slides are added, and left in place until the exporter is destroyed.
    CurrentOfficePackage = package;
    auto masters = package->partsForContentType(kContentType_Openxmlformats_Presentationml_SlideMaster);
    if (masters.empty())
        return fail("The PowerPoint template has no slide master.");
    auto master = masters.back();
    XMLDocument layout2XML = resourceDocument("QXPPTLayout2.xml"), layout4XML = resourceDocument("QXPPTLayout4.xml");
    if (!layout2XML || !layout4XML)
        return fail("The slide layouts cannot be read.");
    // Layout 2 is for slides that show pictures or videos, layout 4 for all others. Both are added
    // up front because nearly any map may need either.
    auto layout2 = package->powerPoint_addLayoutWithXMLDocumentToMasterSlide(layout2XML, *master);
    auto layout4 = package->powerPoint_addLayoutWithXMLDocumentToMasterSlide(layout4XML, *master);
    if (!layout2 || !layout4)
        return fail("The slide layouts cannot be added to the template.");

    // True only if the option is on and an image was really drawn. Slide numbers depend on it: the
    // map slide comes first and moves all branch slides up by one.
    const bool mapSlide = powerPointOption(options, "PowerPointExport_ExportMapView") && mapImage;
    if (mapSlide) {
        XMLDocument layout5XML = resourceDocument("QXPPTLayout5.xml"), emptySlide = resourceDocument("PPTEmptySlideTemplate.xml");
        if (!layout5XML || !emptySlide)
            return fail("The map slide's resources cannot be read.");
        auto layout5 = package->powerPoint_addLayoutWithXMLDocumentToMasterSlide(layout5XML, *master);
        auto slide = layout5 ? package->powerPoint_addSlideWithXMLDocumentLayoutPart(emptySlide, *layout5) : nullptr;
        if (!slide)
            return fail("The map slide cannot be added.");
        // The current part must be this slide before any shapes are created for it.
        CurrentOfficePackagePart = slide;
        slide->powerPoint_addShape(powerPoint_createTextShapeWithString(
            lineEndingsAsSpaces(exportRoot ? exportRoot->title() : std::string()), "Map preview title", "title", 1));
        AddedImage image = addSlideImage(*slide, *mapImage);
        if (XMLElement shape = slide->powerPoint_createImageShape(image.relationshipID, *image.part, "QX__map__preview",
                                                                  "Map preview"))
            slide->powerPoint_addShape(shape);
    }

    // The list is taken before the loop because every pass detaches its element from the tree. It
    // also has to keep the sheet's order, since slide numbers are worked out from it.
    std::vector<XMLElement> elements = slidesXML.rootElement().childElements();
    for (XMLElement element : elements) {
        std::string name = lastString(element, "p:cSld/@name").value_or("");
        // Strips one character from each end, so a six-character name yields a four-character id.
        // The length check is needed because the subtraction would wrap around for shorter names.
        std::string branchId = name.size() >= 2 ? name.substr(1, name.size() - 2) : std::string();
        bool failed = false;
        for (const char* query : {"p:cSld/p:spTree/p:sp[1]/p:txBody/a:p[1]/a:r/a:t",
                                  "p:cSld/p:spTree/p:sp[p:nvSpPr/p:cNvPr/@name='_QX_BulletList_']/p:txBody/descendant::a:t"}) {
            // Done on the element before it becomes a slide: first the runs of the title's first
            // paragraph, then all texts of the bullet list.
            for (XMLNode& node : nodes(element, query, &failed))
                node.setStringValue(lineEndingsAsSpaces(node.stringValue()));
            if (failed)
                assertionFailure("Invalid parameter not satisfying: !error");
        }
        auto branch = exportRoot ? exportRoot->branchForId(branchId) : nullptr;
        // These two flags tell which body placeholders of the layout are taken. The first holds
        // the bullet list when the branch has children; the second is given up to pictures.
        bool body1 = branch && !branch->branches().empty(), body2 = false;
        std::optional<Image> branchImage;
        if (branch && branch->picture() && powerPointIntegerOption(options, "PowerPointExport_ExportBranchPictures") == 2)
            branchImage = branch->picture()->image();
        std::vector<std::shared_ptr<QXPictureNode>> floating;
        if (branch && powerPointOption(options, "PowerPointExportOption_ExportFloatingPictures"))
            floating = copy->picturesLinkedTo(branch.get());
        Attachments attachments = branch ? attachmentsForBranchNode(*branch, options) : Attachments();
        // One picture or video is enough to choose the picture layout. A floating picture counts
        // here even if its image later proves unreadable.
        const bool pictures = branchImage || !floating.empty() || !attachments.images.empty() || !attachments.videos.empty();
        auto layout = pictures ? layout2 : layout4;
        if (pictures)
            body2 = true;
        // The top edge of the layout's footer, from which the extra boxes are positioned; it stays
        // 0 when the layout has no shape of that name.
        float footerY = 0;
        if (XMLElement footer = layout->powerPoint_SlideShapeByName("Footer"))
            footerY = float(powerPoint_ShapeRect(footer).origin.y);

        // The element has to leave the style sheet's tree before it can be the root of a document
        // of its own.
        element.detach();
        XMLDocument slideXML(element);
        slideXML.setVersion("1.0");
        auto slide = package->powerPoint_addSlideWithXMLDocumentLayoutPart(slideXML, *layout);
        if (!slide)
            return fail("A slide cannot be added to the presentation.");
        CurrentOfficePackagePart = slide;
        // From here on the edits go to the document the new part holds, not to the one it was made
        // from.
        slideXML = slide->XMLPartDocument();

        // Hands out placeholder numbers in the order of the calls: a branch without children or
        // pictures gives 1, then 2, then 3 for every further box. With both children and pictures,
        // the first call already returns 3.
        auto nextBodyIndex = [&]() -> uint32_t {
            if (!body1) {
                body1 = true;
                return 1;
            }
            if (!body2) {
                body2 = true;
                return 2;
            }
            return 3;
        };
        // Notes, buttons and comments are collected first, because their place in the grid depends
        // only on their order in this list.
        std::vector<XMLNode> boxes;
        if (branch && powerPointOption(options, "PowerPointExport_ExportTextNotes"))
            for (const auto& note : branch->textnotes())
                if (note->type() == 1)
                    boxes.push_back(powerPoint_createTextShapeWithText(note->text(), "Branch notes", "body", nextBodyIndex()));
        if (branch)
            for (const auto& attachment : branch->attachments())
                if (attachment->htmlShowAsButton())
                    if (XMLElement button = slide->powerPoint_createButtonShapeWithTargetButtonText(
                            replacingAll(attachment->targetRef(), "file:", "file://"), attachment->title()))
                        boxes.push_back(button);
        if (branch && powerPointOption(options, "PowerPointExportOption_ExportFloatingComments"))
            for (const auto& comment : copy->commentsLinkedTo(branch.get())) {
                auto style = window.styleForNode(*comment);
                Point offset = style ? style->floatingTargetOffset() : Point();
                double frame = style ? style->floatingFrameWidth() : 0;
                // The offset and frame width travel in the shape name, from which the importer
                // restores the offset. Id c1 with offset 12.4 and -30.6 and width 100 gives
                // _QX_c1_Comment_12_-31_100_10. Without a style the numbers are 0.
                std::string tag = format("_QX_%s_Comment_%ld_%ld_%ld_%ld", comment->uniqueId().c_str(), rounded(offset.x),
                                         rounded(offset.y), rounded(frame), 10L);
                boxes.push_back(powerPoint_createTextShapeWithString(comment->textString().value_or(""), tag, "body",
                                                                     nextBodyIndex()));
            }
        // Fills rows of three from the left: the third box is in column 2 of row 0, and the fourth
        // in column 0 of row 1.
        int column = 0, row = 0;
        for (XMLNode& box : boxes) {
            setPowerPoint_ShapeRect(box.asElement(),
                                    makefooterShapeRectForFoterColFooterRowFooterYForDpi(column, row, footerY, 96));
            if (++column > 2) {
                column = 0;
                ++row;
            }
        }
        // The style sheet leaves this marker where the boxes belong. They go in before it in list
        // order, and the marker is then removed, as it is not an element PowerPoint knows. Without
        // a marker no boxes are inserted.
        if (XMLElement marker = lastElement(slideXML, "p:sld/p:cSld/p:spTree/slideFooterPlaceholder")) {
            XMLElement tree = marker.parent().asElement();
            // Read before inserting, since every box put in moves the marker one place further.
            size_t index = marker.index();
            for (size_t i = 0; i < boxes.size(); ++i)
                tree.insertChild(boxes[i], index + i);
            marker.detach();
        }

        // Link box.
        std::vector<XMLElement> links;
        if (branch) {
            for (const auto& reference : attachments.hyperlinks)
                if (auto url = hyperlinkWithReferenceNode(*reference))
                    if (XMLElement paragraph = slide->powerPoint_createHyperlinkParagraph(*url, reference->title(),
                                                                                          reference->subtype()))
                        links.push_back(paragraph);
            for (const auto& connection : branch->connections()) {
                auto related = connection->relatedLink();
                // A connection with a related link of subtype 2 becomes that outside link and
                // never a jump to a slide, even when no address can be built for it.
                if (related && related->subtype() == 2) {
                    if (auto url = hyperlinkWithReferenceNode(*related))
                        if (XMLElement paragraph = slide->powerPoint_createHyperlinkParagraph(*url, connection->title(), 2))
                            links.push_back(paragraph);
                    continue;
                }
                auto target = connection->targetNode();
                int64_t number = -1;
                // The export root is always the first branch slide, so its number needs no search.
                // The cast makes both sides the same node pointer type.
                if (target && exportRoot && target.get() == static_cast<QXNode*>(exportRoot.get()))
                    number = mapSlide ? 2 : 1;
                else if (target) {
                    // The target at index 3 is slide 4, or slide 5 behind a map slide. This relies
                    // on added slides being numbered from 1 in the order they are added.
                    int64_t index = slideNumberForId(target->uniqueId(), elements);
                    if (index >= 0)
                        number = index + 1 + (mapSlide ? 1 : 0);
                }
                // The target lies outside the exported part of the map or got no slide; a warning
                // replaces the link.
                if (number < 0) {
                    connection->warningInfo(warningText("PowerPointExportBranchConnectionTargetNotFound", connection->title()));
                    continue;
                }
                if (XMLElement paragraph = slide->powerPoint_createInternalHyperlinkParagraph(
                        "slide" + std::to_string(number) + ".xml", connection->title()))
                    links.push_back(paragraph);
            }
        }
        // The box is created only when it has content, and it becomes the last shape of the tree
        // so far.
        if (!links.empty())
            if (XMLElement box = slide->powerPoint_createHyperlinkTextBox()) {
                XMLElement body = box.firstElementForName("p:txBody");
                for (const XMLElement& paragraph : links)
                    body.addChild(paragraph);
                if (XMLElement tree = lastElement(slideXML, "//p:spTree"))
                    tree.addChild(box);
            }
        // Stores the edited tree before pictures and videos are added through the slide itself.
        // Stored after them, it could overwrite their shapes.
        slide->setXMLPartDocument(slideXML);

        // Pictures and videos.
        if (branchImage) {
            // The size set by the user goes into the shape name, as in _QX_p1_branch_120_80, where
            // the importer finds it. Without a style it is written as 0 and 0, which the importer
            // ignores.
            auto style = window.styleForNode(*branch->picture());
            Size size = style ? style->pictureSize() : Size();
            AddedImage image = addSlideImage(*slide, *branchImage);
            if (XMLElement shape = slide->powerPoint_createImageShape(
                    image.relationshipID, *image.part,
                    format("_QX_%s_branch_%ld_%ld", branch->picture()->uniqueId().c_str(), rounded(size.width),
                           rounded(size.height)),
                    "Branch image"))
                slide->powerPoint_addShape(shape);
        }
        for (const auto& picture : floating) {
            auto image = picture->image();
            // A floating picture without an image is left out silently, unlike the attached
            // pictures below, which give a warning.
            if (!image)
                continue;
            auto style = window.styleForNode(*picture);
            Point offset = style ? style->floatingTargetOffset() : Point();
            double frame = style ? style->floatingFrameWidth() : 0;
            AddedImage added = addSlideImage(*slide, *image);
            if (XMLElement shape = slide->powerPoint_createImageShape(
                    added.relationshipID, *added.part,
                    format("_QX_%s_floating_%ld_%ld_%ld_%ld", picture->uniqueId().c_str(), rounded(offset.x),
                           rounded(offset.y), rounded(frame), 10L),
                    picture->title()))
                slide->powerPoint_addShape(shape);
        }
        for (const auto& reference : attachments.images) {
            auto bytes = reference->targetData();
            auto image = bytes ? Image::withData(*bytes) : std::nullopt;
            // Covers both missing data and bytes that are no image. The warning names the target
            // text if there is one, else the raw reference.
            if (!image) {
                QXTargetValue value = reference->targetValue();
                const std::string* text = std::get_if<std::string>(&value);
                reference->warningInfo(warningText("PowerPointExportAttachedPictureNotFound", text ? *text : reference->targetRef()));
                continue;
            }
            AddedImage added = addSlideImage(*slide, *image);
            if (XMLElement shape = slide->powerPoint_createImageShape(added.relationshipID, *added.part,
                                                                      reference->title(), "_QX_Attachment"))
                slide->powerPoint_addShape(shape);
        }
        for (const auto& reference : attachments.videos) {
            QXTargetValue value = reference->targetValue();
            const std::string* moviePath = std::get_if<std::string>(&value);
            std::error_code code;
            // Only a file that exists on disk can be embedded. The error code overload keeps a
            // path that cannot be examined from throwing; it counts as missing.
            if (!moviePath || !std::filesystem::exists(*moviePath, code)) {
                reference->warningInfo(warningText("PowerPointExportAttachedVideoNotFound", moviePath ? *moviePath : ""));
                continue;
            }
            auto added = slide->addVideoPartWithFilePath(*moviePath, "ppt");
            // Besides the embedded copy, the slide gets an external relationship to the original
            // file; the video shape needs the ids of both and of the preview image.
            auto media = slide->createRelationshipForTargetTargetModeRelationshipType(
                "file://" + percentEscaped(*moviePath), HSOfficePackageRelationship::External, kRelationshipType_Media);
            uint32_t shapeId = 0;
            if (XMLElement shape = slide->powerPoint_createVideoShape(
                    added.relationship->relationshipID(), added.previewRelationship->relationshipID(), *added.part,
                    reference->title(), "_QX_Attachment", media->relationshipID(), &shapeId)) {
                // The timing refers to the video by its shape id, which is known only after the
                // shape has been created.
                slide->powerPoint_AddVideoTiming(int32_t(shapeId));
                slide->powerPoint_addShape(shape);
            }
        }

        // A theme copy for the notes master.
        auto theme = package->partForPath("/ppt/theme/theme1.xml");
        auto notesMaster = package->partForPath("/ppt/notesMasters/notesMaster1.xml");
        if (theme && notesMaster) {
            int n = 2;
            // Looks for the first free number from 2 on: with theme1 and theme2 present, the copy
            // becomes theme3.
            while (n < 99 && package->partForPath("/ppt/theme/theme" + std::to_string(n) + ".xml"))
                ++n;
            auto themeCopy = package->createPartWithPathContentTypePartData(
                "/ppt/theme/theme" + std::to_string(n) + ".xml", theme->contentType(), theme->data().value_or(Data()));
            auto old = notesMaster->relationshipsForType(kRelationshipType_PPT_Theme);
            // The former theme link is removed first, so that the notes master does not end up
            // pointing to both the old theme and the copy.
            if (!old.empty())
                notesMaster->deleteRelationshipWithID(old.back()->relationshipID());
            notesMaster->createRelationshipForPartTargetModeRelationshipType(*themeCopy, HSOfficePackageRelationship::Internal,
                                                                             kRelationshipType_PPT_Theme);
        }

        // The branch comment on the notes page.
        std::string commentTitle = branch && branch->comment() ? branch->comment()->title() : std::string();
        // The notes page is found by number: slide 4 belongs to notesSlide4.xml. If there is no
        // such part, the comment is not exported.
        if (!commentTitle.empty())
            if (auto notes = package->partForPath("/ppt/notesSlides/notesSlide" +
                                                  std::to_string(slide->numberAfterPrefix("slide")) + ".xml")) {
                XMLDocument notesXML = XMLDocument::withData(notes->data().value_or(Data()));
                // Replaces the last text run on the page; the surrounding formatting stays as it
                // is.
                if (XMLElement text = lastElement(notesXML, "/p:notes/p:cSld/p:spTree/p:sp/p:txBody/a:p/a:r/a:t")) {
                    text.setStringValue(commentTitle);
                    Data bytes = notesXML.XMLData();
                    if (bytes.empty())
                        assertionFailure("XML export failed");
                    // The page was parsed into a separate document, so the change takes effect
                    // only when the bytes are written back to the part.
                    notes->setData(bytes);
                }
            }
    }
    package->updateDocPropsWithDocument(*copy);
    _windowController = nullptr;
    return package->getZipData();
}
