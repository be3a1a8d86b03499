/*
 * Gives the document node its style sheets, layouts, numbering, shown branch data and view state.
 * Sheets and layouts are made on first request and kept in members until detachStyleNodes lets
 * them go, so a call that looks like a plain read can add a sheet to the document. Numbering and
 * shown data go through the document's own style, while the layout tag and the focus live in the
 * "ui-state" options, with the style as the fallback for the layout. The style values of one node
 * are spread over several sheets; they can be collected into one map, put back from it or cleared.
 * Lookups by identifier hand out raw pointers that do not keep the nodes alive.
 */
#include "model/QXDocumentNode.h"

#include "model/QXBranchNode.h"
#include "model/QXCommentNode.h"
#include "model/QXLayoutNode.h"
#include "model/QXPictureNode.h"
#include "model/QXReferenceNode.h"
#include "model/QXStyleNode.h"
#include "model/QXStyleSheetNode.h"
#include "platform/foundation/Exception.h"
#include "utilities/HSZipArchive.h"

#include <algorithm>

namespace {

const std::string UIStateName = "ui-state";
const std::string ViewKey = "view";
const std::string FocusKey = "focusUID";
// The dotted keys share one map with layout names such as "mindmap", so they must never equal a
// layout name.
const std::string DocumentSheetKey = ".document";
const std::string SharedSheetKey = ".shared";

} // namespace

// Each member is emptied before its nodes lose their parent, so code reached from setParentNode
// finds no half-detached collection here. The local copies keep the nodes alive until the loops
// end; a node that someone else also holds lives on without a parent.
void QXDocumentNode::detachStyleNodes() {
    auto layouts = std::exchange(m_layouts, {});
    for (const auto& [name, layout] : layouts)
        layout->setParentNode(nullptr);
    if (auto sheet = std::exchange(m_styleSheet, nullptr))
        sheet->setParentNode(nullptr);
    auto shared = std::exchange(m_sharedStyleSheets, {});
    for (const auto& [name, sheet] : shared)
        sheet->setParentNode(nullptr);
}

// When no sheet can be read, an empty one takes its place, so the result is not null. The
// reference is to the member itself: copy the pointer if it must outlast detachStyleNodes.
const std::shared_ptr<QXStyleSheetNode>& QXDocumentNode::styleSheet() {
    if (m_styleSheet)
        return m_styleSheet;
    m_styleSheet = QXStyleSheetNode::withDocumentParentXmlName(this, this, QXStyleSheetDocumentName + ".styles");
    if (!m_styleSheet) {
        m_styleSheet = std::make_shared<QXStyleSheetNode>();
        m_styleSheet->setParentNode(this);
    }
    return m_styleSheet;
}

// The shared name itself is accepted beside the layouts that use it, which lets the methods below
// ask for the shared sheet without naming a layout.
std::optional<std::string> QXDocumentNode::nameOfSharedStyleSheetForLayoutName(const std::string& layoutName) {
    const auto& shared = QXStyleNode::sharedLayouts();
    if (layoutName == QXStyleSheetSharedName || std::find(shared.begin(), shared.end(), layoutName) != shared.end())
        return QXStyleSheetSharedName;
    return std::nullopt;
}

std::shared_ptr<QXStyleSheetNode> QXDocumentNode::sharedStyleSheetForLayoutName(const std::string& layoutName) {
    auto name = nameOfSharedStyleSheetForLayoutName(layoutName);
    if (!name)
        return nullptr;
    // The lookup adds a null slot when the name is new. The reference stays good while the sheet
    // is read, because a std::map does not move its elements, and
    // madeSharedStyleSheetForLayoutName gives null for a slot that is still empty.
    auto& sheet = m_sharedStyleSheets[*name];
    if (!sheet) {
        sheet = QXStyleSheetNode::withDocumentParentXmlName(this, this, *name + ".styles");
        if (!sheet) {
            sheet = std::make_shared<QXStyleSheetNode>();
            sheet->setParentNode(this);
        }
    }
    return sheet;
}

