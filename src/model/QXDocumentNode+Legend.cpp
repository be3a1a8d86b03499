// The legend, the citations and the bibliography sources: lists kept in package parts of their own, read on
// first use and written by zipData inside the frame
//     <HLDocument3><container OId="{id}" Owner.ref="{document id}"><list.list>items</list.list></container>
// The container keeps the id its part was read with (or the one made at its first write), so saving again
// writes the same part.
// A list becomes "made" only by reading its part, so an item added before the first read never hides the
// items stored in the package.
#include "model/QXDocumentNode.h"

#include "model/QXBibliographySourceNode.h"
#include "model/QXCitationNode.h"
#include "model/QXFilterSetNode.h"
#include "model/QXLegendNode.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Exception.h"
#include "platform/foundation/Log.h"
#include "utilities/NSStingUUID.h"

#include <algorithm>

namespace {

struct Frame {
    const char* part;
    const char* container;
    const char* list;
    const char* xpath;
};

constexpr Frame LegendFrame = {"legend", "legend", "legendlist.list",
                               "/HLDocument3/legend/legendlist.list/*[starts-with(name(), 'legend')]"};
constexpr Frame CitationsFrame = {"citations", "citations", "citations.list",
                                  "/HLDocument3/citations/citations.list/citation"};
constexpr Frame BibliographyFrame = {"bibliographysources", "bibliographysources", "bibliographysources.list",
                                     "/HLDocument3/bibliographysources/bibliographysources.list/source"};

// The container id the part holds now (as read, or as last written), so that saving again writes the same part; a
// new one for a part not written yet.
std::string frameId(const QXDocumentNode& document, const Frame& frame) {
    if (auto data = document.dataNamed(std::string(frame.part) + ".xml")) {
        auto xml = platform::XMLDocument::withData(*data);
        auto root = xml ? xml.rootElement() : platform::XMLElement();
        for (const auto& child : root ? root.elementsForName(frame.container) : std::vector<platform::XMLElement>())
            if (auto id = child.attributeValue("OId"); id && !id->empty())
                return *id;
    }
    return bracketedUUID();
}

// The part's document with every item's element in order; null without items. Items without an element are
// skipped.
template <class Node>
platform::XMLDocument frameDocument(const QXDocumentNode& document, const Frame& frame,
                                    const std::optional<std::vector<std::shared_ptr<Node>>>& items) {
    if (!items || items->empty())
        return {};
    platform::XMLElement root("HLDocument3");
    platform::XMLElement container(frame.container);
    container.setAttribute("OId", frameId(document, frame));
    container.setAttribute("Owner.ref", document.uniqueId());
    platform::XMLElement list(frame.list);
    for (const auto& item : *items)
        if (platform::XMLElement element = item->XMLElement())
            list.addChild(element);
    container.addChild(list);
    root.addChild(container);
    return platform::XMLDocument(root);
}

bool legendContains(const auto& list, const auto* node) {
    return std::any_of(list.begin(), list.end(), [node](const auto& item) { return item.get() == node; });
}

} // namespace

// Reads the list from its part once: the elements the XPath selects become items; refused ones are skipped.
template <class Node>
static void readFrameItems(QXDocumentNode& document, const Frame& frame,
                           std::optional<std::vector<std::shared_ptr<Node>>>& items) {
    if (items)
        return;
    items.emplace();
    platform::Error error;
    platform::XMLDocument xml = document.xmlNamed(frame.part, &error);
    if (!xml || !error.domain.empty()) {
        if (!error.domain.empty())
            platform::logf("%s", error.localizedDescription().c_str());
        if (!xml)
            return;
    }
    auto nodes = xml.nodesForXPath(frame.xpath);
    if (!nodes)
        return;
    document.disableUndo();
    for (const auto& node : *nodes)
        if (platform::XMLElement element = node.asElement())
            if (auto item = Node::withParentXMLElement(&document, element))
                items->push_back(item);
    document.enableUndo();
}

// The list operations: each records the old list as a step of the list's setter, links or unlinks the item's
// parent, changes the list and notifies its key.
template <class Node> struct ListAccess {
    std::vector<std::shared_ptr<Node>>& list;
    void (QXDocumentNode::*setter)(const std::vector<std::shared_ptr<Node>>&);
    const char* key;
};

