/*
 * Writes a document as an intermediate XML tree. Branches are numbered first, then saved
 * recursively from the roots with their text, times, appearance and resources, followed by
 * document-level comments, project data and a summary. The numbers in m_numbers serve as branch
 * ids and as relation targets, so they must exist before the first branch is written. Many values
 * equal to a default, and most empty ones, are left out to keep the tree small. Project data is
 * delegated to the installed QXIntermediateProjectPart, called at fixed points of the walk.
 */
#include "importexport/QXPlexmoraExporter.h"

#include "importexport/QXIntermediateProjectPart.h"
#include "importexport/QXIntermediateXML.h"
#include "model/QXBranchNode.h"
#include "model/QXCommentNode.h"
#include "model/QXConnectionNode.h"
#include "model/QXDocumentNode.h"
#include "model/QXPictureNode.h"
#include "model/QXReferenceNode.h"
#include "model/QXStyleNode.h"
#include "platform/foundation/Base64.h"
#include "platform/text/RTFWriter.h"
#include "utilities/QXCustomXMLAttributes.h"

using namespace QXIntermediateXML;

namespace {

const platform::Color DefaultTaskFill = platform::Color::rgb(0.70588, 0.60392, 0.55686);

// An attribute is left out rather than written empty, which lets callers pass optional values
// without testing them.
void setNotEmpty(platform::XMLElement& element, const std::string& name, const std::string& value) {
    if (!value.empty())
        element.setAttribute(name, value);
}

// The map colour, empty when the colour is none or has the default's text.
std::string colorToHex(const std::optional<platform::Color>& color, const platform::Color& defaultColor) {
    // The comparison is made on the texts, so a colour that differs from the default by less than
    // the text can show also counts as the default.
    if (!color)
        return {};
    auto text = mapColorString(*color);
    return text == mapColorString(defaultColor) ? std::string() : text;
}

// Text without the prefix comes back unchanged, so a bare path passes through whole.
std::string withoutPrefix(const std::string& text, std::string_view prefix) {
    return text.starts_with(prefix) ? text.substr(prefix.size()) : text;
}

} // namespace

// Callers go on filling the returned element after it was added, so it has to refer to the same
// node as the tree. Without a parent it stays detached until the caller adds it.
platform::XMLElement QXPlexmoraExporter::XMLNode(const std::string& name, platform::XMLElement* parent) {
    platform::XMLElement element(qualifiedName(name), NamespaceURI);
    if (parent)
        parent->addChild(element);
    return element;
}

platform::XMLDocument QXPlexmoraExporter::createXMLDocument() {
    platform::XMLElement root(qualifiedName(RootName), NamespaceURI);
    root.addNamespace("xsi", SchemaInstanceURI);
    // schemaLocation holds pairs of a namespace and a location; here NamespaceURI serves as both
    // halves.
    root.setAttribute("xsi:schemaLocation", std::string(NamespaceURI) + " " + NamespaceURI, SchemaInstanceURI);
    platform::XMLDocument document(root);
    document.setVersion("1.0");
    return document;
}

platform::XMLDocument QXPlexmoraExporter::intermediateXMLDocument() {
    auto document = createXMLDocument();
    // The root is filled through this element while the document is what gets returned, so both
    // must share the same nodes.
    auto root = document.rootElement();
    generateIntermediateXMLElement(root);
    return document;
}

