/*
 * Builds the XML for pictures, videos, buttons and link boxes on a slide by filling named
 * templates, and adds the timing that videos need. The create methods return a detached element
 * and leave the slide's shape tree alone, so the caller has to insert the result, for instance
 * with powerPoint_addShape. Those for buttons and links also add a relationship to this part,
 * whose ID goes into the element. Picture and video relationships must exist beforehand, because
 * their IDs are passed in. Positions come from placeholders in the slide's layout or from a
 * rectangle given by the caller.
 */
#include "officexml/HSOfficePackagePart.h"

#include "officexml/CurrentOfficePackage.h"
#include "officexml/HSOfficePackage.h"
#include "officexml/HSPowerPointShape.h"
#include "officexml/OfficePackageConstants.h"
#include "officexml/OfficeXPath.h"
#include "officexml/QXExportXMLTemplateManager.h"
#include "officexml/QXIEOffice.h"

#include <cmath>

using platform::Data;
using platform::Image;
using platform::Rect;
using platform::Size;
using platform::XMLDocument;
using platform::XMLDocumentTidyXML;
using platform::XMLElement;

namespace {

// Shared by the whole process and not reset between slides or packages. It is raised before use,
// so the first button gets 51.
int32_t lastButtonId = 50;

using Values = std::vector<std::pair<std::string, std::string>>;

// The snippet filled in one pass (inserted text is never searched again), parsed leniently, its root
// detached. Its namespace declarations become redundant, and are dropped, once it is linked into a slide.
XMLElement filledSnippet(const std::string& name, const Values& values) {
    auto snippet = QXExportXMLTemplateManager::sharedManager().templateNamed(name);
    if (!snippet)
        return {};
    return officexml::detachedRoot(officexml::filled(*snippet, values), XMLDocumentTidyXML);
}

std::string number(int64_t value) {
    return std::to_string(value);
}

// Missing or undecodable bytes give an empty size, which the callers must allow for before
// dividing.
Size imageSize(HSOfficePackagePart& part) {
    const auto& bytes = part.data();
    if (!bytes)
        return {};
    auto image = Image::withData(*bytes);
    return image ? image->size() : Size();
}

// The picture's size fitted to the placeholder's width or height, at the placeholder's top left corner.
Values placementInPlaceholder(HSOfficePackagePart& slide, HSOfficePackagePart& imagePart) {
    // Stays all zero when the slide has no layout or the layout has no "pic" placeholder; position
    // and size then come out as 0.
    Rect placeholder;
    if (auto layout = slide.powerPoint_SlideLayout())
        if (auto shapes = layout->powerPoint_SlideLayoutShapesByType("pic"); shapes && !shapes->empty())
            placeholder = powerPoint_ShapeRect(shapes->back());
    Size picture = imageSize(imagePart);
    float width = float(placeholder.size.width), height = float(placeholder.size.height);
    float cx = 0, cy = 0;
    // Keeps the divisions below away from zero. If one side is missing, the picture gets size 0 at
    // the placeholder's corner.
    if (width > 0 && height > 0 && picture.width > 0 && picture.height > 0) {
        // Compares the two shapes' height-to-width ratios. The picture's unit cancels out, so the
        // result is in the placeholder's unit. A 400 by 300 placeholder and a 200 by 100 picture
        // give 0.75 / 0.5 = 1.5: the width becomes 400 and the height 300 / 1.5 = 200.
        float ratio = (height / width) / (float(picture.height) / float(picture.width));
        if (ratio > 1) {
            cx = width;
            cy = height / ratio;
        } else {
            // The picture is relatively taller than the placeholder, or has the same shape. For a
            // 100 by 100 picture in 400 by 300 the ratio is 0.75, so the height is 300 and the
            // width 400 * 0.75 = 300.
            cy = height;
            cx = width * ratio;
        }
    }
    return {{"__X__OFF__", number(std::lround(placeholder.origin.x))},
            {"__Y__OFF__", number(std::lround(placeholder.origin.y))},
            {"__CX__EXT__", number(std::lround(cx))},
            {"__CY__EXT__", number(std::lround(cy))}};
}

} // namespace

XMLElement HSOfficePackagePart::powerPoint_createImageShape(const std::string& relationshipID,
                                                            HSOfficePackagePart& imagePart, const std::string& name,
                                                            const std::string& description) {
    // Names, descriptions and IDs are escaped because they are pasted into XML text that is parsed
    // afterwards. A raw "&" or quote would spoil the markup.
    Values values = {{"__PICTURE__ID__", number(nextShapeId())},
                     {"__PICTURE__NAME__", officexml::escaped(name)},
                     {"__PICTURE__DESCRIPTION__", officexml::escaped(description)},
                     {"__IMAGE__PART__RELATIONSHIP__ID__", officexml::escaped(relationshipID)}};
    for (auto& value : placementInPlaceholder(*this, imagePart))
        values.push_back(value);
    return filledSnippet("PPTPictureShape.xml", values);
}