template <class Node>
static void recordOldList(QXDocumentNode& document, const ListAccess<Node>& access, const char* undoName) {
    document.registerUndo(undoName, &document,
                          [old = access.list, setter = access.setter](QXDocumentNode& node) { (node.*setter)(old); });
}

// The generic list setter: nothing for an equal list; undo with the old list; parents unlinked and linked.
template <class Node>
static void legendReplaceList(QXDocumentNode& document, const ListAccess<Node>& access,
                              const std::vector<std::shared_ptr<Node>>& items, const char* undoName) {
    auto& list = access.list;
    if (QXNode::isEqualNodeList(list, items))
        return;
    recordOldList(document, access, undoName);
    for (const auto& item : list)
        if (!legendContains(items, item.get()))
            item->setParentNode(nullptr);
    for (const auto& item : items)
        if (!legendContains(list, item.get()))
            item->setParentNode(&document);
    list = items;
    document.notifyPropertyChange(access.key);
}

template <class Node>
static void insertIntoList(QXDocumentNode& document, const ListAccess<Node>& access, const std::shared_ptr<Node>& item,
                           size_t index, const char* undoName) {
    recordOldList(document, access, undoName);
    item->setParentNode(&document);
    access.list.insert(access.list.begin() + static_cast<std::ptrdiff_t>(index), item);
    document.notifyPropertyChange(access.key);
}

template <class Node>
static void legendRemoveFromList(QXDocumentNode& document, const ListAccess<Node>& access,
                                 const std::shared_ptr<Node>& item, const char* undoName) {
    recordOldList(document, access, undoName);
    item->setParentNode(nullptr);
    std::erase(access.list, item);
    document.notifyPropertyChange(access.key);
}

static ListAccess<QXLegendNode> legendAccess(std::vector<std::shared_ptr<QXLegendNode>>& list) {
    return {list, &QXDocumentNode::setLegend, "legend"};
}

static ListAccess<QXCitationNode> citationAccess(std::vector<std::shared_ptr<QXCitationNode>>& list) {
    return {list, &QXDocumentNode::setCitations, "citations"};
}

static ListAccess<QXBibliographySourceNode>
bibliographyAccess(std::vector<std::shared_ptr<QXBibliographySourceNode>>& list) {
    return {list, &QXDocumentNode::setBibliographySources, "bibliographySources"};
}

template <class Node>
static std::optional<size_t> indexOfEqual(const std::vector<std::shared_ptr<Node>>& list, const Node& item) {
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i]->isEqual(item))
            return i;
    return std::nullopt;
}

// ---- Legend ----

std::vector<std::shared_ptr<QXLegendNode>>& QXDocumentNode::legendItems() {
    readFrameItems(*this, LegendFrame, m_legendItems);
    return *m_legendItems;
}

std::vector<std::shared_ptr<QXLegendNode>> QXDocumentNode::legend() {
    return legendItems();
}

platform::XMLDocument QXDocumentNode::legendXML() const {
    return frameDocument(*this, LegendFrame, m_legendItems);
}

void QXDocumentNode::setLegend(const std::vector<std::shared_ptr<QXLegendNode>>& items) {
    legendReplaceList(*this, legendAccess(legendItems()), items, "_setLegend");
}

void QXDocumentNode::insertLegendItemToIndex(const std::shared_ptr<QXLegendNode>& item, size_t index) {
    auto& list = legendItems();
    if (!item || index > list.size())
        platform::assertionFailure("Invalid parameter not satisfying: item && index<=[_legendItems count]");
    insertIntoList(*this, legendAccess(list), item, index, "_insertLegend");
}

void QXDocumentNode::addLegendItem(const std::shared_ptr<QXLegendNode>& item) {
    PLATFORM_PARAMETER_ASSERT(item);
    insertIntoList(*this, legendAccess(legendItems()), item, legendItems().size(), "_addLegend");
}

