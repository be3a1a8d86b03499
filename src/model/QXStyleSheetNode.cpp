/*
 * Holds the styles of a map layout or document: ten master styles indexed by type, and custom
 * styles keyed by the id of the node they belong to. A value is looked for in the custom style,
 * then in the master sheet's style of the same id, then in the document's style, and last along
 * the chain of masters. Reading a branch that has no style gives a detached style, held weakly,
 * which becomes a kept one when the style is asked for by node or id for keeping. Answers from the
 * lower steps are cached against epoch counters, so code that changes masters, values or parents
 * must announce it through valuesDidChange, stylesDidChange or sheetsDidChange. Change notices
 * from branches and styles arrive through the document's observers, and updates of all custom
 * styles are gathered into one run loop pass.
 */
#include "model/QXStyleSheetNode.h"

#include "model/QXBranchNode.h"
#include "model/QXDocumentNode.h"
#include "model/QXLayoutNode.h"
#include "model/QXStyleNode.h"
#include "model/QXStyledBranch.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Exception.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "utilities/HSBroadcaster.h"
#include "utilities/QXCustomXMLAttributes.h"

#include <algorithm>
#include <cstring>
#include <typeinfo>
#include <unordered_set>

namespace {

const std::string SheetSchemaInstanceNamespace = "http://www.w3.org/2001/XMLSchema-instance";

// An error counts as set when either text is filled; the code number alone is not looked at.
bool sheetHasError(const platform::Error& error) {
    return !error.domain.empty() || !error.description.empty();
}

// Parses a sheet's XML; a parse that repairs or reports but still gives a document is logged and used. A
// package part is repaired where it is malformed and checked against the bundled schema, so a damaged part keeps
// the user's styles instead of giving way to the defaults that the next save would write over it.
platform::XMLDocument parseStyles(const platform::Data& data, bool packagePart) {
    platform::Error error;
    auto document = packagePart ? QXDocumentNode::loadXML(data, &error)
                                : platform::XMLDocument::withData(data, platform::XMLNodeOptionsNone, &error);
    // With no document the error is not logged here, and the caller sees the empty result.
    if (document && sheetHasError(error))
        platform::log(error.localizedDescription());
    return document;
}

// The styled side of a node, or null. A plain branch, the node met most, is told by its exact type: the cross cast
// walks the class hierarchy on each of the lookups a large map's layout makes.
const QXStyledBranch* styledBranchOf(const QXNode* node) {
    if (node && typeid(*node) == typeid(QXBranchNode))
        return static_cast<const QXBranchNode*>(node);
    return dynamic_cast<const QXStyledBranch*>(node);
}

// The master index of a branch of the level.
int32_t levelMaster(int64_t level) {
    static constexpr int32_t byLevel[] = {QXStyleType_RootBranch, QXStyleType_MainBranch, QXStyleType_SubBranch,
                                          QXStyleType_SubSubBranch};
    // Levels 0 to 3 pick from the table, so level 1 gives the main branch master. Level 4 and
    // deeper share the last master, and so does a negative level.
    return level >= 0 && level < 4 ? byLevel[level] : QXStyleType_SubSubSubBranch;
}

} // namespace

QXStyleSheetNode::QXStyleSheetNode() {
    sheetsDidChange();
}

QXStyleSheetNode::~QXStyleSheetNode() {
    // Other sheets may remember values of this one's masters.
    QXStyleNode::valuesDidChange();
    sheetsDidChange();
    // A delayed update posted under this address must not stay queued once the sheet is gone.
    platform::RunLoop::main().cancelPreviousPerformRequests(this);
}

void QXStyleSheetNode::setParentNode(QXNode* parent) {
    // The parent tells the layout, hence the shared sheet, read through.
    sheetsDidChange();
    QXNode::setParentNode(parent);
    sheetsDidChange();
}

// The position of a name is its master index, and the names are also the XML element names, so the
// order must match the type constants and masterOfType. Index 0 has no name and is never written.
const std::array<std::string, QXStyleType_Last>& QXStyleSheetNode::masterNames() {
    static const std::array<std::string, QXStyleType_Last> names{
        "",        "canvas",  "rootbranch", "mainbranch", "subbranch", "subsubbranch", "subsubsubbranch",
        "picture", "comment", "connection"};
    return names;
}

// Gives the next master to ask when one has no value. Type 6 leads to 5, 4, 3, 2, 1 and then 0,
// which ends the chain, while picture, comment and connection (7 to 9) go straight to canvas (1).
// Each entry from 1 up is lower than its own index, so a walk along it ends. A type out of range
// gives 0.
int32_t QXStyleSheetNode::masterOfType(int32_t type) {
    static constexpr int32_t masters[QXStyleType_Last] = {0, 0, 1, 2, 3, 4, 5, 1, 1, 1};
    return type >= 0 && type < QXStyleType_Last ? masters[type] : 0;
}