// Works in pixels, unlike powerPoint_createImageShape, and converts to the slide's unit with dpi
// at the very end. The rectangle's origin is used as given; the picture is not centred in it.
XMLElement HSOfficePackagePart::powerPoint_createImageShapeInRect(const std::string& relationshipID,
                                                                  HSOfficePackagePart& imagePart,
                                                                  const std::string& name,
                                                                  const std::string& description, const Rect& rect,
                                                                  float dpi) {
    Size picture = imageSize(imagePart);
    float w = float(picture.width), h = float(picture.height);
    // An empty rectangle sets no limit, so the picture keeps its own size.
    if (rect.size.width > 0 && rect.size.height > 0) {
        // The larger factor decides, so both sides fit and the proportions hold. An 800 by 300
        // picture in a 400 by 300 rectangle gives max(2, 1) = 2 and becomes 400 by 150. A factor
        // of 1 or less changes nothing, so small pictures are not enlarged.
        float factor = std::max(w / float(rect.size.width), h / float(rect.size.height));
        if (factor > 1) {
            w /= factor;
            h /= factor;
        }
    }
    auto emu = [dpi](double pixels) { return number(std::lround(QXIEOffice::emuFromPixelForDpi(float(pixels), dpi))); };
    return filledSnippet("PPTPictureShape.xml",
                         {{"__PICTURE__ID__", number(nextShapeId())},
                          {"__PICTURE__NAME__", officexml::escaped(name)},
                          {"__PICTURE__DESCRIPTION__", officexml::escaped(description)},
                          {"__IMAGE__PART__RELATIONSHIP__ID__", officexml::escaped(relationshipID)},
                          {"__X__OFF__", emu(rect.origin.x)},
                          {"__Y__OFF__", emu(rect.origin.y)},
                          {"__CX__EXT__", emu(w)},
                          {"__CY__EXT__", emu(h)}});
}

XMLElement HSOfficePackagePart::powerPoint_createVideoShape(const std::string& videoRelationshipID,
                                                            const std::string& previewRelationshipID,
                                                            HSOfficePackagePart& previewPart, const std::string& name,
                                                            const std::string& description,
                                                            const std::string& mediaRelationshipID,
                                                            uint32_t* pictureId) {
    // Taken once and reused, so the shape and the number handed back through pictureId agree. The
    // caller can pass that number to powerPoint_AddVideoTiming. A null pictureId is allowed.
    uint32_t identifier = nextShapeId();
    if (pictureId)
        *pictureId = identifier;
    Values values = {{"__PICTURE__ID__", number(identifier)},
                     {"__VIDEO__ID__", officexml::escaped(videoRelationshipID)},
                     {"__VIDEO__ID2__", officexml::escaped(mediaRelationshipID)},
                     {"__PICTURE__NAME__", officexml::escaped(name)},
                     {"__PICTURE__DESCRIPTION__", officexml::escaped(description)},
                     {"__IMAGE__PART__RELATIONSHIP__ID__", officexml::escaped(previewRelationshipID)}};
    // The video takes the size and position of its preview picture.
    for (auto& value : placementInPlaceholder(*this, previewPart))
        values.push_back(value);
    return filledSnippet("PPTVideoShape.xml", values);
}

XMLElement HSOfficePackagePart::powerPoint_createButtonShapeWithTargetButtonText(const std::string& target,
                                                                                const std::string& text) {
    std::string shapeId = number(nextShapeId());
    std::string buttonId = number(++lastButtonId);
    // The relationship has to come first, since the button refers to its link by the ID generated
    // here.
    auto relationship = createRelationshipForTargetTargetModeRelationshipType(
        target, HSOfficePackageRelationship::External, kRelationshipType_Hyperlink);
    return filledSnippet("PPTButton.xml",
                         {{"__TEXT__SHAPE__ID__", shapeId},
                          {"__BUTTON__ID__", buttonId},
                          {"__BUTTON__TEXT__", officexml::escaped(text)},
                          {"__BUTTON__LINK__ID__", relationship->relationshipID()}});
}