std::shared_ptr<QXLegendNode> QXDocumentNode::addLegendItemWithTypeToIndex(int32_t type, size_t index) {
    if (type != QXLegendNode::QXLegendNodeColor && type != QXLegendNode::QXLegendNodeIcon)
        platform::assertionFailure(
            "Invalid parameter not satisfying: type == QXLegendNodeColor || QXLegendNodeIcon == type");
    const std::string label = platform::localizedString("Description");
    auto item = type == QXLegendNode::QXLegendNodeColor
                    ? QXLegendNode::withColorLabel(platform::Color::whiteColor(), label)
                    : QXLegendNode::withIconLabel("", label);
    if (index < legendItems().size())
        insertLegendItemToIndex(item, index);
    else
        addLegendItem(item);
    return item;
}

void QXDocumentNode::removeLegendItem(const std::shared_ptr<QXLegendNode>& item) {
    PLATFORM_PARAMETER_ASSERT(item);
    legendRemoveFromList(*this, legendAccess(legendItems()), item, "_removeLegendItem");
}

void QXDocumentNode::removeLegendItems(const std::set<size_t>& indexes) {
    auto& list = legendItems();
    recordOldList(*this, legendAccess(list), "_removeLegendItem");
    for (auto index = indexes.rbegin(); index != indexes.rend(); ++index) {
        if (*index >= list.size())
            continue;
        list[*index]->setParentNode(nullptr);
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(*index));
    }
    notifyPropertyChange("legend");
}

std::optional<size_t> QXDocumentNode::indexForLegendItem(const QXLegendNode& item) {
    return indexOfEqual(legendItems(), item);
}

// ---- Citations ----

std::vector<std::shared_ptr<QXCitationNode>>& QXDocumentNode::citationItems() {
    readFrameItems(*this, CitationsFrame, m_citationItems);
    return *m_citationItems;
}

std::vector<std::shared_ptr<QXCitationNode>> QXDocumentNode::citations() {
    return citationItems();
}

platform::XMLDocument QXDocumentNode::citationsXML() const {
    return frameDocument(*this, CitationsFrame, m_citationItems);
}

void QXDocumentNode::setCitations(const std::vector<std::shared_ptr<QXCitationNode>>& items) {
    legendReplaceList(*this, citationAccess(citationItems()), items, "_addCitation");
}

void QXDocumentNode::insertCitationToIndex(const std::shared_ptr<QXCitationNode>& citation, size_t index) {
    auto& list = citationItems();
    if (!citation || index > list.size())
        platform::assertionFailure("Invalid parameter not satisfying: citation && index<=[_citationItems count]");
    insertIntoList(*this, citationAccess(list), citation, index, "_insertCitation");
}

void QXDocumentNode::addCitation(const std::shared_ptr<QXCitationNode>& citation) {
    if (!citation)
        platform::assertionFailure("Invalid parameter not satisfying: source");
    insertIntoList(*this, citationAccess(citationItems()), citation, citationItems().size(), "_addCitation");
}

void QXDocumentNode::removeCitation(const std::shared_ptr<QXCitationNode>& citation) {
    PLATFORM_PARAMETER_ASSERT(citation);
    legendRemoveFromList(*this, citationAccess(citationItems()), citation, "_removeCitation");
}

void QXDocumentNode::removeCitations(const std::vector<std::shared_ptr<QXCitationNode>>& items) {
    auto& list = citationItems();
    recordOldList(*this, citationAccess(citationItems()), "_removeCitation");
    for (const auto& item : items)
        item->setParentNode(nullptr);
    std::erase_if(list, [&items](const auto& listed) {
        return std::any_of(items.begin(), items.end(), [&listed](const auto& item) { return listed->isEqual(*item); });
    });
    notifyPropertyChange("citations");
}

std::optional<size_t> QXDocumentNode::indexForCitation(const QXCitationNode& citation) {
    return indexOfEqual(citationItems(), citation);
}

std::vector<std::shared_ptr<QXCitationNode>>
QXDocumentNode::citationsForSourceAndOwner(const std::optional<std::string>& source,
                                           const std::optional<std::string>& owner) {
    std::vector<std::shared_ptr<QXCitationNode>> found;
    if (!source && !owner)
        return found;
    for (const auto& citation : citationItems())
        if ((!source || citation->source() == *source) && (!owner || citation->owner() == *owner))
            found.push_back(citation);
    return found;
}