// Tries the document's package entry first, then an empty sheet filled from the styles bundled
// with the application. An entry that cannot be parsed falls through to the empty sheet, but one
// that parses and yet gives no sheet returns null.
std::shared_ptr<QXStyleSheetNode> QXStyleSheetNode::withDocumentParentXmlName(QXDocumentNode* document, QXNode* parent,
                                                                              const std::string& xmlName) {
    std::shared_ptr<QXStyleSheetNode> sheet;
    platform::Data data = document ? document->styleSheetEntryData(xmlName + ".xml") : platform::Data();
    if (!data.empty())
        if (auto xml = parseStyles(data, true)) {
            // Building the sheet sets values and parents, and with undo off none of that becomes a
            // step the user could undo.
            document->disableUndo();
            sheet = withParentXMLElement(parent, xml.rootElement());
            document->enableUndo();
            if (!sheet)
                return nullptr;
        }
    if (!sheet) {
        sheet = std::make_shared<QXStyleSheetNode>();
        sheet->setParentNode(parent);
    }
    // A value in either the canvas or the root branch master is taken as a sign that the sheet has
    // its own masters, and the bundled defaults are then not read at all.
    if (!sheet->styleForMaster(QXStyleType_Canvas)->attributes().empty() ||
        !sheet->styleForMaster(QXStyleType_RootBranch)->attributes().empty())
        return sheet;
    std::string path = platform::Bundle::main().pathForResource(xmlName, "xml", "Styles");
    if (path.empty())
        return sheet;
    if (auto shipped = styleSheetFromData(platform::Data::contentsOfFile(path))) {
        if (document)
            document->disableUndo();
        sheet->fillEmptyMasters(*shipped);
        if (document)
            document->enableUndo();
    }
    return sheet;
}

// Reads a sheet with no parent. Unlike the package path, an error reported while building rejects
// the whole sheet, even if one was made.
std::shared_ptr<QXStyleSheetNode> QXStyleSheetNode::styleSheetFromData(const platform::Data& data) {
    if (data.empty())
        return nullptr;
    auto xml = parseStyles(data, false);
    if (!xml)
        return nullptr;
    platform::Error error;
    auto sheet = withParentXMLElement(nullptr, xml.rootElement(), &error);
    if (sheetHasError(error)) {
        platform::log(error.localizedDescription());
        return nullptr;
    }
    return sheet;
}

// Reads masters by element name and custom styles by their "ref" id. It is all or nothing: the
// first child that fails releases the styles read so far and returns false.
bool QXStyleSheetNode::readFromXMLElement(QXNode* parent, const platform::XMLElement& element, platform::Error* error) {
    if (!QXNode::readFromXMLElement(parent, element, error))
        return false;
    m_loading = true;
    // Makes all ten masters before the loop, which replaces them by index and needs the slots to
    // be there.
    styleForMaster(QXStyleType_Canvas);
    const auto children = element.childElements();
    // The nodes of all "ref"s are found in one walk of the document rather than one walk each.
    std::unordered_map<std::string, QXNode*> nodes;
    // Without a document the map stays empty, so custom styles are dropped below and the masters
    // are what remains.
    if (QXDocumentNode* document = documentNode()) {
        std::unordered_set<std::string> refs;
        for (const auto& child : children)
            if (child.name() == "style")
                if (auto ref = child.attributeValue("ref"); ref && !ref->empty())
                    refs.insert(*ref);
        if (!refs.empty())
            nodes = document->nodesForStyleRefIds(refs);
    }
    for (const auto& child : children) {
        const std::string name = child.name();
        // A custom style element with no children is passed over before a style object is made for
        // it.
        if (name == "style" && child.childCount() == 0)
            continue;
        platform::Error readError;
        auto style = QXStyleNode::withParentXMLElement(this, child, &readError);
        // A style that came with an error is detached again, so it does not stay bound to a sheet
        // that is giving it up.
        if (!style || sheetHasError(readError)) {
            if (style)
                style->setParentNode(nullptr);
            if (!sheetHasError(readError))
                readError =
                    platform::Error("QXErrorDomain", 0, "unknown error on creating QXStyleNode from NSXMLElement");
            platform::setError(error, readError);
            m_loading = false;
            releaseStyles();
            return false;
        }
        if (name == "style") {
            std::string ref = child.attributeValue("ref").value_or(std::string());
            auto found = nodes.find(ref);
            QXNode* node = found == nodes.end() ? nullptr : found->second;
            // No node in the document carries this id, so the style would have no owner and is let
            // go.
            if (!node) {
                style->setParentNode(nullptr);
                continue;
            }
            style->setRefId(ref);
            // The master index follows from the node as it is now, not from what the XML said.
            _resetStyleForNode(*style, node);
            // When two elements share a ref the later one wins, and the earlier style loses its
            // parent before its place is taken.
            if (auto old = existingStyleForRefId(ref))
                old->setParentNode(nullptr);
            keepStyle(ref, style);
            stylesDidChange();
            continue;
        }
        const auto& names = masterNames();
        // The search starts after the empty name at index 0, so an element can match only indexes
        // 1 to 9. Elements with other names are dropped.
        auto found = std::find(names.begin() + 1, names.end(), name);
        if (found == names.end()) {
            style->setParentNode(nullptr);
            continue;
        }
        const auto index = static_cast<int32_t>(found - names.begin());
        style->setType(index);
        // The blank master made at the start is detached before the one that was read takes its
        // slot.
        m_masters[index]->setParentNode(nullptr);
        m_masters[index] = style;
        QXStyleNode::valuesDidChange();
    }
    // Sets type and next master from the index once more, so the chain holds whatever the elements
    // carried.
    _resetMasters();
    m_loading = false;
    return true;
}