void QXPlexmoraExporter::generateIntermediateXMLElement(platform::XMLElement& root) {
    // Keys are plain branch pointers, valid for this document's current branches only. The map is
    // emptied before numbering, in case an earlier run ended early, and again at the end so that
    // no pointer is kept.
    m_numbers.clear();
    // Ids start at "1" in the order of allBranches(): the third branch there gets "3", whatever
    // its depth. Numbering all of them up front lets a relation name a branch that is written
    // later.
    int64_t number = 0;
    for (const auto& branch : m_document.allBranches())
        m_numbers[branch.get()] = std::to_string(++number);

    // A document without a style writes none of these attributes.
    if (auto style = m_document.style()) {
        setNotEmpty(root, "PageColor", colorToHex(style->documentPageColor(), platform::Color::whiteColor()));
        setBoolValueForAttribute(root, style->documentWordWrap(), "WordWrapText");
        // The value is cut to an integer before it is compared, so a gap of 25.6 would count as 25
        // and be left out. The vertical gap and the minimum length work the same way with 8.
        if (int gap = static_cast<int>(style->documentGapHorizontal()); gap != 25)
            setIntValueForAttribute(root, gap, "HorizontalGap");
        if (int gap = static_cast<int>(style->documentGapVertical()); gap != 8)
            setIntValueForAttribute(root, gap, "VerticalGap");
        if (int length = static_cast<int>(style->documentBranchMinLength()); length != 8)
            setIntValueForAttribute(root, length, "MinimumBranchLength");
        if (!style->documentShowsBranchConnections())
            root.setAttribute("ShowBranchConnections", "0");
    }
    // Only 3, 5 and 6 have names of their own; any other scale is written as "Standard".
    auto scale = m_document.timeScaleType();
    root.setAttribute("Time", scale == 3   ? "Historic"
                              : scale == 5 ? "TaskManagement"
                              : scale == 6 ? "ProjectManagement"
                                           : "Standard");
    // The Roots element is written even when the document has no root branches.
    auto roots = XMLNode("Roots", &root);
    for (const auto& branch : m_document.rootBranches())
        saveNode(*branch, roots);
    saveDocumentResources(root);
    auto& projectPart = QXIntermediateProjectPart::installed();
    projectPart.writeTaskResources(m_document, root);
    projectPart.writeProject(m_document, root);
    saveSummeryInfo(root);
    m_numbers.clear();
}

// Calls itself for the children, so the XML nests as deeply as the map. It relies on m_numbers
// being filled: a branch missing there would get an empty number and so no Id.
void QXPlexmoraExporter::saveNode(QXBranchNode& branch, platform::XMLElement& parent) {
    auto element = XMLNode("Branch", &parent);
    setNotEmpty(element, "Id", m_numbers[&branch]);
    saveBranchText(branch, element);
    saveComment(branch, element);
    saveTimeInfo(branch, element);
    if (!branch.includeInExport())
        element.setAttribute("IncludeInExport", "0");
    // The priority is left out at 500, but the percentage is written for every branch, 0 included.
    if (branch.priority() != 500)
        setIntegerValueForAttribute(element, branch.priority(), "Priority");
    setIntegerValueForAttribute(element, branch.complete(), "PercentComplete");
    saveAppearance(branch, element);
    QXIntermediateProjectPart::installed().writeAssignments(branch, element);
    saveBranchResources(branch, element);
    if (!branch.branches().empty()) {
        auto subBranches = XMLNode("SubBranches", &element);
        for (const auto& child : branch.branches())
            saveNode(*child, subBranches);
    }
}

void QXPlexmoraExporter::saveBranchText(QXBranchNode& branch, platform::XMLElement& element) {
    auto text = XMLNode("BranchText", &element);
    setStringValue(text, branch.title());
    auto style = branch.style();
    if (!style)
        return;
    // A missing colour attribute can mean either no colour or the default one; the output does not
    // tell them apart.
    setNotEmpty(text, "Color", colorToHex(style->branchTextColor(), platform::Color::blackColor()));
    setNotEmpty(text, "BackgroundColor", colorToHex(style->branchTextBackgroundColor(), platform::Color::clearColor()));
    // Alignment is left out at 2, while a font is written whenever the style has one, with no
    // default to compare against.
    if (auto alignment = style->branchTextAlignment(); alignment != 2)
        setIntValueForAttribute(text, static_cast<int>(alignment), "Alignment");
    if (auto font = style->branchTextFont())
        text.setAttribute("Font", fontStringForFont(*font));
}

void QXPlexmoraExporter::saveComment(QXBranchNode& branch, platform::XMLElement& element) {
    auto text = branch.commentText();
    // An empty comment is treated like none, so no Comment element appears.
    if (!text || text->empty())
        return;
    auto comment = XMLNode("Comment", &element);
    setStringValue(comment, *text);
    // Comments keep no geometry of their own in the model: the reader's "not given" values.
    comment.setAttribute("Left", "-1");
    comment.setAttribute("Top", "-1");
}

