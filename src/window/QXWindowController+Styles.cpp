/*
 * Applies shapes and style attributes to the document, mostly to what is selected, and clears them
 * again. Pickers deliver their choice either as a number or as a dictionary on the clicked cell,
 * which is converted to style attributes before use. Branch and task styles come from the layout
 * context when there is one and from the node itself otherwise, while connection styles come from
 * the document's style sheet. Handlers return quietly when the sender carries no usable choice.
 */
#include "canvas/QXLayoutContext.h"
#include "model/QXBranchNode.h"
#include "model/QXDocumentNode.h"
#include "model/QXLayoutNode.h"
#include "model/QXStyleNode.h"
#include "model/QXStyleSheetNode.h"
#include "platform/ui/Matrix.h"
#include "platform/ui/MenuItem.h"
#include "project/QXTaskNode.h"
#include "window/QXWindowController.h"

namespace {

// The style values of a picker's attribute dictionary.
QXStyleAttributes styleAttributesOf(const platform::PropertyValue::Dictionary& dictionary) {
    // Booleans, integers, reals and strings are taken over, reals narrowed to float. A value of
    // another kind is left out together with its key, so the result can be smaller than the
    // dictionary.
    QXStyleAttributes attributes;
    for (const auto& [key, value] : dictionary) {
        if (value.isBool())
            attributes[key] = value.boolValue();
        else if (value.isInteger())
            attributes[key] = value.integerValue();
        else if (value.isReal())
            attributes[key] = float(value.realValue());
        else if (value.isString())
            attributes[key] = value.stringValue();
    }
    return attributes;
}

// The dictionary the clicked cell of a picker carries, if any.
std::optional<platform::PropertyValue::Dictionary> cellDictionary(platform::UserInterfaceItem* sender) {
    // Empty when the sender is not a matrix, when no cell is selected or when the cell carries
    // something other than a dictionary. The handlers then change nothing.
    auto* matrix = dynamic_cast<platform::Matrix*>(sender);
    auto cell = matrix ? matrix->selectedCell() : nullptr;
    if (!cell || !cell->representedObject().isDictionary())
        return std::nullopt;
    return cell->representedObject().dictionaryValue();
}

} // namespace

void QXWindowController::registerStyleActions() {
    // numberFromSender gets 0 as its fallback for this action and the next.
    setActionHandler("switchRootShape:", [this](auto* sender) { switchRootShape(numberFromSender(sender, 0)); });
    setActionHandler("setBranchShape:", [this](auto* sender) { setBranchShape(numberFromSender(sender, 0)); });
    setActionHandler("switchConnectionStyle:", [this](platform::UserInterfaceItem* sender) {
        if (auto attributes = cellDictionary(sender))
            applyConnectionAttributes(*attributes);
    });
    setActionHandler("switchTaskShape:", [this](platform::UserInterfaceItem* sender) {
        if (auto attributes = cellDictionary(sender))
            applyTaskShapeAttributes(*attributes, false);
    });
    setActionHandler("switchSumTaskShape:", [this](platform::UserInterfaceItem* sender) {
        if (auto attributes = cellDictionary(sender))
            applyTaskShapeAttributes(*attributes, true);
    });
    setActionHandler("clearStyles:", [this](auto*) { clearStyles(); });
    setActionHandler("clearAllStyles:", [this](auto*) { clearAllStyles(); });
    setActionHandler("showAllBranchData:", [this](auto*) { showAllBranchData(true); });
    setActionHandler("hideAllBranchData:", [this](auto*) { showAllBranchData(false); });
    setActionHandler("resetBranchData:", [this](auto*) { resetBranchData(); });
    setActionHandler("toggleBranchDataProperty:", [this](platform::UserInterfaceItem* sender) {
        // The property's name travels in the menu item's represented object; without a string
        // there, nothing is toggled.
        auto* item = dynamic_cast<platform::MenuItem*>(sender);
        if (item && item->representedObject().isString())
            toggleBranchDataProperty(item->representedObject().stringValue());
    });
}

// Changes the root branches of the whole document, whatever is selected. A root for which no style
// is found is passed over.
void QXWindowController::switchRootShape(int64_t frameType) {
    auto* document = documentNode();
    if (!document || document->rootBranches().empty())
        return;
    auto* context = layoutContext();
    for (const auto& root : document->rootBranches())
        if (auto style = context ? context->styleForNode(root.get()) : root->style())
            style->setBranchFrameType(int32_t(frameType));
}

// Converts the dictionary once and sets the same values on each selected connection. Connections
// without a style in the sheet are passed over.
void QXWindowController::applyConnectionAttributes(const platform::PropertyValue::Dictionary& attributes) {
    auto* document = documentNode();
    if (!document)
        return;
    const auto values = styleAttributesOf(attributes);
    for (const auto& connection : selection()->allBranchConnections())
        if (auto style = document->styleSheet()->styleForNode(connection.get()))
            style->setAttributes(values);
}

// With branches selected, only those with a matching task change: summary tasks if forSum is true,
// standard tasks if it is false. In a selection of one summary and two standard tasks, forSum true
// styles one task and false styles two.
void QXWindowController::applyTaskShapeAttributes(const platform::PropertyValue::Dictionary& attributes, bool forSum) {
    auto* document = documentNode();
    if (!document || attributes.empty())
        return;
    const auto values = styleAttributesOf(attributes);
    auto branches = selection()->allBranches();
    // With no branch selected, the values go to the style for master 1 in the gantt layout's
    // sheet, provided that both exist.
    if (branches.empty()) {
        if (auto gantt = document->layoutForName("gantt"))
            if (auto style = gantt->styleSheet()->styleForMaster(1))
                style->setAttributes(values);
        return;
    }
    auto* context = layoutContext();
    for (const auto& branch : branches) {
        auto task = std::dynamic_pointer_cast<QXTaskNode>(branch->storedTask());
        // A branch without a stored task of this type gives null and is skipped like one of the
        // wrong kind.
        if (!task || (forSum ? !task->isSummary() : !task->isStandard()))
            continue;
        if (auto style = context ? context->styleForNode(task.get()) : task->style())
            style->setAttributes(values);
    }
}

// Unlike switchRootShape, this changes only the selected branches, and it does nothing if there
// are none.
void QXWindowController::setBranchShape(int64_t frameType) {
    auto branches = selection()->allBranches();
    auto* context = layoutContext();
    if (branches.empty())
        return;
    for (const auto& branch : branches)
        if (auto style = context ? context->styleForNode(branch.get()) : branch->style())
            style->setBranchFrameType(int32_t(frameType));
    // Done once after the loop, so a large selection does not invalidate the layout for each
    // branch.
    if (context)
        context->invalidateAll();
}

// Works on selected nodes of each kind, not just on branches.
void QXWindowController::clearStyles() {
    auto* document = documentNode();
    if (!document)
        return;
    for (const auto& node : selection()->nodes())
        document->clearStyleAttributesForNode(node.get());
}

// Covers the whole document and ignores the selection.
void QXWindowController::clearAllStyles() {
    if (auto* document = documentNode())
        document->clearAllCastomStyleAttributes();
}