platform::XMLElement QXStyleSheetNode::XMLElement() const {
    auto element = QXNode::XMLElement();
    element.setName("styles");
    setIntValueForAttribute(element, 1, "version");
    setIntValueForAttribute(element, 1, "revision");
    // Starts at canvas, since index 0 has no element name. A style that gives no element is left
    // out.
    for (int32_t index = QXStyleType_Canvas; index < static_cast<int32_t>(m_masters.size()); ++index)
        if (auto child = m_masters[index]->XMLElement()) {
            child.setName(masterNames()[index]);
            element.addChild(child);
        }
    // Written in id order, so the same styles give the same XML whatever order the map holds them
    // in.
    for (const auto& [ref, style] : sortedStyles())
        if (auto child = style->XMLElement()) {
            child.setName("style");
            setStringValueForAttribute(child, ref, "ref");
            element.addChild(child);
        }
    return element;
}

platform::XMLDocument QXStyleSheetNode::XMLDocument() const {
    auto root = XMLElement();
    setStringValueForAttribute(root, SheetSchemaInstanceNamespace, "xmlns:xsi");
    setStringValueForAttribute(root, "styles.xsd", "xsi:noNamespaceSchemaLocation");
    return platform::XMLDocument(root);
}

// Returns one of the ten masters, making all of them on first use so that m_masters is either
// empty or complete. The values epoch moves on each call, even when nothing was made, so calling
// this on a reading path throws away remembered answers.
std::shared_ptr<QXStyleNode> QXStyleSheetNode::styleForMaster(int32_t type) {
    if (type < 0 || type >= QXStyleType_Last)
        platform::assertionFailure("type >= 0 && type < QXStyleType_Last");
    if (m_masters.empty())
        for (int32_t index = 0; index < QXStyleType_Last; ++index) {
            auto style = std::make_shared<QXStyleNode>();
            style->setParentNode(this);
            style->setType(index);
            style->setMaster(masterOfType(index));
            m_masters.push_back(style);
        }
    QXStyleNode::valuesDidChange();
    return m_masters[type];
}

std::shared_ptr<QXStyleNode> QXStyleSheetNode::makeCustomStyle(const std::string& identifier) {
    auto style = std::make_shared<QXStyleNode>();
    // The id has to be set before adopting, because adoptCustomStyle files the style under its
    // refId.
    style->setRefId(identifier);
    adoptCustomStyle(style);
    return style;
}

// Turns a new or detached style into one the sheet keeps. It drops the detached record first, then
// sets the parent, files the style and announces the change.
void QXStyleSheetNode::adoptCustomStyle(const std::shared_ptr<QXStyleNode>& style) {
    if (style->m_detached) {
        if (const auto node = style->m_detached->node.lock())
            if (auto found = m_detachedStyles.find(node.get());
                found != m_detachedStyles.end() && found->second.lock() == style)
                m_detachedStyles.erase(found);
        style->m_detached.reset();
    }
    {
        // A style made on lookup holds no values yet, so its attaching tells no observer anything.
        HSBroadcaster::Silence silence(observers());
        style->setParentNode(this);
    }
    keepStyle(style->refId(), style);
    stylesDidChange();
}

// Gives the node's kept style and makes one if needed, so a call can add to what is saved.
// lookupStyleForNode is the call for reading a branch without that effect.
std::shared_ptr<QXStyleNode> QXStyleSheetNode::styleForNode(QXNode* node) {
    if (!node)
        platform::assertionFailure("node");
    if (node->isLayout())
        platform::assertionFailure("![node isLayout]");
    const std::string& identifier = node->uniqueId();
    if (auto style = existingStyleForRefId(identifier))
        return style;
    // Adopting the style a reader already holds, rather than making a second one, lets that reader
    // see values set from now on.
    auto style = heldDetachedStyle(node, identifier);
    if (style)
        adoptCustomStyle(style);
    else
        style = makeCustomStyle(identifier);
    _resetStyleForNode(*style, node);
    return style;
}

// Like styleForNode, but starts from an id. If the document has no node for the id, a style is
// still made and kept, with the master index it was constructed with.
std::shared_ptr<QXStyleNode> QXStyleSheetNode::styleForRefId(const std::string& identifier) {
    if (identifier.empty())
        platform::assertionFailure("uid");
    if (auto style = existingStyleForRefId(identifier))
        return style;
    QXNode* node = documentNode() ? documentNode()->nodeForStyleRefId(identifier) : nullptr;
    // The branch's detached style, where one is held, becomes its custom style.
    if (auto style = node ? heldDetachedStyle(node, identifier) : nullptr) {
        adoptCustomStyle(style);
        return style;
    }
    auto style = makeCustomStyle(identifier);
    if (node)
        _resetStyleForNode(*style, node);
    return style;
}

