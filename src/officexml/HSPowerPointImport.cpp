/*
 * Reads names, texts and relationship ids out of slide shapes, pictures and paragraphs with XPath
 * queries relative to the element passed in. Connections take two steps: the shape gives its
 * linked paragraphs, then each paragraph gives its name and relationship id. The ids are only
 * strings here; the slide part that holds the relationships has to resolve them. Nothing is cached
 * or changed.
 */
#include "officexml/HSPowerPointImport.h"

#include "importexport/HSPowerPointUtility.h"
#include "officexml/HSPowerPointShape.h"
#include "officexml/OfficeXPath.h"

using platform::MutableAttributedString;
using platform::XMLElement;
using platform::XMLNode;
using officexml::lastString;

namespace {

std::vector<XMLElement> elementsAt(const XMLNode& context, const std::string& xpath) {
    std::vector<XMLElement> result;
    for (const XMLNode& node : officexml::nodes(context, xpath))
        if (node.isElement())
            result.push_back(node.asElement());
    return result;
}

} // namespace

std::optional<std::string> powerPoint_commentName(const XMLElement& shape) {
    return lastString(shape, "p:nvSpPr/p:cNvPr/@name");
}

// None means the shape has no p:txBody; a body without text gives an empty string instead.
std::optional<std::string> powerPoint_commentText(const XMLElement& shape) {
    XMLElement body = officexml::lastElement(shape, "p:txBody");
    if (!body)
        return std::nullopt;
    return _pptx_wordMLToString(body);
}

// The comparison holds if at least one run in the paragraph has the slide-jump action, so a
// paragraph mixing plain and linked runs is returned whole.
std::vector<XMLElement> powerPoint_connections(const XMLElement& shape) {
    return elementsAt(shape, "p:txBody/a:p[a:r/a:rPr/a:hlinkClick/@action = 'ppaction://hlinksldjump']");
}

// With several runs the last one counts: "Go to " followed by "Slide 3" gives "Slide 3".
std::optional<std::string> powerPoint_connectionName(const XMLElement& paragraph) {
    return lastString(paragraph, "a:r/a:t");
}

std::optional<std::string> powerPoint_connectionRelationId(const XMLElement& paragraph) {
    return lastString(paragraph, "a:r/a:rPr/a:hlinkClick/@r:id");
}

std::optional<std::string> powerPoint_attachmentName(const XMLElement& paragraph) {
    return lastString(paragraph, "a:r/a:t");
}

std::optional<std::string> powerPoint_attachmentRelationId(const XMLElement& paragraph) {
    return lastString(paragraph, "a:r/a:rPr/a:hlinkClick/@r:id");
}

std::optional<std::string> powerPoint_imageName(const XMLElement& picture) {
    return lastString(picture, "p:nvPicPr/p:cNvPr/@name");
}

std::optional<std::string> powerPoint_imageDescription(const XMLElement& picture) {
    return lastString(picture, "p:nvPicPr/p:cNvPr/@descr");
}

std::optional<std::string> powerPoint_imageRelationId(const XMLElement& picture) {
    return lastString(picture, "p:blipFill/a:blip/@r:embed");
}

std::optional<std::string> powerPoint_mediaAttachmentName(const XMLElement& picture) {
    return lastString(picture, "p:nvPicPr/p:cNvPr/@name");
}

// A linked video file comes first, because the picture's embedded image is then merely its
// preview. Without a video link the embedded image is itself the attachment.
std::optional<std::string> powerPoint_mediaAttachmentRelationId(const XMLElement& picture) {
    if (auto link = lastString(picture, "p:nvPicPr/p:nvPr/a:videoFile/@r:link"))
        return link;
    return lastString(picture, "p:blipFill/a:blip/@r:embed");
}

std::optional<std::string> powerPoint_buttonName(const XMLElement& shape) {
    return lastString(shape, "p:txBody/a:p/a:r/a:t");
}

std::optional<std::string> powerPoint_buttonRelationId(const XMLElement& shape) {
    return lastString(shape, "p:nvSpPr/p:cNvPr/a:hlinkClick/@r:id");
}

std::vector<std::string> powerPoint_bulletList(const XMLElement& shape) {
    XMLElement body = officexml::lastElement(shape, "p:txBody");
    std::string text = body ? _pptx_wordMLToString(body) : std::string();
    // Text that is empty or only newlines yields an empty list, not a list with one empty bullet.
    size_t first = text.find_first_not_of('\n');
    if (first == std::string::npos)
        return {};
    text = text.substr(first, text.find_last_not_of('\n') - first + 1);
    std::vector<std::string> bullets;
    size_t start = 0;
    // Blank paragraphs between bullets are kept: "\nOne\n\nTwo\n" is trimmed to "One\n\nTwo" and
    // gives "One", "" and "Two". On the last piece end is npos, and substr cuts the oversized
    // length to what remains.
    while (true) {
        size_t end = text.find('\n', start);
        bullets.push_back(text.substr(start, end - start));
        if (end == std::string::npos)
            return bullets;
        start = end + 1;
    }
}

MutableAttributedString powerPoint_wordMLToText(const XMLElement& textBody) {
    return drawingml::_pptx_wordMLToText(textBody);
}
