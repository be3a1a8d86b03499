/*
 * Reads a slide back for import by sorting its shapes into bullet lists, branch images, floating
 * items, links, buttons and media. Sorting rests on marker names beginning with "_QX_", on the
 * "_QX_Attachment" description and on link actions. The "wild" queries take pictures that lack
 * those marks. The relationship IDs found in the returned elements can then be turned into a
 * target or into bytes with the two methods at the end.
 */
#include "officexml/HSOfficePackagePart.h"

#include "officexml/CurrentOfficePackage.h"
#include "officexml/HSOfficePackage.h"
#include "officexml/HSPowerPointShape.h"
#include "officexml/OfficeXPath.h"

using platform::Data;
using platform::XMLDocument;
using platform::XMLElement;
using platform::XMLNode;

namespace {

// Matches that are not elements are dropped, so asElement is called on elements alone.
std::vector<XMLElement> elementsIn(HSOfficePackagePart& part, const std::string& xpath) {
    std::vector<XMLElement> result;
    XMLDocument xml = part.XMLPartDocument();
    for (const XMLNode& node : officexml::nodes(xml, xpath))
        if (node.isElement())
            result.push_back(node.asElement());
    return result;
}

} // namespace

std::optional<std::string> HSOfficePackagePart::powerPoint_slideName() {
    return officexml::lastString(XMLPartDocument(), "//p:cSld/@name");
}

std::optional<std::string> HSOfficePackagePart::powerPoint_slideTitle() {
    // Only a placeholder whose type is exactly 'title' counts, and the last one wins if there are
    // several.
    XMLElement body = officexml::lastElement(
        XMLPartDocument(), "//p:spTree/p:sp[p:nvSpPr/p:nvPr/p:ph/@type = 'title']/p:txBody");
    if (!body)
        return std::nullopt;
    return _pptx_wordMLToString(body);
}

// Shapes with the marker name take priority, and finding one also sets QXExported. The fallback
// for other slides leaves that flag as it was, so code that reads the flag depends on this call
// having run.
std::vector<XMLElement> HSOfficePackagePart::powerPoint_bulletShapes() {
    auto shapes = elementsIn(*this, "//p:sp[p:nvSpPr/p:cNvPr/@name = '_QX_BulletList_']");
    if (!shapes.empty()) {
        QXExported = true;
        return shapes;
    }
    // Without the marker, a shape passes as a bullet list if its text has a list style and at
    // least one paragraph sets a bullet colour, no bullet, or a bullet font that follows the text.
    return elementsIn(*this, "//p:sp[p:txBody/a:lstStyle and ( p:txBody/a:p/a:pPr/a:buClr or "
                             "p:txBody/a:p/a:pPr/a:buNone or p:txBody/a:p/a:pPr/a:buFontTx )]");
}

XMLElement HSOfficePackagePart::powerPoint_branchImage() {
    auto found = elementsIn(*this, "//p:pic[starts-with(p:nvPicPr/p:cNvPr/@name, '_QX_') and "
                                   "contains(p:nvPicPr/p:cNvPr/@name, '_branch_')]");
    // If several pictures match, the last one is used.
    return found.empty() ? XMLElement() : found.back();
}

std::vector<XMLElement> HSOfficePackagePart::powerPoint_floatingImages() {
    return elementsIn(*this, "//p:pic[starts-with(p:nvPicPr/p:cNvPr/@name, '_QX_') and "
                             "contains(p:nvPicPr/p:cNvPr/@name, '_floating_')]");
}

std::vector<XMLElement> HSOfficePackagePart::powerPoint_floatingComments() {
    return elementsIn(*this, "//p:sp[starts-with(p:nvSpPr/p:cNvPr/@name, '_QX_') and "
                             "contains(p:nvSpPr/p:cNvPr/@name, '_Comment_')]");
}

// An XPath comparison with a set of nodes is true if one of them matches. A link box with a single
// slide jump among its runs is therefore a connection shape.
std::vector<XMLElement> HSOfficePackagePart::powerPoint_connectionShapes() {
    return elementsIn(*this, "//p:sp[p:nvSpPr/p:cNvPr/@name = '_QX_LinkTextBox_' and "
                             "p:txBody/a:p/a:r/a:rPr/a:hlinkClick/@action = 'ppaction://hlinksldjump']");
}

std::vector<XMLElement> HSOfficePackagePart::powerPoint_attachments() {
    std::vector<XMLElement> paragraphs;
    // The not() makes this the exact complement of powerPoint_connectionShapes among the link
    // boxes, so a box is handled by one of the two. A box mixing a slide jump with other links
    // goes to the connections and yields no paragraphs here. The result holds paragraphs, not
    // shapes, because one box can carry several links.
    for (const XMLElement& shape :
         elementsIn(*this, "//p:sp[p:nvSpPr/p:cNvPr/@name = '_QX_LinkTextBox_' and "
                           "not(p:txBody/a:p/a:r/a:rPr/a:hlinkClick/@action = 'ppaction://hlinksldjump')]"))
        for (const XMLNode& node : officexml::nodes(shape, "p:txBody/a:p[a:r/a:rPr/a:hlinkClick/@r:id]"))
            if (node.isElement())
                paragraphs.push_back(node.asElement());
    return paragraphs;
}

std::vector<XMLElement> HSOfficePackagePart::powerPoint_buttons() {
    return elementsIn(*this, "//p:sp[starts-with(p:nvSpPr/p:cNvPr/@name, '_QX_Button') and "
                             "not(p:txBody/a:p/a:r/a:rPr/a:hlinkClick/@action = 'ppaction://hlinksldjump')]");
}

std::vector<XMLElement> HSOfficePackagePart::powerPoint_mediaAttachments() {
    return elementsIn(*this, "//p:pic[p:nvPicPr/p:cNvPr/@descr = '_QX_Attachment']");
}

// A picture without a descr attribute also passes, since not() of a comparison with nothing is
// true. Excluding the "_QX_" names keeps branch and floating images out.
std::vector<XMLElement> HSOfficePackagePart::powerPoint_wildMediaAttachments() {
    return elementsIn(*this, "//p:pic[not(p:nvPicPr/p:cNvPr/@descr = '_QX_Attachment') and "
                             "not(starts-with(p:nvPicPr/p:cNvPr/@name, '_QX_'))]");
}

// Wider than powerPoint_wildMediaAttachments: pictures with "_QX_" names are included.
std::vector<XMLElement> HSOfficePackagePart::powerPoint_wildAttachments() {
    return elementsIn(*this, "//p:pic[not(p:nvPicPr/p:cNvPr/@descr = '_QX_Attachment')]");
}

// Gives the target as stored, for internal and external relationships alike. An internal one may
// still be relative to this part's folder.
std::optional<std::string> HSOfficePackagePart::powerPoint_pathForRelationId(const std::string& relationshipID) {
    auto relationship = relationshipForID(relationshipID);
    if (!relationship)
        return std::nullopt;
    return relationship->targetPath();
}

std::optional<Data> HSOfficePackagePart::powerPoint_dataForRelationId(const std::string& relationshipID) {
    auto relationship = relationshipForID(relationshipID);
    // An external target lies outside the package, so there is no part to read.
    if (!relationship || relationship->targetMode() != HSOfficePackageRelationship::Internal)
        return std::nullopt;
    auto part = m_package->partForPath(partNameForTarget(relationship->targetPath()));
    if (!part)
        return std::nullopt;
    // This can still be empty when the part exists but its bytes could not be read.
    return part->data();
}