// Gives a style to read from without adding one to m_styles for a branch. The sheet holds such a
// detached style only weakly, so it lives as long as its callers use it.
std::shared_ptr<QXStyleNode> QXStyleSheetNode::lookupStyleForNode(QXNode* node) {
    if (!node)
        platform::assertionFailure("node");
    const std::string& identifier = node->uniqueId();
    if (auto style = existingStyleForRefId(identifier))
        return style;
    // Nodes other than branches get a kept style. So does any node when no shared pointer owns the
    // sheet, since a detached style needs a weak pointer back to it.
    if (!node->isBranch() || weak_from_this().expired())
        return styleForNode(node);
    if (auto style = heldDetachedStyle(node, identifier))
        return style;
    // Allocated apart from its count, so that a style nobody holds any more frees its memory at once.
    std::shared_ptr<QXStyleNode> style(new QXStyleNode());
    style->setRefId(identifier);
    style->m_detached = std::make_unique<QXStyleNode::Detached>();
    // The weak pointer tells whether the sheet still lives, and the raw one beside it allows a
    // cheap comparison of identity without locking.
    style->m_detached->sheet = weak_from_this();
    style->m_detached->sheetPointer = this;
    style->m_detached->node = node->weak_from_this();
    // Both counters are recorded as they stand now: a later level change makes the generation
    // differ, and releasing the detached styles makes the release number differ.
    style->m_detached->generation = m_generation;
    style->m_detached->release = m_detachedRelease;
    _resetStyleForNode(*style, node);
    // The branch keeps the style unless it keeps another sheet's that is still held.
    if (const auto* branch = styledBranchOf(node)) {
        // The branch has room for one style. If that place holds a live detached style of another
        // live sheet, it is left alone and this style goes into m_detachedStyles instead, so two
        // sheets do not keep pushing each other out.
        const auto kept = branch->m_lookedUpStyle.style.lock();
        if (!kept || !kept->isDetached() || kept->m_detached->sheetPointer == this ||
            kept->m_detached->sheet.expired()) {
            branch->m_lookedUpStyle.style = style;
            return style;
        }
    }
    m_detachedStyles[node] = style;
    // Expired entries are cleared in bulk, and the limit then grows with what is left: 1500 live
    // entries set the next sweep at 3000, 100 set it at 1024. The cost of sweeping is thus spread
    // over many insertions.
    if (m_detachedStyles.size() >= m_detachedSweep) {
        std::erase_if(m_detachedStyles, [](const auto& entry) { return entry.second.expired(); });
        m_detachedSweep = std::max<size_t>(1024, 2 * m_detachedStyles.size());
    }
    return style;
}

// True while the style is still detached, came from this sheet, the sheet is alive and
// releaseDetachedStyles has not run since it was made.
bool QXStyleSheetNode::answeredDetached(const QXStyleNode& style) const {
    return style.m_detached && style.m_detached->sheetPointer == this && !style.m_detached->sheet.expired() &&
           style.m_detached->release == m_detachedRelease;
}

// Looks in the branch's own place first, then in the map. The id is compared too, because the node
// may have taken another id, or its address may now belong to a different node.
std::shared_ptr<QXStyleNode> QXStyleSheetNode::heldDetachedStyle(const QXNode* node,
                                                                 const std::string& identifier) const {
    if (const auto* branch = styledBranchOf(node))
        if (auto style = branch->m_lookedUpStyle.style.lock();
            style && answeredDetached(*style) && style->refId() == identifier)
            return style;
    if (m_detachedStyles.empty())
        return nullptr;
    auto found = m_detachedStyles.find(node);
    auto style = found == m_detachedStyles.end() ? nullptr : found->second.lock();
    return style && answeredDetached(*style) && style->refId() == identifier ? style : nullptr;
}

void QXStyleSheetNode::releaseDetachedStyles() {
    m_detachedStyles.clear();
    // Styles kept by the branches are not in the map and cannot be reached from here. Raising the
    // number makes answeredDetached refuse them without visiting each branch.
    ++m_detachedRelease;
    m_detachedSweep = 1024;
}