void QXPlexmoraExporter::saveTimeInfo(QXBranchNode& branch, platform::XMLElement& element) {
    // One date is enough for the element: a branch with only an end gets TimeInfo with End and no
    // Start.
    if (branch.beginDate() || branch.endDate()) {
        auto timeInfo = XMLNode("TimeInfo", &element);
        if (branch.beginDate())
            timeInfo.setAttribute("Start", dateTimeToXMLDateTime(*branch.beginDate()));
        if (branch.endDate())
            timeInfo.setAttribute("End", dateTimeToXMLDateTime(*branch.endDate()));
    }
    // Called even for a branch without dates. The numbers are handed over so that the project part
    // can name other branches by the ids used here.
    QXIntermediateProjectPart::installed().writeTimeInfo(branch, element, m_numbers);
}

void QXPlexmoraExporter::saveAppearance(QXBranchNode& branch, platform::XMLElement& element) {
    // The names are joined by semicolons without one at either end: "a" and "b" give "a;b".
    if (!branch.icons().empty()) {
        std::string icons;
        for (const auto& icon : branch.icons())
            icons += (icons.empty() ? "" : ";") + icon;
        element.setAttribute("Icons", icons);
    }
    auto style = branch.style();
    if (style && style->branchCollapsed())
        element.setAttribute("Collapsed", "1");
    if (style && style->boundaryShow()) {
        auto boundary = XMLNode("Boundary", &element);
        // Boundary colours are written whenever they have a text; unlike the branch colours they
        // are not compared with a default.
        setNotEmpty(boundary, "Color", NSHexRGBFromColor(style->boundaryLineColor()));
        setNotEmpty(boundary, "BackgroundColor", NSHexRGBFromColor(style->boundaryFillColor()));
    }
    // Only a picture that shows a file can be named by a path; a packed picture has no place in this format.
    if (const auto& picture = branch.picture(); picture && picture->targetRef().starts_with("file:")) {
        auto element2 = XMLNode("BranchPicture", &element);
        element2.setAttribute("Path", withoutPrefix(picture->targetRef(), "file:"));
        setNotEmpty(element2, "Name", picture->title());
        if (!picture->includeInExport())
            element2.setAttribute("IncludeInExport", "0");
        if (auto pictureStyle = picture->style()) {
            auto size = pictureStyle->pictureSize();
            // A size is written as a pair or not at all: a width of 120 with a height of 0 writes
            // neither.
            if (size.width > 0 && size.height > 0) {
                setDoubleValueForAttribute(element2, size.width, "Width");
                setDoubleValueForAttribute(element2, size.height, "Height");
            }
            if (pictureStyle->pictureOpacity() != 1.0f)
                setFloatValueForAttribute(element2, pictureStyle->pictureOpacity(), "Opacity");
        }
    }
}

