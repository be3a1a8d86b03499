#include "importexport/QXZVXMLDocumentImporter.h"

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
#include "platform/foundation/Format.h"
#include "platform/text/HTMLReader.h"
#include "platform/text/RTFReader.h"
#include "platform/text/TextUtilities.h"
#include "platform/xml/XMLStreamReader.h"
#include "platform/xml/XSLTStylesheet.h"
#include "utilities/QXCustomXMLAttributes.h"
#include "utilities/QuennixErrors.h"
#include "utilities/XMLTextRepair.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

using namespace QXIntermediateXML;
namespace fs = std::filesystem;

namespace {

std::string zvxmlLastPathComponent(const std::string& path) {
    auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string slashed(std::string path) {
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

std::string withoutExtension(const std::string& name) {
    auto dot = name.find_last_of('.');
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

std::string zvxmlPercentDecoded(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
            out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

bool zvxmlFileExists(const std::string& path) {
    std::error_code error;
    return !path.empty() && fs::exists(path, error);
}

std::optional<std::string> zvxmlAttribute(const platform::XMLElement& element, const std::string& name) {
    return attributeValue(element, name);
}

std::string attributeOr(const platform::XMLElement& element, const std::string& name, const std::string& value = {}) {
    return attributeValue(element, name).value_or(value);
}

// Whether the prolog declares entities: the internal subset of a document type declaration holding <!ENTITY
// before the first element.
constexpr size_t MaximumXMLLength = 10000000;

bool declaresEntities(const platform::Data& data) {
    auto text = data.view();
    auto doctype = text.find("<!DOCTYPE");
    if (doctype == std::string_view::npos)
        return false;
    for (size_t at = text.find('<', doctype + 1); at != std::string_view::npos; at = text.find('<', at + 1)) {
        if (text.compare(at, 8, "<!ENTITY") == 0)
            return true;
        if (at + 1 < text.size() && (std::isalpha(static_cast<unsigned char>(text[at + 1])) || text[at + 1] == '_'))
            return false;
    }
    return false;
}

} // namespace

// --- Validation ---

std::optional<platform::Data> QXZVXMLDocumentImporter::preparedSourceXML(const platform::Data& source,
                                                                         platform::Error* error,
                                                                         std::vector<std::string>* repairs) {
    if (declaresEntities(source)) {
        platform::setError(error, errorWithFailureReason("The document declares XML entities, which are not read."));
        return std::nullopt;
    }
    size_t notUTF8 = 0, references = 0;
    platform::Data data = withoutInvalidCharacterReferences(repairedUTF8(source, notUTF8), references);
    if (repairs && notUTF8 > 0)
        repairs->push_back(platform::format("The file holds %zu bytes that are not UTF-8; each was replaced by "
                                            "\xEF\xBF\xBD.",
                                            notUTF8));
    if (repairs && references > 0)
        repairs->push_back(platform::format("The file holds %zu references to characters that XML does not allow; "
                                            "they were left out.",
                                            references));
    return data;
}

std::optional<std::string> QXZVXMLDocumentImporter::rootElementName(const platform::Data& data) {
    platform::XMLStreamReader reader(data);
    if (reader.next() != platform::XMLStreamReader::Event::StartElement)
        return std::nullopt;
    return reader.name();
}

platform::XMLDocument QXZVXMLDocumentImporter::parseSourceXML(const platform::Data& source, bool tidy,
                                                              platform::Error* error, std::vector<std::string>* repairs,
                                                              const platform::XMLDocument::ChildRead& childRead,
                                                              size_t depth) {
    platform::Error local;
    platform::Error& slot = error ? *error : local;
    auto prepared = preparedSourceXML(source, &slot, repairs);
    if (!prepared)
        return {};
    const platform::Data& data = *prepared;
    // Beyond 10 MB the parser may stop at its bound on looking ahead (long values), and a repair would then keep
    // only what came before: a larger file is read only when it is well-formed, and refused otherwise with what the
    // parser found wrong.
    const bool large = data.length() > MaximumXMLLength;
    const bool repair = tidy && !large;
    slot = {};
    const unsigned options = repair ? unsigned(platform::XMLDocumentTidyXML) : 0u;
    auto document = childRead ? platform::XMLDocument::withData(data, options, &slot, childRead, depth)
                              : platform::XMLDocument::withData(data, options, &slot);
    if (!document || !document.rootElement()) {
        if (slot.domain.empty())
            slot = errorWithFailureReason("The document is not XML.");
        return {};
    }
    if (repair) {
        // Tidied text keeps the parts before and after what did not read: a loss the user is told of.
        if (!slot.domain.empty() && repairs)
            repairs->push_back("The XML text was not well-formed and was repaired; parts of it may be missing or "
                               "changed (" +
                               (slot.failureReason.empty() ? slot.description : slot.failureReason) + ").");
        slot = {};
    } else if (!slot.domain.empty()) {
        return {};
    }
    return document;
}

bool QXZVXMLDocumentImporter::refusedByRootName(const platform::Data& data, const std::string& rootName,
                                                const std::string& type, platform::Error* error) {
    auto name = rootElementName(data);
    if (!name || *name == rootName || declaresEntities(data))
        return false;
    setLastError(wrongFormatError(type));
    if (error)
        *error = lastError();
    return true;
}

bool QXZVXMLDocumentImporter::isValidSourceData(const platform::Data& data, platform::Error* error) {
    m_sourceRepairs.clear();
    if (refusedByRootName(data, qualifiedName(RootName), QXFormatZVXML, error))
        return false;
    auto document = parseSourceXML(data, false, error, &m_sourceRepairs);
    if (!document)
        return false;
    if (document.rootElement().name() != qualifiedName(RootName)) {
        setLastError(wrongFormatError(QXFormatZVXML));
        if (error)
            *error = lastError();
        return false;
    }
    m_intermediateXmlDoc = document;
    return true;
}

std::string QXZVXMLDocumentImporter::plainTextOfHTML(const std::string& html) {
    auto text = platform::HTMLReader::read(platform::Data(std::string_view(html)));
    if (!text)
        return html;
    return platform::trimmedWhitespaceAndNewlines(text->string());
}

bool QXZVXMLDocumentImporter::transformDocument(platform::XMLDocument source, const std::string& styleSheet,
                                                platform::Error* error) {
    auto sheet = styleSheetNamed(styleSheet, "importers", error);
    if (!sheet)
        return false;
    // Handed over: a source nobody else holds is transformed without a copy.
    auto result = sheet.transform(std::move(source), {}, error);
    if (!result)
        return false;
    m_intermediateXmlDoc = result;
    return true;
}

bool QXZVXMLDocumentImporter::transformSourceData(const platform::Data& data, const std::string& rootName,
                                                  const std::string& type, const std::string& styleSheet, bool tidy,
                                                  platform::Error* error) {
    return transformSourceData(
        data, rootName, type,
        [&](platform::XMLDocument source, platform::Error* failure) {
            return transformDocument(std::move(source), styleSheet, failure) ? m_intermediateXmlDoc
                                                                               : platform::XMLDocument();
        },
        tidy, error);
}

bool QXZVXMLDocumentImporter::transformSourceData(const platform::Data& data, const std::string& rootName,
                                                  const std::string& type, const SourceReader& reader, bool tidy,
                                                  platform::Error* error) {
    m_sourceRepairs.clear();
    if (refusedByRootName(data, rootName, type, error))
        return false;
    auto document = parseSourceXML(data, tidy, error, &m_sourceRepairs);
    if (!document)
        return false;
    if (document.rootElement().name() != rootName) {
        setLastError(wrongFormatError(type));
        if (error)
            *error = lastError();
        return false;
    }
    auto intermediate = reader(std::move(document), error);
    if (!intermediate)
        return false;
    m_intermediateXmlDoc = intermediate;
    return true;
}

// --- Generation ---

std::shared_ptr<QXDocumentNode> QXZVXMLDocumentImporter::generateDocumentNode() {
    if (m_generated)
        return documentNode();
    auto root = m_intermediateXmlDoc ? m_intermediateXmlDoc.rootElement() : platform::XMLElement();
    if (!root || root.name() != qualifiedName(RootName))
        return failGeneration("Format cannot be converted.");
    beginDocument(root);
    importChildNodes(root, nullptr, "Roots");
    importExternal(root, *m_document, "DocumentResources");
    return finishDocument();
}

void QXZVXMLDocumentImporter::beginDocument(const platform::XMLElement& root) {
    m_generated = true;
    setProgress(0);
    m_document = std::make_shared<QXDocumentNode>();
    // The broadcaster is made first so that loading silences it: nobody hears of the building.
    m_document->observers();
    m_document->setLoading(true);
    m_document->disableUndo();

    importRootAttributes(root);
    // The project node is made only while undo is on; it must exist before the tasks are read.
    if (m_timeScaleType == QXDocumentNode::ProjectManagementTimeScale) {
        m_document->enableUndo();
        m_document->project();
        m_document->disableUndo();
    }
    auto& projectPart = QXIntermediateProjectPart::installed();
    projectPart.readTaskResources(*m_document, root);
    setProgress(0.2);
    if (auto project = findChild(root, "Project"); project && m_timeScaleType == 6)
        projectPart.readProject(*m_document, project);
    setProgress(0.4);
}

std::shared_ptr<QXDocumentNode> QXZVXMLDocumentImporter::finishDocument() {
    makeConnections();
    setProgress(0.9);
    QXIntermediateProjectPart::installed().readLinks(*m_document, m_intermediateXmlNodeNames);

    m_document->enableUndo();
    m_document->setLoading(false);
    for (const auto& repair : m_sourceRepairs)
        m_document->warningInfo(repair);
    setProgress(1.0);
    setDocumentNode(m_document);
    return m_document;
}

void QXZVXMLDocumentImporter::importRootAttributes(const platform::XMLElement& root) {
    auto style = m_document->style();
    if (!style)
        return;
    if (auto page = zvxmlAttribute(root, "PageColor"))
        if (auto color = colorFromString(*page))
            style->setDocumentPageColor(*color);
    style->setDocumentWordWrap(boolValueForAttributeValue(root, "WordWrapText", style->documentWordWrap()));
    style->setDocumentGapHorizontal(floatValueForAttributeValue(root, "HorizontalGap", style->documentGapHorizontal()));
    style->setDocumentGapVertical(floatValueForAttributeValue(root, "VerticalGap", style->documentGapVertical()));
    style->setDocumentBranchMinLength(
        floatValueForAttributeValue(root, "MinimumBranchLength", style->documentBranchMinLength()));
    style->setDocumentShowsBranchConnections(
        boolValueForAttributeValue(root, "ShowBranchConnections", style->documentShowsBranchConnections()));
    if (auto time = zvxmlAttribute(root, "Time")) {
        int32_t type = *time == "Historic" ? 3 : *time == "TaskManagement" ? 5 : *time == "ProjectManagement" ? 6 : 0;
        m_timeScaleType = type;
        m_document->setTimeScaleTypeWithoutCreatingPMEngine(type);
    }
}

bool QXZVXMLDocumentImporter::importChildNodes(const platform::XMLElement& element, QXBranchNode* parent,
                                               const std::string& elementName) {
    auto container = findChild(element, elementName);
    if (!container)
        return true;
    // Siblings are made first and attached as one list, so that attaching stays linear in their number; each
    // is then read with its subtree, in order.
    auto elements = container.elementsForName(qualifiedName("Branch"));
    std::vector<std::shared_ptr<QXBranchNode>> branches;
    branches.reserve(elements.size());
    for (const auto& child : elements)
        branches.push_back(makeBranch(child));
    if (parent)
        parent->setBranches(branches);
    else
        m_document->setBranches(branches);
    for (size_t i = 0; i < elements.size(); ++i)
        if (!importNode(elements[i], *branches[i]))
            return false;
    return true;
}

std::shared_ptr<QXBranchNode> QXZVXMLDocumentImporter::plainBranch(const std::string& title, int priority,
                                                                   int complete, std::optional<HSDateTime> begin,
                                                                   std::optional<HSDateTime> end) {
    auto branch = std::make_shared<QXBranchNode>();
    if (!title.empty())
        branch->setTitle(title);
    branch->setPriority(priority);
    branch->setComplete(complete);
    branch->setBeginDate(begin);
    branch->setEndDate(end);
    return branch;
}

std::shared_ptr<QXBranchNode> QXZVXMLDocumentImporter::makeBranch(const platform::XMLElement& element) {
    auto text = findChild(element, "BranchText");
    const std::optional<std::string> title = text ? std::optional(sourceTitle(text.stringValue())) : std::nullopt;
    const int priority = intValueForAttributeValue(element, "Priority", 500);
    const int complete = intValueForAttributeValue(element, "PercentComplete", 0);
    auto timeInfo = findChild(element, "TimeInfo");
    auto date = [&](const char* name) {
        return timeInfo ? xmlDateTimeToDateTime(attributeOr(timeInfo, name)) : std::nullopt;
    };
    const auto begin = date("Start");
    const auto end = date("End");

    // The setters store values in range and dates in order as a read of a file does.
    if (priority >= 0 && priority <= 1000 && complete >= 0 && complete <= 100 &&
        (!end || (begin && end->compare(begin) >= 0)))
        return plainBranch(title.value_or(std::string()), priority, complete, begin, end);
    // The rest is read from a native element carrying it, as a file would give it: a value out of range is warned
    // of and left out, an end without a begin or before it is kept as it is (the setters would move the begin).
    if (!m_nativeBranch)
        m_nativeBranch = platform::XMLElement("branch");
    auto& native = m_nativeBranch;
    auto set = [&](const char* name, const std::optional<std::string>& value) {
        if (value)
            native.setAttribute(name, *value);
        else
            native.removeAttributeForName(name);
    };
    auto dateText = [](const std::optional<HSDateTime>& value) {
        return value ? std::optional(value->stringRepresentation()) : std::nullopt;
    };
    set("title", title);
    set("priority", std::to_string(priority));
    set("percentcomplete", std::to_string(complete));
    set("start", dateText(begin));
    set("end", dateText(end));
    return QXBranchNode::withParentXMLElement(nullptr, native);
}

std::shared_ptr<QXBranchNode> QXZVXMLDocumentImporter::importBranch(const platform::XMLElement& element,
                                                                   QXBranchNode* parent) {
    auto branch = makeBranch(element);
    if (parent)
        parent->appendReadBranch(branch);
    else
        m_document->appendReadBranch(branch);
    importNode(element, *branch, false);
    return branch;
}

bool QXZVXMLDocumentImporter::importNode(const platform::XMLElement& element, QXBranchNode& node,
                                         bool withSubBranches) {
    auto* branch = &node;
    if (zvxmlAttribute(element, "IncludeInExport"))
        branch->setIncludeInExport(intValueForAttributeValue(element, "IncludeInExport", 1) != 0);
    auto timeInfo = findChild(element, "TimeInfo");
    importBranchText(element, *branch);
    importBranchPicture(element, *branch);
    importBranchBoundary(element, *branch);
    auto& projectPart = QXIntermediateProjectPart::installed();
    if (timeInfo && !projectPart.readTask(*branch, timeInfo))
        return false;
    importComment(element, *branch);

    if (auto identifier = zvxmlAttribute(element, "Id"))
        m_intermediateXmlNodeNames[*identifier] = std::static_pointer_cast<QXBranchNode>(branch->shared_from_this());
    if (auto icons = attributeOr(element, "Icons"); !icons.empty()) {
        std::vector<std::string> names;
        for (size_t start = 0; start <= icons.size();) {
            auto end = std::min(icons.find(';', start), icons.size());
            if (end > start)
                names.push_back(icons.substr(start, end - start));
            start = end + 1;
        }
        branch->setIcons(names);
    }
    if (boolValueForAttributeValue(element, "Collapsed", false))
        if (auto style = branch->style())
            style->setBranchCollapsed(true);
    importExternal(element, *branch, "BranchResources");
    importResources(element, *branch);
    if (auto resources = findChild(element, "Resources"))
        projectPart.readAssignments(*branch, resources);
    didImportBranch(element, *branch);
    return !withSubBranches || importChildNodes(element, branch, "SubBranches");
}

void QXZVXMLDocumentImporter::importBranchText(const platform::XMLElement& element, QXBranchNode& branch) {
    auto text = findChild(element, "BranchText");
    // A branch gets a style of its own only when the text asks for one.
    if (!text || text.attributes().empty())
        return;
    auto style = branch.style();
    if (!style)
        return;
    if (auto alignment = zvxmlAttribute(text, "Alignment")) {
        int value = intValueForAttributeValue(text, "Alignment", 0);
        style->setBranchTextAlignment(value >= 0 && value <= 2 ? value : 0);
    }
    if (auto font = fontFromXMLString(attributeOr(text, "Font")))
        style->setBranchTextFont(*font);
    if (auto color = colorFromString(attributeOr(text, "Color")))
        style->setBranchTextColor(color);
    if (auto color = colorFromString(attributeOr(text, "BackgroundColor")))
        style->setBranchTextBackgroundColor(color);
}

void QXZVXMLDocumentImporter::importBranchPicture(const platform::XMLElement& element, QXBranchNode& branch) {
    auto pictureElement = findChild(element, "BranchPicture");
    if (!pictureElement)
        return;
    auto path = attributeOr(pictureElement, "Path");
    auto title = attributeOr(pictureElement, "Name");
    if (title.empty())
        title = path.empty() ? "branch picture" : withoutExtension(zvxmlLastPathComponent(slashed(path)));
    auto local = findLocalPath(path);
    auto data = resourceForPath(local ? *local : path);
    if (!data && !local)
        return;
    auto picture = branch.addPicture();
    if (data)
        picture->addPictureDataWithPictureName(*data, title);
    else
        picture->setFilePath(*local);
    picture->setTitle(title);
    picture->setIncludeInExport(intValueForAttributeValue(pictureElement, "IncludeInExport", 1) != 0);
    auto style = picture->style();
    if (!style)
        return;
    platform::Size size{floatValueForAttributeValue(pictureElement, "Width", 0),
                        floatValueForAttributeValue(pictureElement, "Height", 0)};
    if (size.width == 0 && size.height == 0) {
        if (auto image = picture->image()) {
            size = image->size();
            if (size.width > 100 || size.height > 100)
                size = picture->adjustSize({100, 100});
            else if (size.width < 16 || size.height < 16)
                size = picture->adjustSize({16, 16});
        }
    }
    if (size.width > 0 && size.height > 0)
        style->setPictureSize(size);
    style->setPictureOpacity(floatValueForAttributeValue(pictureElement, "Opacity", 1.0f));
}

void QXZVXMLDocumentImporter::importBranchBoundary(const platform::XMLElement& element, QXBranchNode& branch) {
    auto boundary = findChild(element, "Boundary");
    auto style = boundary ? branch.style() : nullptr;
    if (!style)
        return;
    style->setBoundaryShow(true);
    if (auto color = NSColorFromHexRGB(attributeOr(boundary, "Color")))
        style->setBoundaryLineColor(color);
    if (auto color = NSColorFromHexRGB(attributeOr(boundary, "BackgroundColor")))
        style->setBoundaryFillColor(color);
}

void QXZVXMLDocumentImporter::importComment(const platform::XMLElement& element, QXBranchNode& branch) {
    if (auto comment = findChild(element, "Comment"))
        branch.setCommentText(comment.stringValue());
}

// --- Resource items ---

bool QXZVXMLDocumentImporter::importExternal(const platform::XMLElement& element, QXNode& node,
                                             const std::string& elementName) {
    auto container = findChild(element, elementName);
    if (!container)
        return true;
    for (const auto& item : container.elementsForName(qualifiedName("ResourceItem"))) {
        auto children = item.childElements();
        if (children.empty())
            continue;
        if (isElementNamed(children.front(), "FloatingPicture"))
            importFloatingPicture(children.front(), node);
        else if (isElementNamed(children.front(), "FloatingComment"))
            importFloatingComment(children.front(), node);
    }
    return true;
}

bool QXZVXMLDocumentImporter::importResources(const platform::XMLElement& element, QXBranchNode& branch) {
    auto container = findChild(element, "BranchResources");
    if (!container)
        return true;
    for (const auto& item : container.childElements()) {
        if (!isElementNamed(item, "ResourceItem"))
            return false;
        auto children = item.childElements();
        if (children.empty())
            continue;
        const auto& first = children.front();
        auto name = first.name();
        if (name.starts_with("hlzv:"))
            name = name.substr(5);
        if (name == "Attachment" || name == "Picture" || name == "Sound" || name == "TextLink" || name == "Video" ||
            name == "Flash")
            importAttachment(first, branch);
        else if (name == "RtfText")
            importRtf(first, branch);
        else if (name == "ASCIIText")
            importASCII(first, branch);
        else if (name == "HTMLText")
            importHTML(first, branch);
        else if (name == "Hyperlink" || name == "Button")
            importHyperlink(first, branch);
        else if (name == "Relation")
            importRelation(first, branch);
    }
    return true;
}

void QXZVXMLDocumentImporter::importFloatingPicture(const platform::XMLElement& element, QXNode& node) {
    auto path = attributeOr(element, "Path");
    auto local = findLocalPath(path);
    if (!local)
        return;
    auto picture = std::make_shared<QXPictureNode>();
    m_document->addPicture(picture);
    picture->setFilePath(*local);
    picture->setTitle(attributeOr(element, "Name", zvxmlLastPathComponent(path)));
    picture->setIncludeInExport(intValueForAttributeValue(element, "IncludeInExport", 1) != 0);
    if (node.isBranch())
        picture->setFloatingTargetNode(&node);
    if (auto style = picture->style()) {
        style->setPictureOpacity(floatValueForAttributeValue(element, "Opacity", 1.0f));
        style->setFloatingLineWidth(static_cast<float>(intValueForAttributeValue(element, "LineWidth", 1)));
        if (auto color = NSColorFromString(attributeOr(element, "LineColor")))
            style->setFloatingLineColor(color);
        platform::Size size{floatValueForAttributeValue(element, "Width", 0),
                            floatValueForAttributeValue(element, "Height", 0)};
        if (size.width > 0 && size.height > 0)
            style->setPictureSize(size);
    }
}

void QXZVXMLDocumentImporter::importFloatingComment(const platform::XMLElement& element, QXNode& node) {
    auto comment = std::make_shared<QXCommentNode>();
    m_document->addComment(comment);
    comment->setTitle(element.stringValue());
    comment->setFloatingTargetNode(&node);
    auto style = comment->style();
    if (!style)
        return;
    auto colour = [&](const char* name, auto setter) {
        if (auto color = NSColorFromString(attributeOr(element, name)))
            ((*style).*setter)(color);
    };
    colour("LineColor", &QXStyleNode::setFloatingLineColor);
    colour("TextColor", &QXStyleNode::setBranchTextColor);
    colour("BackgroundColor", &QXStyleNode::setFloatingFrameBackgroundColor);
    colour("BorderColor", &QXStyleNode::setFloatingFrameColor);
    style->setFloatingLineWidth(static_cast<float>(intValueForAttributeValue(element, "LineWidth", 1)));
    if (zvxmlAttribute(element, "Alignment")) {
        int value = intValueForAttributeValue(element, "Alignment", 0);
        style->setBranchTextAlignment(value >= 0 && value <= 2 ? value : 0);
    }
    if (auto font = fontFromXMLString(attributeOr(element, "Font")))
        style->setBranchTextFont(*font);
}

void QXZVXMLDocumentImporter::importAttachment(const platform::XMLElement& element, QXBranchNode& branch) {
    auto path = attributeOr(element, "Path");
    auto title = attributeOr(element, "Name");
    if (title.empty())
        title = path.empty() ? "Attachment" : zvxmlLastPathComponent(path);
    bool include = intValueForAttributeValue(element, "IncludeInExport", 1) != 0;
    auto embedded = zvxmlAttribute(element, "Embedded");
    if (!embedded) {
        std::string file = path;
        if (!path.empty() && !zvxmlFileExists(path) && !externalResourcePath().empty()) {
            auto candidate = (fs::path(externalResourcePath()) / zvxmlLastPathComponent(slashed(path))).string();
            if (zvxmlFileExists(candidate))
                file = candidate;
        }
        auto attachment = branch.addAttachmentWithType(QXAttachmentFile);
        attachment->setType(0);
        attachment->setTitle(title);
        attachment->setIncludeInExport(include);
        attachment->setTargetRef(*QXReferenceNode::targetRefWithLocationReference(QXTargetFile, file));
        return;
    }
    if (path.empty())
        return;
    auto data = resourceForPath(path);
    if (!data)
        return;
    auto target = m_document->addInternalResourcePreferedName(*data, *embedded);
    auto attachment = branch.addAttachmentWithType(QXAttachmentFile);
    attachment->setType(0);
    attachment->setTitle(zvxmlLastPathComponent(target));
    attachment->setIncludeInExport(include);
    attachment->setTargetRef(target);
}

void QXZVXMLDocumentImporter::addTextNote(const platform::XMLElement& element, QXBranchNode& branch,
                                          const platform::AttributedString& text) {
    auto note = branch.addTextnote();
    note->setText(text);
    if (auto name = zvxmlAttribute(element, "Name"); name && !name->empty())
        note->setTitle(*name);
    note->setIncludeInExport(intValueForAttributeValue(element, "IncludeInExport", 1) != 0);
}

void QXZVXMLDocumentImporter::importRtf(const platform::XMLElement& element, QXBranchNode& branch) {
    auto plain = attributeOr(element, "PlainText");
    std::optional<platform::MutableAttributedString> text;
    if (auto data = platform::base64Decode(element.stringValue(), true))
        text = platform::RTFReader::read(*data);
    if (text && text->length() >= platform::AttributedString(plain).length())
        addTextNote(element, branch, *text);
    else if (!plain.empty())
        addTextNote(element, branch, platform::AttributedString(plain));
}

void QXZVXMLDocumentImporter::importASCII(const platform::XMLElement& element, QXBranchNode& branch) {
    const std::string source = element.stringValue();
    std::string text;
    size_t start = 0;
    for (size_t at = source.find("<br>"); at != std::string::npos; at = source.find("<br>", start)) {
        text.append(source, start, at - start).push_back('\r');
        start = at + 4;
    }
    text.append(source, start);
    addTextNote(element, branch, platform::AttributedString(text));
}

void QXZVXMLDocumentImporter::importHTML(const platform::XMLElement& element, QXBranchNode& branch) {
    auto htmls = element.elementsForName("html");
    std::optional<platform::MutableAttributedString> text;
    if (!htmls.empty())
        text = platform::HTMLReader::read(platform::Data(htmls.back().XMLString()));
    if (text && text->length() > 0)
        addTextNote(element, branch, *text);
    else if (auto plain = attributeOr(element, "PlainText"); !plain.empty())
        addTextNote(element, branch, platform::AttributedString(plain));
}

int32_t QXZVXMLDocumentImporter::hyperlinkType(const std::string& path) {
    if (path.starts_with("file:") || (path.size() > 2 && path[1] == ':' && path[2] == '\\')) {
        auto file = path.substr(path.find(':') + 1);
        std::error_code error;
        if (fs::is_directory(file, error))
            return QXAttachmentFolder;
        return QXAttachmentFile;
    }
    if (path.starts_with("mailto:"))
        return QXAttachmentMail;
    if (path.find("://") != std::string::npos)
        return QXAttachmentWeb;
    return QXAttachmentNone;
}

void QXZVXMLDocumentImporter::importHyperlink(const platform::XMLElement& element, QXBranchNode& branch) {
    int32_t subtype = 0;
    int32_t location = 0;
    std::string reference;
    auto path = zvxmlAttribute(element, "Path");
    if (path) {
        subtype = hyperlinkType(*path);
        location = subtype == QXAttachmentWeb ? QXTargetURL : subtype == QXAttachmentMail ? QXTargetMail : QXTargetFile;
        if (subtype < QXAttachmentFolder || subtype > QXAttachmentMail)
            subtype = QXAttachmentFile, location = QXTargetFile;
        reference = *path;
        if (auto scheme = path->find("://");
            scheme != std::string::npos && scheme + 3 < path->size() && location != QXTargetURL)
            reference = path->substr(scheme + 3);
    } else if (auto url = zvxmlAttribute(element, "Url")) {
        subtype = QXAttachmentWeb, location = QXTargetURL, reference = *url;
        if (url->starts_with("mailto:"))
            subtype = QXAttachmentMail, location = QXTargetMail;
        else if (url->starts_with("file://"))
            subtype = QXAttachmentFile;
    } else if (auto email = zvxmlAttribute(element, "Email")) {
        subtype = QXAttachmentMail, location = QXTargetMail;
        reference = email->starts_with("mailto:") ? email->substr(7) : *email;
    } else {
        return;
    }
    auto target = QXReferenceNode::targetRefWithLocationReference(location, reference);
    if (!target)
        return;
    auto link = branch.addAttachmentWithType(subtype);
    link->setType(0);
    link->setHtmlShowAsButton(true);
    auto title = attributeOr(element, "Name");
    link->setTitle(title.empty() && path ? zvxmlLastPathComponent(*path) : title);
    link->setIncludeInExport(intValueForAttributeValue(element, "IncludeInExport", 1) != 0);
    link->setTargetRef(*target);
}

void QXZVXMLDocumentImporter::importRelation(const platform::XMLElement& element, QXBranchNode& branch) {
    ConnectionDescription description;
    description.target = attributeOr(element, "Target");
    description.lineWidth = static_cast<float>(intValueForAttributeValue(element, "LineWidth", 1));
    description.lineColor = NSColorFromString(attributeOr(element, "LineColor"));
    description.hoverColor = NSColorFromString(attributeOr(element, "HoverColor"));
    for (const auto& [source, kept] : m_lostConnections)
        if (source.get() == &branch && kept.target == description.target)
            return;
    m_lostConnections.emplace_back(std::static_pointer_cast<QXBranchNode>(branch.shared_from_this()), description);
}

void QXZVXMLDocumentImporter::makeConnections() {
    for (const auto& [source, description] : m_lostConnections) {
        auto found = m_intermediateXmlNodeNames.find(description.target);
        if (found == m_intermediateXmlNodeNames.end())
            continue;
        const auto& target = found->second;
        bool exists = false;
        for (const auto& connection : source->connections())
            exists = exists || connection->targetNode().get() == target.get();
        if (exists)
            continue;
        auto connection = source->addConnection();
        connection->setTargetNode(target.get());
        connection->setTitle(target->title());
        if (auto style = connection->style()) {
            style->setConnectionColor(description.lineColor);
            style->setConnectionHoverColor(description.hoverColor);
            style->setConnectionLineWidth(description.lineWidth);
        }
    }
}

// --- Files ---

std::optional<std::string> QXZVXMLDocumentImporter::findLocalPath(const std::string& path) {
    if (path.empty())
        return std::nullopt;
    if (zvxmlFileExists(path))
        return path;
    if (externalResourcePath().empty())
        return std::nullopt;
    auto name = zvxmlLastPathComponent(slashed(path));
    // Only the last component is used, so a path from a file can never leave the resource folder.
    if (name.empty() || name == "." || name == "..")
        return std::nullopt;
    auto candidate = (fs::path(externalResourcePath()) / name).string();
    if (!zvxmlFileExists(candidate) && name.find('%') != std::string::npos) {
        auto decoded = zvxmlPercentDecoded(name);
        if (decoded.find('/') == std::string::npos && decoded != "." && decoded != "..")
            candidate = (fs::path(externalResourcePath()) / decoded).string();
    }
    return candidate;
}

std::optional<platform::Data> QXZVXMLDocumentImporter::resourceForPath(const std::string&) {
    return std::nullopt;
}