// Makes a box as large as the layout's "body" placeholder with index 1 and puts it directly below:
// a body at y 1000 with height 3000 puts the box at y 4000. Without that placeholder, position and
// size are 0.
XMLElement HSOfficePackagePart::powerPoint_createHyperlinkTextBox() {
    Rect body;
    if (auto layout = powerPoint_SlideLayout())
        if (XMLElement shape = layout->powerPoint_SlideLayoutShapeByTypeIndex("body", 1))
            body = powerPoint_ShapeRect(shape);
    return filledSnippet("PPTAttachedLink.xml",
                         {{"__TEXT_SHAPE__ID__", number(nextShapeId())},
                          {"__CX__EXT__", number(int64_t(body.size.width))},
                          {"__CY__EXT__", number(int64_t(body.size.height))},
                          {"__X__OFF__", number(int64_t(body.origin.x))},
                          {"__Y__OFF__", number(int64_t(body.origin.y + body.size.height))}});
}

XMLElement HSOfficePackagePart::powerPoint_createHyperlinkParagraph(const std::string& target, const std::string& text,
                                                                    int32_t hyperlinkType) {
    auto relationship = createRelationshipForTargetTargetModeRelationshipType(
        target, HSOfficePackageRelationship::External, kRelationshipType_Hyperlink);
    // The action is a whole attribute, not a value, so it goes in unescaped. Types 1 and 2 mark
    // the link as a file; for other types the attribute is left out.
    return filledSnippet("PPTLinkTextBoxItem.xml",
                         {{"__LINK__ID__", relationship->relationshipID()},
                          {"__LINK__TEXT__", officexml::escaped(text)},
                          {"__ACTION__ATTRIBUTE__",
                           hyperlinkType == 1 || hyperlinkType == 2 ? "action=\"ppaction://hlinkfile\"" : ""}});
}

// The target is stored as an internal relationship, so it is resolved against this slide's folder
// and a bare file name means a slide beside this one. The jump action is also what
// powerPoint_connectionShapes looks for on import.
XMLElement HSOfficePackagePart::powerPoint_createInternalHyperlinkParagraph(const std::string& slideFileName,
                                                                            const std::string& text) {
    auto relationship = createRelationshipForTargetTargetModeRelationshipType(
        slideFileName, HSOfficePackageRelationship::Internal, kRelationshipType_PPT_Slide);
    return filledSnippet("PPTLinkTextBoxItem.xml",
                         {{"__LINK__ID__", relationship->relationshipID()},
                          {"__LINK__TEXT__", officexml::escaped(text)},
                          {"__ACTION__ATTRIBUTE__", "action=\"ppaction://hlinksldjump\""}});
}

// Returns the slide's timing element, adding one from the template if there is none and create is
// true. With create false it is a pure lookup. The tree is changed without a call to
// setXMLPartDocument, so the part's bytes stay as they were until a caller writes the document
// back.
XMLElement HSOfficePackagePart::powerPoint_timingAddIfNeed(bool create) {
    XMLDocument xml = XMLPartDocument();
    if (!xml)
        return {};
    bool failed = false;
    auto found = officexml::nodes(xml, "//p:timing", &failed);
    if (!found.empty())
        return found.back().asElement();
    // A failed query does not prove that timing is absent, and adding one then could leave the
    // slide with two.
    if (failed || !create)
        return {};
    std::string path = officeXMLResourcePath("PPTVideoTiming.xml");
    XMLDocument timing = path.empty() ? XMLDocument() : XMLDocument::withContentsOfFile(path, XMLDocumentTidyXML);
    XMLElement root = timing ? timing.rootElement() : XMLElement();
    if (!root)
        return {};
    // The element still belongs to the template's document and must be released before it can get
    // a new parent.
    root.detach();
    xml.rootElement().addChild(root);
    return root;
}

void HSOfficePackagePart::powerPoint_AddVideoTiming(int32_t shapeId) {
    XMLElement timing = powerPoint_timingAddIfNeed(true);
    // The path is relative to the timing element. If existing timing lacks this list, nothing is
    // added.
    XMLElement list = timing ? officexml::lastElement(timing, "p:tnLst/p:par/p:cTn/p:childTnLst") : XMLElement();
    if (!list)
        return;
    Values values = {{"__VIDEO__SPID__", number(shapeId)}};
    // Gives the sequence entries IDs of their own: shape 7 gets 70 to 75. Two shapes cannot
    // collide, because the last digit stays below 10. Widening to 64 bits comes before the
    // multiplication, so large shape IDs do not overflow.
    for (int i = 0; i < 6; ++i)
        values.push_back({"__VIDEO__SEQ__ID" + std::to_string(i) + "__", number(int64_t(shapeId) * 10 + i)});
    XMLElement wrapper = filledSnippet("PPTVideoTimingItem.xml", values);
    if (!wrapper)
        return;
    // The template's root is just a carrier for several siblings; its children are moved into the
    // list and the root is dropped.
    for (XMLElement child : wrapper.childElements()) {
        child.detach();
        list.addChild(child);
    }
}