void QXPlexmoraExporter::saveBranchResources(QXBranchNode& branch, platform::XMLElement& element) {
    // Starts as a null element and is created by the first item, so a branch with nothing to list
    // gets no empty BranchResources. Each call wraps the new element in its own ResourceItem.
    platform::XMLElement resources;
    auto item = [&](const std::string& name) {
        if (!resources)
            resources = XMLNode("BranchResources", &element);
        auto resourceItem = XMLNode("ResourceItem", &resources);
        return XMLNode(name, &resourceItem);
    };
    for (const auto& note : branch.textnotes()) {
        auto text = note->text();
        auto rtf = item("RtfText");
        setNotEmpty(rtf, "Name", note->storedTitle());
        if (!note->includeInExport())
            rtf.setAttribute("IncludeInExport", "0");
        // The note is stored twice: as plain text in the attribute, and with its formatting as
        // base64 of the RTF in the element's content.
        rtf.setAttribute("PlainText", text.string());
        auto data = platform::RTFWriter::write(text, {0, text.length()}, note->attributes()).rtf;
        rtf.setStringValue(platform::base64Encode(data));
    }
    for (const auto& attachment : branch.attachments()) {
        const auto& target = attachment->targetRef();
        auto location = QXReferenceNode::locationForTargetRef(target);
        // Web and mail targets are hyperlinks by nature, and a file becomes one when it is shown
        // as a button. Such a file is still written with Path: "file:/maps/a.pdf" gives a
        // Hyperlink with Path "/maps/a.pdf".
        bool link = attachment->htmlShowAsButton() || location == QXTargetURL || location == QXTargetMail;
        auto entry = item(link ? "Hyperlink" : "Attachment");
        if (location == QXTargetURL)
            entry.setAttribute("Url", target);
        else if (location == QXTargetMail)
            entry.setAttribute("Email", withoutPrefix(target, "mailto:"));
        else
            entry.setAttribute("Path", withoutPrefix(target, "file:"));
        setNotEmpty(entry, "Name", attachment->title());
        if (!attachment->includeInExport())
            entry.setAttribute("IncludeInExport", "0");
    }
    for (const auto& connection : branch.connections()) {
        auto target = connection->targetNode();
        // The isBranch() test must come before the cast. A target that is gone, is not a branch or
        // has no number gives an empty text, and the connection is skipped rather than written
        // with a Target that leads nowhere.
        auto number = target && target->isBranch() ? m_numbers[static_cast<QXBranchNode*>(target.get())] : "";
        if (number.empty())
            continue;
        auto relation = item("Relation");
        relation.setAttribute("Target", number);
        if (auto style = connection->style()) {
            setIntValueForAttribute(relation, static_cast<int>(style->connectionLineWidth()), "LineWidth");
            setNotEmpty(relation, "LineColor", NSStringFromColor(style->connectionColor()));
            setNotEmpty(relation, "HoverColor", NSStringFromColor(style->connectionHoverColor()));
        }
    }
    // Passes the branch element, not resources, which is still null when no item was made;
    // saveFloatingComment() finds or creates the container itself.
    for (const auto& comment : m_document.commentsLinkedTo(&branch))
        saveFloatingComment(*comment, element);
}

// The cast is unchecked, so the caller must pass a comment node. The container's name decides the
// kind of resources: the root element gets DocumentResources, any other element BranchResources.
void QXPlexmoraExporter::saveFloatingComment(QXNode& node, platform::XMLElement& container) {
    auto& comment = static_cast<QXCommentNode&>(node);
    const bool atDocument = container.name() == qualifiedName(RootName);
    auto resources = XMLNode(atDocument ? "DocumentResources" : "BranchResources");
    // An existing resources element is reused, so floating comments join the notes and attachments
    // already written and a second comment does not open a second block. The new element is
    // attached only when none is found.
    if (auto existing = findChild(container, atDocument ? "DocumentResources" : "BranchResources"))
        resources = existing;
    else
        container.addChild(resources);
    auto item = XMLNode("ResourceItem", &resources);
    auto element = XMLNode("FloatingComment", &item);
    setStringValue(element, comment.title());
    if (auto style = comment.style()) {
        setNotEmpty(element, "LineColor", NSStringFromColor(style->floatingLineColor()));
        setNotEmpty(element, "TextColor", NSStringFromColor(style->branchTextColor()));
        setNotEmpty(element, "BackgroundColor", NSStringFromColor(style->floatingFrameBackgroundColor()));
        setNotEmpty(element, "BorderColor", NSStringFromColor(style->floatingFrameColor()));
        setIntValueForAttribute(element, static_cast<int>(style->floatingLineWidth()), "LineWidth");
    }
}

void QXPlexmoraExporter::saveDocumentResources(platform::XMLElement& root) {
    // Takes the comments without a target and those that point at the document itself. Comments
    // linked to a branch are left to saveBranchResources(), which keeps them from appearing twice.
    for (const auto& comment : m_document.comments())
        if (!comment->floatingTargetNode() || comment->floatingTargetNode() == &m_document)
            saveFloatingComment(*comment, root);
}

void QXPlexmoraExporter::saveSummeryInfo(platform::XMLElement& root) {
    auto summary = XMLNode("SummeryInfo", &root);
    // The date is taken at the moment of writing, so two exports of an unchanged document can
    // differ here.
    summary.setAttribute("CurrentDate", dateTimeToXMLDateTime(HSDateTime::currentDate()));
    setNotEmpty(summary, "Title", m_document.documentTitle());
}