std::vector<std::shared_ptr<QXCitationNode>> QXDocumentNode::citationsForSource(const std::string& source) {
    return citationsForSourceAndOwner(source, std::nullopt);
}

std::vector<std::shared_ptr<QXCitationNode>> QXDocumentNode::citationsForOwner(const std::string& owner) {
    return citationsForSourceAndOwner(std::nullopt, owner);
}

std::shared_ptr<QXCitationNode> QXDocumentNode::citationsForId(const std::string& identifier) {
    for (const auto& citation : citationItems())
        if (citation->uniqueId() == identifier)
            return citation;
    return nullptr;
}

// ---- Bibliography ----

std::vector<std::shared_ptr<QXBibliographySourceNode>>& QXDocumentNode::bibliographyItems() {
    readFrameItems(*this, BibliographyFrame, m_bibliographyItems);
    return *m_bibliographyItems;
}

std::vector<std::shared_ptr<QXBibliographySourceNode>> QXDocumentNode::bibliographySources() {
    return bibliographyItems();
}

platform::XMLDocument QXDocumentNode::bibliographySourcesXML() const {
    return frameDocument(*this, BibliographyFrame, m_bibliographyItems);
}

void QXDocumentNode::setBibliographySources(const std::vector<std::shared_ptr<QXBibliographySourceNode>>& items) {
    legendReplaceList(*this, bibliographyAccess(bibliographyItems()), items, "_setBibliographySources");
}

void QXDocumentNode::addBibliographySource(const std::shared_ptr<QXBibliographySourceNode>& source) {
    PLATFORM_PARAMETER_ASSERT(source);
    auto& list = bibliographyItems();
    if (legendContains(list, source.get()))
        return;
    insertIntoList(*this, bibliographyAccess(bibliographyItems()), source, list.size(), "_addBibliographySource");
}

void QXDocumentNode::removeBibliographySource(const std::shared_ptr<QXBibliographySourceNode>& source) {
    PLATFORM_PARAMETER_ASSERT(source);
    recordOldList(*this, bibliographyAccess(bibliographyItems()), "_removeBibliographySource");
    source->setParentNode(nullptr);
    if (auto cited = citationsForSource(source->uniqueId()); !cited.empty())
        removeCitations(cited);
    std::erase(bibliographyItems(), source);
    notifyPropertyChange("bibliographySources");
}

std::shared_ptr<QXBibliographySourceNode> QXDocumentNode::bibliographySourceForId(const std::string& identifier) {
    if (identifier.empty())
        platform::assertionFailure("Invalid parameter not satisfying: uid");
    for (const auto& source : bibliographyItems())
        if (source->uniqueId() == identifier)
            return source;
    return nullptr;
}

std::shared_ptr<QXBibliographySourceNode>
QXDocumentNode::bibliographySourceForCitation(const QXCitationNode* citation) {
    if (!citation || citation->source().empty())
        return nullptr;
    return bibliographySourceForId(citation->source());
}

std::shared_ptr<QXBibliographySourceNode>
QXDocumentNode::bibliographySourceForTypeAttributes(const std::string& type,
                                                    const std::map<std::string, std::string>& attributes) {
    for (const auto& source : bibliographyItems()) {
        if (source->type() != type)
            continue;
        if (std::all_of(attributes.begin(), attributes.end(), [&source](const auto& wanted) {
                const auto* value = source->attribute(wanted.first);
                return value && *value == QXBibliographyValue(wanted.second);
            }))
            return source;
    }
    return nullptr;
}

void QXDocumentNode::detachPackageNodes() {
    if (m_filters)
        m_filters->setParentNode(nullptr);
    if (m_legendItems)
        for (const auto& item : *m_legendItems)
            item->setParentNode(nullptr);
    if (m_bibliographyItems)
        for (const auto& item : *m_bibliographyItems)
            item->setParentNode(nullptr);
    if (m_citationItems)
        for (const auto& item : *m_citationItems)
            item->setParentNode(nullptr);
}