// Returns a copy that shares ownership, so callers can go through it while notices they cause add
// or remove styles in the sheet.
std::vector<std::pair<std::string, std::shared_ptr<QXStyleNode>>> QXStyleSheetNode::sortedStyles() const {
    std::vector<std::pair<std::string, std::shared_ptr<QXStyleNode>>> styles(m_styles.begin(), m_styles.end());
    std::sort(styles.begin(), styles.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return styles;
}

// Remembers the last lookup, including one that found nothing, since fallbackValue asks for the
// document's style on each call. The pointer does not own the style, so the remembered answer must
// not outlive a change to m_styles.
QXStyleNode* QXStyleSheetNode::documentStyle(const std::string& documentId) const {
    if (!m_documentStyleKnown || m_documentStyleId != documentId) {
        auto found = m_styles.find(documentId);
        m_documentStyle = found == m_styles.end() ? nullptr : found->second.get();
        m_documentStyleId = documentId;
        m_documentStyleKnown = true;
    }
    return m_documentStyle;
}

void QXStyleSheetNode::keepStyle(const std::string& identifier, const std::shared_ptr<QXStyleNode>& style) {
    m_styles[identifier] = style;
    const auto [first, second] = refFilterBits(identifier);
    // Marks two bits for the id. If either is clear the id was never filed, and if both are set it
    // may have been, so the map decides. Bit 130, for example, is bit 2 of word 2.
    for (const size_t bit : {first, second})
        m_refFilter[bit / 64] |= uint64_t(1) << (bit % 64);
}

// Returns the address of the map's own pointer to spare a reference count, so use it before
// m_styles changes.
const std::shared_ptr<QXStyleNode>* QXStyleSheetNode::findKeptStyle(const std::string& identifier) const {
    auto found = m_styles.find(identifier);
    return found == m_styles.end() ? nullptr : &found->second;
}

std::shared_ptr<QXStyleNode> QXStyleSheetNode::existingStyleForRefId(const std::string& identifier) const {
    const auto* kept = keptStyle(identifier);
    return kept ? *kept : nullptr;
}

// Empties the style but leaves it in the sheet. The update is posted even when the node has no
// style.
void QXStyleSheetNode::clearStyleForNode(QXNode* node) {
    if (node && !node->storedId().empty())
        if (auto style = existingStyleForRefId(node->storedId()))
            style->clearAttributes();
    postUpdateAllCustomStyles();
}

// The styles lose their values but stay filed under their ids, so pointers to them held elsewhere
// remain good.
void QXStyleSheetNode::removeAllCustomStyles() {
    for (const auto& [ref, style] : sortedStyles())
        if (!style->refId().empty())
            style->clearAttributes();
    postUpdateAllCustomStyles();
}

void QXStyleSheetNode::setMasters(const std::vector<std::shared_ptr<QXStyleNode>>& masters) {
    // The undo step owns the old masters and calls setMasters again, which registers the opposite
    // step and so gives redo.
    registerUndo(platform::localizedString("Apply Style"), this,
                 [old = m_masters](QXStyleSheetNode& sheet) { sheet.setMasters(old); });
    replaceMasters(masters);
    postUpdateAllCustomStyles();
}

void QXStyleSheetNode::replaceMasters(const std::vector<std::shared_ptr<QXStyleNode>>& masters) {
    QXStyleNode::valuesDidChange();
    // The old masters are detached before the new ones are attached because the two lists may
    // share styles, as they do when fillEmptyMasters calls. In the other order a shared style
    // would end up without a parent.
    auto present = std::exchange(m_masters, {});
    for (const auto& style : present)
        style->setParentNode(nullptr);
    // A list of any other length is not used, and _resetMasters then makes ten blank masters.
    // Undoing back to a sheet that had none takes this path.
    if (masters.size() == QXStyleType_Last) {
        m_masters = masters;
        for (const auto& style : m_masters)
            style->setParentNode(this);
    }
    _resetMasters();
}

void QXStyleSheetNode::applyMasterStyle(const QXStyleSheetNode& other) {
    if (other.m_masters.size() != QXStyleType_Last)
        return;
    std::vector<std::shared_ptr<QXStyleNode>> copies;
    // Copies are made because a style has a single parent, and the other sheet goes on using its
    // own.
    for (const auto& style : other.m_masters)
        copies.push_back(std::make_shared<QXStyleNode>(*style));
    setMasters(copies);
}

// Masters that carry values are kept, so the values a package holds are never replaced by the defaults. The sheet
// is being built: nothing has read its styles yet, so its custom styles are not told (telling them made a map read
// and laid out off the main thread lay out twice, the main thread reloading it while the worker laid it out).
void QXStyleSheetNode::fillEmptyMasters(const QXStyleSheetNode& defaults) {
    if (defaults.m_masters.size() != QXStyleType_Last)
        return;
    // Called for its effect of making the masters, so that the loop has ten to go through.
    styleForMaster(QXStyleType_None);
    std::vector<std::shared_ptr<QXStyleNode>> masters;
    for (size_t index = 0; index < m_masters.size(); ++index)
        masters.push_back(m_masters[index]->attributes().empty()
                              ? std::make_shared<QXStyleNode>(*defaults.m_masters[index])
                              : m_masters[index]);
    replaceMasters(masters);
}

// Lays the other sheet's master values over this one's, key by key: a=1, b=2 merged with b=3 gives
// a=1, b=3. Keys the other sheet does not set are kept.
void QXStyleSheetNode::mergeMasterStyle(const QXStyleSheetNode& other) {
    if (other.m_masters.size() != QXStyleType_Last)
        return;
    if (m_masters.empty()) {
        applyMasterStyle(other);
        return;
    }
    std::vector<std::shared_ptr<QXStyleNode>> copies;
    for (size_t index = 0; index < m_masters.size(); ++index) {
        // Works on copies, since setMasters saves the present masters for undo and they must still
        // hold their old values.
        auto copy = std::make_shared<QXStyleNode>(*m_masters[index]);
        const auto& values = other.m_masters[index]->attributes();
        if (!values.empty()) {
            QXStyleAttributes merged = copy->attributes();
            for (const auto& [key, value] : values)
                merged[key] = value;
            copy->setAttributes(merged);
        }
        copies.push_back(copy);
    }
    setMasters(copies);
}

std::optional<QXStyleValue> QXStyleSheetNode::attributeForStyle(std::string_view key, const QXStyleNode& style) {
    const QXStyleValue* value = valueForStyle(key, style);
    return value ? std::optional<QXStyleValue>(*value) : std::nullopt;
}

// Finds a value without copying it. The pointer leads into a style's own values, so it should be
// used before any style changes; attributeForStyle gives a copy instead.
const QXStyleValue* QXStyleSheetNode::valueForStyle(std::string_view key, const QXStyleNode& style) {
    if (const QXStyleValue* own = style._attribute(key))
        return own;
    QXStyleSheetNode* masterSheet = masterStyleSheet();
    // A style in the master sheet under the same id comes before any master, so a value set for
    // this one node beats the general ones.
    if (!style.refId().empty() && masterSheet)
        if (auto documentStyle = masterSheet->existingStyleForRefId(style.refId()))
            if (const QXStyleValue* value = documentStyle->_attribute(key))
                return value;
    return fallbackValue(key, style.master(), masterSheet);
}

// The steps that do not depend on a particular node's own styles, which is why their answers can
// be shared by all styles with the same master index.
const QXStyleValue* QXStyleSheetNode::fallbackValue(std::string_view key, int32_t first,
                                                    QXStyleSheetNode* masterSheet) {
    // A document style not made yet holds no value.
    if (QXDocumentNode* document = documentNode(); document && !document->storedId().empty())
        if (QXStyleNode* style = documentStyle(document->storedId()))
            if (const QXStyleValue* value = style->_attribute(key))
                return value;
    // Checked after the document's style, so a style with no master still gets the document's
    // values.
    if (first <= 0 || first >= QXStyleType_Last)
        return nullptr;
    // Comes before the epoch test because making the masters moves the epoch.
    if (m_masters.empty())
        _resetMasters();
    // The masters' answer for a key is remembered until any style value or master changes.
    if (m_mastersEpoch != QXStyleNode::valuesEpoch() || m_mastersSheet != masterSheet) {
        m_mastersAnswers.assign(QXStyleType_Last, {});
        m_mastersEpoch = QXStyleNode::valuesEpoch();
        m_mastersSheet = masterSheet;
    }
    auto& answers = m_mastersAnswers[first];
    auto answer = answers.find(key);
    // A key with no value is remembered as null, so asking for it again does not walk the chain
    // again.
    if (answer == answers.end())
        answer = answers.emplace(std::string(key), masterAttribute(key, first, masterSheet)).first;
    return answer->second;
}

// Works out once which other sheets can hold a style for a node here: the master sheet, the
// layout's shared sheet and that sheet's master.
const QXStyleSheetNode::ReadThrough& QXStyleSheetNode::findReadThrough() {
    ReadThrough found;
    found.master = masterStyleSheet();
    // Only the map layouts read through a shared sheet (the one sheet all their keys but a few go to).
    QXLayoutNode* layout = layoutNode();
    const auto& shared = QXStyleNode::sharedLayouts();
    if (layout && !layout->layoutName().empty() &&
        std::find(shared.begin(), shared.end(), layout->layoutName()) != shared.end()) {
        found.shared = true;
        // A shared sheet not made yet may come from the package; asking here must not make it, since a sheet made
        // is saved with the document: the full reading answers until then.
        found.sharedSheet = layout->madeSharedStyleSheet();
        found.sharedMissing = !found.sharedSheet;
        found.sharedMaster = found.sharedSheet ? found.sharedSheet->masterStyleSheet() : nullptr;
        // That master is looked in first already.
        if (found.sharedMaster == found.master)
            found.sharedMaster = nullptr;
    }
    // Finding them makes no sheet and changes none, so the epoch is the one they were found at.
    found.epoch = s_sheetsEpoch;
    m_readThrough = found;
    return m_readThrough;
}

bool QXStyleSheetNode::othersKeepNoStyleFor(const std::string& identifier) {
    return othersKeepNoStyleFor(identifier, refFilterBits(identifier));
}

// Answers true only when it is certain. A shared sheet not made yet gives false, which sends the
// caller to the full reading.
bool QXStyleSheetNode::othersKeepNoStyleFor(const std::string& identifier, RefFilterBits bits) {
    const ReadThrough& sheets = readThrough();
    if (sheets.master && sheets.master->keptStyle(identifier, bits))
        return false;
    if (!sheets.shared)
        return true;
    if (sheets.sharedMissing)
        return false;
    return !sheets.sharedSheet->keptStyle(identifier, bits) &&
           !(sheets.sharedMaster && sheets.sharedMaster->keptStyle(identifier, bits));
}

void QXStyleSheetNode::forgetInheritedAnswers() {
    m_inheritedAnswers.assign(QXStyleType_Last, {});
    // The recent answers point at keys stored in m_inheritedAnswers, so the two must be emptied
    // together.
    m_recentAnswers.fill({});
    m_inheritedShowsInfo.fill(0);
    m_inheritedBranchText.fill(nullptr);
    m_inheritedValuesEpoch = QXStyleNode::valuesEpoch();
    m_inheritedSheetsEpoch = s_sheetsEpoch;
}

// The same steps QXStyleNode::attribute takes for a style whose node has no style in any sheet read: the shared
// sheet's answer where the key is shared, then this sheet's.
const QXStyleValue* QXStyleSheetNode::inheritedAttribute(std::string_view key, int32_t master) {
    if (master < 0 || master >= QXStyleType_Last)
        master = QXStyleType_None; // no master value for any of these
    checkInheritedAnswers();
    RecentAnswer& recent = m_recentAnswers[recentSlot(key, master)];
    if (recent.master == master && recent.key && sameStyleKey(*recent.key, key))
        return recent.value;
    if (auto found = m_inheritedAnswers[master].find(key); found != m_inheritedAnswers[master].end()) {
        recent = {&found->first, master, found->second};
        return found->second;
    }
    QXLayoutNode* layout = layoutNode();
    QXStyleSheetNode* sharedSheet = layout && !layout->layoutName().empty() &&
                                            QXStyleNode::canApplyAttrubuteForSharedLayout(key, layout->layoutName())
                                        ? layout->sharedStyleSheet()
                                        : nullptr;
    const QXStyleValue* value =
        sharedSheet ? sharedSheet->fallbackValue(key, master, sharedSheet->masterStyleSheet()) : nullptr;
    if (!value)
        value = fallbackValue(key, master, masterStyleSheet());
    // Finding the value may have made masters or the shared sheet.
    checkInheritedAnswers();
    const auto stored = m_inheritedAnswers[master].emplace(std::string(key), value).first;
    m_recentAnswers[recentSlot(key, master)] = {&stored->first, master, value};
    return value;
}

bool QXStyleSheetNode::findInheritedShowsAnyInfo(int32_t master) {
    if (master < 0 || master >= QXStyleType_Last)
        master = QXStyleType_None;
    checkInheritedAnswers();
    // Zero means not asked yet, 1 means yes and -1 means no, so a negative answer is remembered as
    // well.
    if (m_inheritedShowsInfo[master] != 0)
        return m_inheritedShowsInfo[master] > 0;
    const bool shows = QXStyleNode::showsAnyInfoReading(
        [this, master](std::string_view key) { return inheritedAttribute(key, master); });
    checkInheritedAnswers();
    m_inheritedShowsInfo[master] = shows ? 1 : -1;
    return shows;
}

// Calls read only when nothing is remembered for the master. The result must depend on the master
// index alone, since later callers with the same index get it whatever read they pass.
std::shared_ptr<const QXTextAttributes>
QXStyleSheetNode::findInheritedBranchTextAttributes(int32_t master, const std::function<QXTextAttributes()>& read) {
    if (master < 0 || master >= QXStyleType_Last)
        master = QXStyleType_None;
    checkInheritedAnswers();
    if (m_inheritedBranchText[master])
        return m_inheritedBranchText[master];
    auto attributes = std::make_shared<const QXTextAttributes>(read());
    checkInheritedAnswers();
    m_inheritedBranchText[master] = attributes;
    return attributes;
}

// Asked for every branch laid out, and again for its information: a plain branch is read without virtual calls, the
// identifier's filter bits are found once for all the sheets asked, and held detached styles are looked for only
// where the branch or the sheet may hold one.
std::optional<int32_t> QXStyleSheetNode::inheritedMasterForNode(QXNode* node) {
    if (!node)
        return std::nullopt;
    const QXBranchNode* plain = typeid(*node) == typeid(QXBranchNode) ? static_cast<const QXBranchNode*>(node) : nullptr;
    if ((!plain && !node->isBranch()) || !isHeld())
        return std::nullopt;
    const std::string& identifier = node->uniqueId();
    const RefFilterBits bits = refFilterBits(identifier);
    // The filter bits are tested first, so the exact lookups run only for an id that may be kept
    // somewhere.
    if (readSheetsMayKeepStyle(bits) && (keptStyle(identifier, bits) || !othersKeepNoStyleFor(identifier, bits)))
        return std::nullopt;
    // A plain branch whose own place is expired, in a sheet with an empty map, cannot have a
    // detached style, and the search is skipped.
    const bool mayHoldDetached = !plain || !m_detachedStyles.empty() || !plain->m_lookedUpStyle.style.expired();
    if (mayHoldDetached && heldDetachedStyle(node, identifier))
        return std::nullopt;
    return plain ? levelMaster(plain->QXBranchNode::level()) : masterForNode(node, QXStyleType_None);
}

// At each step this sheet's master is asked before the master sheet's. From index 4 the order is 4
// here, 4 there, 3 here, 3 there and so on down to 1, so a closer master in the master sheet beats
// a more general one here. The masters must already exist.
const QXStyleValue* QXStyleSheetNode::masterAttribute(std::string_view key, int32_t master,
                                                      QXStyleSheetNode* masterSheet) const {
    while (master > 0 && master < QXStyleType_Last) {
        if (const QXStyleValue* value = m_masters[master]->_attribute(key))
            return value;
        if (masterSheet && !masterSheet->m_masters.empty())
            if (const QXStyleValue* value = masterSheet->m_masters[master]->_attribute(key))
                return value;
        master = m_masters[master]->master();
    }
    return nullptr;
}

QXLayoutNode* QXStyleSheetNode::layoutNode() const {
    // Asked for every style value read: a kind test rather than a cast through the type information.
    QXNode* parent = parentNode();
    return parent && parent->isLayout() ? static_cast<QXLayoutNode*>(parent) : nullptr;
}

QXStyleSheetNode* QXStyleSheetNode::sharedStyleSheet() const {
    QXLayoutNode* layout = layoutNode();
    return layout ? layout->sharedStyleSheet() : nullptr;
}

QXStyleSheetNode* QXStyleSheetNode::sharedStyleSheetForAttribute(const std::string& key) const {
    QXLayoutNode* layout = layoutNode();
    if (!layout || !QXStyleNode::canApplyAttrubuteForSharedLayout(key, layout->layoutName()))
        return nullptr;
    return sharedStyleSheet();
}

std::shared_ptr<QXStyleNode> QXStyleSheetNode::sharedStyleForRefId(const std::string& identifier) const {
    QXStyleSheetNode* shared = sharedStyleSheet();
    // Goes through styleForRefId, which makes and keeps a style if the shared sheet has none for
    // the id.
    return shared ? shared->styleForRefId(identifier) : nullptr;
}

std::shared_ptr<QXStyleNode> QXStyleSheetNode::sharedStyleForRefIdAttribute(const std::string& identifier,
                                                                            const std::string& key) const {
    QXLayoutNode* layout = layoutNode();
    if (!layout || !QXStyleNode::canApplyAttrubuteForSharedLayout(key, layout->layoutName()))
        return nullptr;
    return sharedStyleForRefId(identifier);
}

// Many changes in a row lead to a single pass over the custom styles: the flag stays set until the
// posted call has begun. The sheet must be owned by a shared pointer, and the posted call holds it
// weakly so as not to keep it alive.
void QXStyleSheetNode::postUpdateAllCustomStyles() {
    if (m_updateStylesPosted)
        return;
    m_updateStylesPosted = true;
    platform::RunLoop::main().performAfterDelay(
        this,
        [self = std::weak_ptr<QXStyleSheetNode>(std::static_pointer_cast<QXStyleSheetNode>(shared_from_this()))] {
            if (auto sheet = self.lock())
                sheet->_updateAllCustomStyles();
        },
        0);
}

void QXStyleSheetNode::_updateAllCustomStyles() {
    // Cleared before the styles are told, so a change made by an observer during the pass can post
    // another one.
    m_updateStylesPosted = false;
    for (const auto& [ref, style] : sortedStyles())
        if (!style->refId().empty())
            style->notifyPropertyChange("master");
}

// Makes the masters if there are none and sets each one's type and next master from its index,
// which keeps the chain falling towards 0.
void QXStyleSheetNode::_resetMasters() {
    styleForMaster(QXStyleType_None);
    for (int32_t index = 0; index < QXStyleType_Last; ++index) {
        m_masters[index]->setType(index);
        if (index > 0)
            m_masters[index]->setMaster(masterOfType(index));
    }
    QXStyleNode::valuesDidChange();
}

// Picks the master index from the kind of node, and from the level for a branch. A null node, a
// branch with no styled side or any other kind gives back the index passed in as kept.
int32_t QXStyleSheetNode::masterForNode(QXNode* node, int32_t kept) {
    if (!node)
        return kept;
    if (node->isBranch()) {
        if (const auto* branch = styledBranchOf(node))
            return levelMaster(branch->level());
    } else if (node->isPicture()) {
        return QXStyleType_Picture;
    } else if (node->isComment()) {
        return QXStyleType_Comment;
    } else if (node->isConnection()) {
        return QXStyleType_Connection;
    } else if (node->isDocument() || node->isTask()) {
        return QXStyleType_Canvas;
    }
    return kept;
}

void QXStyleSheetNode::_resetStyleForNode(QXStyleNode& style, QXNode* node) {
    style.setMaster(masterForNode(node, style.m_master));
}

// Uses the stored id and existing styles only, so it never adds a style to the sheet.
void QXStyleSheetNode::_resetStyleForNode(QXNode* node) {
    if (node && !node->storedId().empty())
        if (auto style = existingStyleForRefId(node->storedId()))
            _resetStyleForNode(*style, node);
}

void QXStyleSheetNode::releaseStyles() {
    releaseDetachedStyles();
    QXStyleNode::valuesDidChange();
    // Both collections are emptied before any style loses its parent, so code reached by those
    // calls finds no half-released sheet.
    auto masters = std::exchange(m_masters, {});
    auto styles = std::exchange(m_styles, {});
    // Ids can share bits, so one id cannot be taken out of the filter. It is cleared as a whole
    // along with the map.
    m_refFilter.fill(0);
    stylesDidChange();
    for (const auto& style : masters)
        style->setParentNode(nullptr);
    for (const auto& [ref, style] : styles)
        style->setParentNode(nullptr);
}

void QXStyleSheetNode::attachToDocumentNode(QXDocumentNode* document) {
    QXNode::attachToDocumentNode(document);
    if (!document)
        return;
    for (const auto& style : m_masters)
        style->attachToDocumentNode(document);
    for (const auto& [ref, style] : m_styles)
        style->attachToDocumentNode(document);
    // Observing the document is what brings in the branch and style notices handled at the end.
    document->addToObservers(std::static_pointer_cast<QXNode>(shared_from_this()));
    // A sheet directly under the document gets no master here. Sheets elsewhere read through to
    // the document's sheet.
    if (parentNode() != document)
        m_master = document->styleSheet();
    sheetsDidChange();
}

void QXStyleSheetNode::detachFromDocumentNode() {
    platform::RunLoop::main().cancelPreviousPerformRequests(this);
    // The posted call is cancelled, so the flag has to be cleared by hand. Left set, it would stop
    // every later update from being posted.
    m_updateStylesPosted = false;
    // Done before the base class detaches the node, while the document can still be asked for.
    if (QXDocumentNode* document = documentNode())
        document->removeFromObservers(this);
    m_master.reset();
    // Detaching empties the sheet: its masters, custom styles and detached styles are all let go.
    releaseStyles();
    QXNode::detachFromDocumentNode();
}

// Only the branch that changed level takes its new master index: a moved subtree announces each of its
// branches, so the work follows the number of branches moved.
void QXStyleSheetNode::notifiedOfBranchNodeDidChangeProperty(QXBranchNode* node, const std::string& property) {
    if (property == "level" && node) {
        // Detached styles are not in m_styles, so the reset below does not reach them. The raised
        // number no longer matches the one they recorded.
        ++m_generation;
        ++QXStyleNode::s_answersEpoch;
        _resetStyleForNode(static_cast<QXNode*>(node));
    }
}

// Passes on changes that show through to this sheet's custom styles. A change to a custom style of
// this sheet itself needs nothing more here.
void QXStyleSheetNode::notifiedOfStyleNodeDidChangeProperty(QXStyleNode* style, const std::string& property) {
    if (!style)
        return;
    QXStyleSheetNode* sheet = style->styleSheet();
    // The master sheet's style of the same id is read through by valueForStyle, so the style here
    // may show a new value and announces the same property.
    if (!style->refId().empty() && sheet && sheet == masterStyleSheet()) {
        if (auto own = existingStyleForRefId(style->refId()))
            own->notifyPropertyChange(property);
    } else if (sheet == this && style->refId().empty()) {
        postUpdateAllCustomStyles();
    }
}
