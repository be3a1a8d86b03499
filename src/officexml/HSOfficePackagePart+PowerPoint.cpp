/*
 * Finds slides, layouts and shapes by querying a part's parsed XML, and appends shapes to a slide.
 * The methods expect to be called on the right kind of part: a presentation for the slide list, a
 * slide for its layout and shapes, a layout for the placeholder lookups. A typical path runs from
 * the presentation to a slide, on to its layout, and then to a shape there.
 */
#include "officexml/HSOfficePackagePart.h"

#include "officexml/HSOfficePackage.h"
#include "officexml/OfficePackageConstants.h"
#include "officexml/OfficeXPath.h"

#include <cstdlib>

using platform::XMLDocument;
using platform::XMLElement;
using platform::XMLNode;
using namespace officexml;

namespace {

// Gives an empty element both when the part has no readable XML and when nothing matches.
XMLElement lastElementIn(HSOfficePackagePart& part, const std::string& xpath) {
    XMLDocument xml = part.XMLPartDocument();
    return xml ? lastElement(xml, xpath) : XMLElement();
}

} // namespace

// Skips as many characters as the prefix has and reads the digits that follow: "slide12.xml" with
// "slide" gives 12, and "slide.xml" gives 0. The prefix is not compared, so the caller must know
// that the name starts with it.
int64_t HSOfficePackagePart::numberAfterPrefix(const std::string& prefix) const {
    std::string name = fileName();
    size_t dot = name.rfind('.');
    std::string stem = dot == std::string::npos ? name : name.substr(0, dot);
    if (stem.size() <= prefix.size())
        return 0;
    return std::atoll(stem.c_str() + prefix.size());
}

// Follows the order of the slide ID list, not file names or numbers. An ID that leads to no part
// is skipped, so the result can be shorter than the list.
std::vector<std::shared_ptr<HSOfficePackagePart>> HSOfficePackagePart::powerPoint_Slides() {
    std::vector<std::shared_ptr<HSOfficePackagePart>> slides;
    XMLDocument xml = XMLPartDocument();
    for (const XMLNode& id : nodes(xml, "/p:presentation/p:sldIdLst/p:sldId/@r:id"))
        if (auto slide = partForRelationshipID(id.stringValue()))
            slides.push_back(slide);
    return slides;
}

std::shared_ptr<HSOfficePackagePart> HSOfficePackagePart::powerPoint_SlideLayout() {
    auto layouts = relationshipsForType(kRelationshipType_PPT_SlideLayout);
    if (layouts.empty())
        return nullptr;
    // The target is relative to this part's folder and has to be resolved before the package can
    // look it up.
    return m_package->partForPath(partNameForTarget(layouts.back()->targetPath()));
}

XMLElement HSOfficePackagePart::powerPoint_SlideShapeById(const std::string& identifier) {
    // xpathLiteral turns the value into a quoted literal, so quotes inside it cannot end the
    // expression early.
    return lastElementIn(*this, "//p:cSld/p:spTree/p:sp[p:nvSpPr/p:cNvPr/@id = " + xpathLiteral(identifier) + "]");
}

XMLElement HSOfficePackagePart::powerPoint_SlideShapeByName(const std::string& name) {
    return lastElementIn(*this, "//p:cSld/p:spTree/p:sp[p:nvSpPr/p:cNvPr/@name = " + xpathLiteral(name) + "]");
}

void HSOfficePackagePart::powerPoint_addShape(const XMLElement& shape) {
    XMLDocument xml = XMLPartDocument();
    XMLElement tree = xml ? lastElement(xml, "//p:cSld/p:spTree") : XMLElement();
    if (!tree)
        return;
    tree.addChild(shape);
    // Writing the document back refreshes the part's bytes and marks them for saving; changing the
    // tree alone does neither.
    setXMLPartDocument(xml);
}

XMLElement HSOfficePackagePart::powerPoint_SlideLayoutShapeById(const std::string& identifier) {
    return lastElementIn(*this, "/p:sldLayout/p:cSld/p:spTree/p:sp[p:nvSpPr/p:cNvPr/@id =" + xpathLiteral(identifier) + "]");
}

// The index is compared as text, and a placeholder without an idx attribute does not match.
XMLElement HSOfficePackagePart::powerPoint_SlideLayoutShapeByTypeIndex(const std::string& type, uint32_t index) {
    return lastElementIn(*this, "/p:sldLayout/p:cSld/p:spTree/p:sp[p:nvSpPr/p:nvPr/p:ph/@type =" + xpathLiteral(type) +
                                    " and p:nvSpPr/p:nvPr/p:ph/@idx ='" + std::to_string(index) + "']");
}

// Tells failure from absence: nullopt means that there was no document or the query failed, an
// empty vector that the layout has no such placeholder.
std::optional<std::vector<XMLElement>> HSOfficePackagePart::powerPoint_SlideLayoutShapesByType(const std::string& type) {
    XMLDocument xml = XMLPartDocument();
    bool failed = false;
    auto found = nodes(xml, "/p:sldLayout/p:cSld/p:spTree/p:sp[p:nvSpPr/p:nvPr/p:ph/@type =" + xpathLiteral(type) + "]",
                       &failed);
    if (failed || !xml)
        return std::nullopt;
    std::vector<XMLElement> shapes;
    for (const XMLNode& node : found)
        if (node.isElement())
            shapes.push_back(node.asElement());
    return shapes;
}

XMLElement HSOfficePackagePart::powerPoint_SlideLayoutShapeByName(const std::string& name) {
    return lastElementIn(*this, "/p:sldLayout/p:cSld/p:spTree/p:sp[p:nvSpPr/p:cNvPr/@name =" + xpathLiteral(name) + "]");
}