QXStyleSheetNode* QXDocumentNode::madeSharedStyleSheetForLayoutName(const std::string& layoutName) const {
    auto name = nameOfSharedStyleSheetForLayoutName(layoutName);
    if (!name)
        return nullptr;
    auto found = m_sharedStyleSheets.find(*name);
    return found == m_sharedStyleSheets.end() ? nullptr : found->second.get();
}

// No name is refused: one that is not known yet gets a new layout, which then takes part in every
// loop over m_layouts.
std::shared_ptr<QXLayoutNode> QXDocumentNode::layoutForName(const std::string& layoutName) {
    auto& layout = m_layouts[layoutName];
    if (!layout) {
        layout = std::make_shared<QXLayoutNode>(layoutName);
        layout->setParentNode(this);
    }
    return layout;
}

// The tag is the index into the table, so the order of the names is fixed: 0 gives
// QXLayoutMindMapName and 7 gives QXLayoutGanttName. A new layout needs its name at the end and a
// higher bound in the check.
const std::string& QXDocumentNode::layoutNameForLayout(int64_t tag) {
    static const std::string names[] = {QXLayoutMindMapName,   QXLayoutTopDownName,  QXLayoutLeftRightName,
                                        QXLayoutOutlineName,   QXLayoutTimelineName, QXLayoutTopDownRightName,
                                        QXLayoutRightLeftName, QXLayoutGanttName};
    if (tag < 0 || tag > 7)
        platform::assertionFailure("layoutTag>=QXDocumentLayoutMindMapTag && layoutTag<=QXDocumentLayoutGanttTag");
    return names[tag];
}

// The remembered number counts only while both epochs equal those noted with it; a change in
// either one leads to a fresh read through the style.
int32_t QXDocumentNode::documentNumbering() {
    if (m_knownNumbering.valuesEpoch == QXStyleNode::valuesEpoch() &&
        m_knownNumbering.sheetsEpoch == QXStyleSheetNode::sheetsEpoch())
        return m_knownNumbering.numbering;
    const int32_t numbering = style()->documentBranchNumbering();
    // Reading it may have made the document's style: what was read holds from there on.
    m_knownNumbering = {QXStyleNode::valuesEpoch(), QXStyleSheetNode::sheetsEpoch(), numbering};
    return numbering;
}

void QXDocumentNode::setDocumentNumbering(int64_t numbering) {
    // The number remembered by documentNumbering is not touched here; the next call there compares
    // the epochs and decides whether to read again.
    style()->setDocumentBranchNumbering(numbering);
}

int64_t QXDocumentNode::documentNumberingStartLevel() {
    return style()->documentNumberingStartLevel();
}

void QXDocumentNode::setDocumentNumberingStartLevel(int64_t level) {
    style()->setDocumentNumberingStartLevel(level);
}

// The branches lose their own settings first, so that none is left beside the document's value,
// which becomes 1 or 0. resetShowBranchData clears the branches in the same way but removes the
// document's value too.
void QXDocumentNode::setShowAllBranchData(bool show) {
    for (QXNode* branch : branchNodesForStyles())
        branch->style()->removeAllShowInfoProperties();
    style()->setAllDocumentShowInfo(show ? 1 : 0);
}

void QXDocumentNode::resetShowBranchData() {
    for (QXNode* branch : branchNodesForStyles())
        branch->style()->removeAllShowInfoProperties();
    style()->removeAllDocumentShowInfoProperties();
}

QXSavedStyleAttributes QXDocumentNode::styleAttributesForNode(QXNode* node) {
    QXSavedStyleAttributes saved;
    // A document being freed makes no sheets for the nodes it lets go.
    if (!node || node->storedId().empty() || m_deallocating)
        return saved;
    auto keep = [&](const std::string& key, const QXStyleSheetNode& sheet) {
        // A sheet that has no style for the node, or only an empty one, adds no key. A node with
        // values in the mind map layout and the document sheet gives just two entries, "mindmap"
        // and ".document".
        if (auto style = sheet.existingStyleForRefId(node->storedId()); style && !style->attributes().empty())
            saved[key] = style->attributes();
    };
    for (const auto& [name, layout] : m_layouts)
        keep(name, *layout->styleSheet());
    keep(DocumentSheetKey, *styleSheet());
    keep(SharedSheetKey, *sharedStyleSheetForLayoutName(QXStyleSheetSharedName));
    return saved;
}

// The counterpart of styleAttributesForNode. Only sheets named in the map are written; values the
// node has in other sheets stay, so call clearStyleAttributesForNode first when the result must
// match the map exactly. A layout that does not exist yet is made by layoutForName.
void QXDocumentNode::setStyleAttributesForNode(const QXSavedStyleAttributes& attributes, QXNode* node) {
    for (const auto& [key, values] : attributes) {
        std::shared_ptr<QXStyleSheetNode> sheet;
        if (key == DocumentSheetKey)
            sheet = styleSheet();
        else if (key == SharedSheetKey)
            sheet = sharedStyleSheetForLayoutName(QXStyleSheetSharedName);
        else
            sheet = layoutForName(key)->styleSheet();
        sheet->styleForNode(node)->setAttributes(values);
    }
}

void QXDocumentNode::clearStyleAttributesForNode(QXNode* node) {
    for (const auto& [name, layout] : m_layouts)
        layout->styleSheet()->clearStyleForNode(node);
    sharedStyleSheetForLayoutName(QXStyleSheetSharedName)->clearStyleForNode(node);
    styleSheet()->clearStyleForNode(node);
}

void QXDocumentNode::clearAllCastomStyleAttributes() {
    for (const auto& [name, layout] : m_layouts)
        layout->styleSheet()->removeAllCustomStyles();
    sharedStyleSheetForLayoutName(QXStyleSheetSharedName)->removeAllCustomStyles();
    styleSheet()->removeAllCustomStyles();
}

// The "ui-state" options as kept, or as stored in the package (then kept, so that the keys others keep there
// are saved again); null when neither has them, so that reading makes no part.
const platform::PropertyValue::Dictionary* QXDocumentNode::storedUserInterfaceOptions() const {
    // A kept entry decides the answer even when it is not a dictionary: the result is then null
    // and the package is not asked. The pointer leads into m_plists, so use it before the options
    // change.
    if (auto found = m_plists.find(UIStateName); found != m_plists.end())
        return found->second.isDictionary() ? &found->second.dictionaryValue() : nullptr;
    if (!hasDataNamed(UIStateName + ".plist"))
        return nullptr;
    return &const_cast<QXDocumentNode*>(this)->userInterfaceOptions();
}

// A "view" value that is missing or not a number is passed over in favour of the style.
int64_t QXDocumentNode::documentLayout() {
    if (const auto* state = storedUserInterfaceOptions())
        if (auto view = state->find(ViewKey); view != state->end() && view->second.isNumber())
            return view->second.integerValue();
    return style()->documentLayout();
}

void QXDocumentNode::setDocumentLayout(int64_t tag) {
    // A document whose layout reads as 9 keeps it: no other tag is written over it here.
    if (documentLayout() == 9)
        return;
    // Both places are written because documentLayout prefers the "view" option and reads the style
    // only without it.
    userInterfaceOptions()[ViewKey] = tag;
    style()->setDocumentLayout(static_cast<int32_t>(tag));
}

// The branch is looked up afresh from the stored identifier on every call; m_focusedBranch is not
// consulted.
QXNode* QXDocumentNode::focusedBranch() const {
    const auto* state = storedUserInterfaceOptions();
    if (!state)
        return nullptr;
    auto focus = state->find(FocusKey);
    if (focus == state->end() || !focus->second.isString())
        return nullptr;
    return branchForId(focus->second.stringValue()).get();
}

// Null removes the key. A node that is not a branch still has its identifier stored, but
// m_focusedBranch becomes null. The notification goes out even when the focus stays the same.
void QXDocumentNode::setFocusedBranch(QXNode* branch) {
    auto& state = userInterfaceOptions();
    if (branch)
        state[FocusKey] = branch->uniqueId();
    else
        state.erase(FocusKey);
    m_focusedBranch =
        branch && branch->isBranch() ? std::static_pointer_cast<QXBranchNode>(branch->shared_from_this()) : nullptr;
    notifyPropertyChange("focus");
}

QXNode* QXDocumentNode::nodeForStyleRefId(const std::string& identifier) const {
    auto* self = const_cast<QXDocumentNode*>(this);
    if (isEqual(identifier))
        return self;
    return self->nodeForId(identifier).get();
}

// The walk of nodeForId, once for all identifiers: the document, each root branch's subtree (the branch, its
// picture and comment, its subbranches, its references, its task-resource references), the floating pictures and
// comments, the layouts. The first node found for an identifier is the one nodeForId gives.
std::unordered_map<std::string, QXNode*>
QXDocumentNode::nodesForStyleRefIds(const std::unordered_set<std::string>& identifiers) const {
    std::unordered_map<std::string, QXNode*> found;
    auto visit = [&](QXNode* node) {
        // emplace leaves an existing entry alone, which is what makes the first node win when an
        // identifier occurs twice.
        if (node && !node->storedId().empty() && identifiers.contains(node->storedId()))
            found.emplace(node->storedId(), node);
    };
    visit(const_cast<QXDocumentNode*>(this));
    // One level of the depth-first walk: a branch and the index of its next subbranch. For a
    // branch with two subbranches, next goes from 0 to 1 to 2; at 2 its references are visited and
    // the frame is popped. The explicit stack keeps deep trees from using up the call stack.
    struct Frame {
        QXBranchNode* branch;
        size_t next;
    };
    std::vector<Frame> stack;
    for (const auto& root : m_branches) {
        stack.push_back({root.get(), 0});
        visit(root.get());
        visit(root->picture().get());
        visit(root->comment().get());
        // The identifiers form a set, so equal sizes mean that each has its node and the rest of
        // the tree can be skipped. With no identifiers the loop never runs.
        while (!stack.empty() && found.size() < identifiers.size()) {
            Frame& frame = stack.back();
            if (frame.next < frame.branch->branches().size()) {
                QXBranchNode* branch = frame.branch->branches()[frame.next++].get();
                visit(branch);
                visit(branch->picture().get());
                visit(branch->comment().get());
                // This may move the stack's elements and leave the frame reference dangling, so
                // nothing may use it before the next pass fetches it again.
                stack.push_back({branch, 0});
                continue;
            }
            for (const auto& reference : frame.branch->allReferences())
                visit(reference.get());
            for (const auto& resource : frame.branch->taskResourceReferences())
                visit(resource.get());
            stack.pop_back();
        }
        // An early end of the loop leaves frames behind, which must not be carried into the next
        // root.
        stack.clear();
    }
    for (const auto& picture : m_pictures)
        visit(picture.get());
    for (const auto& comment : m_comments)
        visit(comment.get());
    for (const auto& [name, layout] : m_layouts)
        visit(layout.get());
    return found;
}

// The result is a separate list, so it stays intact when the cache behind allBranches is dropped.
// The cast is needed because allBranches fills that cache.
std::vector<QXNode*> QXDocumentNode::branchNodesForStyles() const {
    std::vector<QXNode*> branches;
    for (const auto& branch : const_cast<QXDocumentNode*>(this)->allBranches())
        branches.push_back(branch.get());
    return branches;
}

// A missing entry and an empty one give the same empty data.
platform::Data QXDocumentNode::styleSheetEntryData(const std::string& entryName) const {
    return dataNamed(entryName).value_or(platform::Data());
}

bool QXDocumentNode::storeStyleSheetXMLNamed(const platform::XMLDocument& xml, const std::string& name,
                                             platform::Error* error) {
    return setXmlNamed(xml, name, error);
}
