/*
 * Lists the references of the selected branches as rows and keeps the rows and the include-all box
 * in step with the model. A selection change comes in two calls: selectionWillChange empties
 * m_branches, then selectionDidChange takes the new branches and schedules updateControls, which
 * rebuilds m_references and the rows together. Later changes arrive as property notices from the
 * observed branches and references. The views are built on first use, and the methods that may run
 * earlier check m_loaded before they touch them.
 */
#include "inspectors/QXObjectListInspector.h"

#include "inspectors/QXCellListView.h"
#include "inspectors/QXInspectorView.h"
#include "inspectors/QXReferenceInfoCell.h"
#include "model/QXBranchNode.h"
#include "model/QXDocumentNode.h"
#include "model/QXReferenceNode.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Exception.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Button.h"
#include "platform/ui/ButtonCell.h"

QXObjectListInspector::QXObjectListInspector() {
    // The name must match the action string given to the checkbox in loadInterface, whose target
    // is this inspector.
    setActionHandler("includeAllInExportAction:", [this](auto*) { includeAllInExportAction(); });
}

QXObjectListInspector::~QXObjectListInspector() = default;

std::string QXObjectListInspector::inspectorTitle() {
    return platform::Bundle::main().localizedString("Objects", {});
}

int64_t QXObjectListInspector::activeInspectorType() const {
    return controller() ? controller()->activeInspectorType() : 0;
}

// Depends on m_branches, so the answer is false between selectionWillChange and
// selectionDidChange, and also when the selection has yielded an empty list of branches.
bool QXObjectListInspector::isApplicable() {
    auto* document = controller() ? controller()->documentNode() : nullptr;
    if (!document || document->isStyleTemplate())
        return false;
    const int64_t type = activeInspectorType();
    if (type != 0 && type != 100)
        return false;
    if (!selection())
        return false;
    return m_branches && !m_branches->empty();
}

void QXObjectListInspector::loadInterface() {
    if (m_loaded)
        return;
    // Stands for "the view pointers below are set"; updateControls, updateIncludeInExport and
    // activateViewForReference return early without it.
    m_loaded = true;
    m_propertyListView = std::make_shared<QXCellListView>(platform::Rect{0, 0, 270, 100});
    m_propertyListView->setAutoresizingMask(platform::View::WidthSizable);
    m_attachView = std::make_shared<platform::View>(platform::Rect{0, 0, 270, 4});
    m_attachView->setAutoresizingMask(platform::View::WidthSizable);
    m_exportView = std::make_shared<platform::View>(platform::Rect{0, 0, 270, 28});
    m_exportView->setAutoresizingMask(platform::View::WidthSizable);
    m_includeAllButton = platform::Button::checkboxWithTitle(
        platform::Bundle::main().localizedString("Include all objects in export", {}), "includeAllInExportAction:");
    // updateIncludeInExport shows Mixed when some but not all references are included.
    m_includeAllButton->setAllowsMixedState(true);
    m_includeAllButton->setFrame({12, 4, 240, 20});
    // shared_from_this works only once a shared_ptr owns the inspector, so this method cannot be
    // called from the constructor.
    m_includeAllButton->setTarget(std::static_pointer_cast<platform::Responder>(shared_from_this()));
    m_exportView->addSubview(m_includeAllButton);
}

std::shared_ptr<platform::View> QXObjectListInspector::inspectorView() {
    loadInterface();
    // The container is reused, so its old subviews go first. They are walked over a copy, because
    // removing a view may change the list under the loop.
    if (!m_containerView)
        m_containerView = std::make_shared<QXInspectorView>(platform::Rect{0, 0, 270, 100});
    else
        for (const auto& view : std::vector(m_containerView->subviews()))
            view->removeFromSuperview();
    m_propertyListView->setFrameSize({270, 100});
    const int64_t type = activeInspectorType();
    m_containerView->setNewLook(type != 100);
    m_propertyListView->setSpacing(type == 100 ? 4.0f : 0.0f);
    // The list has to be in the container before updateControls, which takes the row width from
    // the superview: a container 270 wide gives 264.
    m_containerView->addSubview(m_attachView);
    m_containerView->addSubview(m_propertyListView);
    updateControls();
    // Asked after updateControls, which enables the box when there is at least one reference;
    // without references the export strip is left out.
    if (m_includeAllButton->isEnabled())
        m_containerView->addSubview(m_exportView);
    m_containerView->tile();
    return m_containerView;
}

void QXObjectListInspector::selectionWillChange() {
    if (auto* document = controller() ? controller()->documentNode() : nullptr)
        document->removeFromObservers(this);
    // Back to "no branches taken", the state selectionDidChange asserts. The rows and m_references
    // stay as they are until the next updateControls.
    m_branches.reset();
}

void QXObjectListInspector::selectionDidChange() {
    if (m_branches)
        platform::assertionFailure("Invalid parameter not satisfying: _branches == nil");
    if (!controller() || controller()->documentLayout() == 9)
        return;
    // Without a selection there is nothing to take (and a window being closed is not asked for its views).
    if (selection() && controller()->layoutNode()) {
        m_branches = selection()->allBranches();
        for (const auto& branch : *m_branches)
            branch->addObserver(observerSelf());
    }
    // Puts the rebuild off to a later pass of the run loop, so that the rows are not replaced in
    // the middle of the selection change.
    platform::RunLoop::main().performAfterDelay(
        this, [this] { updateControls(); }, 0.0);
}

void QXObjectListInspector::updateControls() {
    if (!m_loaded)
        return;
    // References and rows are dropped together and refilled in the same loop, so both keep the
    // order of the branches and of the references within each branch.
    m_references.clear();
    m_propertyListView->removeAllCells();
    const bool newLook = activeInspectorType() != 100;
    auto self = std::static_pointer_cast<platform::Responder>(shared_from_this());
    if (m_branches) {
        for (const auto& branch : *m_branches) {
            for (const auto& reference : branch->allReferences()) {
                m_references.push_back(reference);
                auto cell = std::make_shared<QXReferenceInfoCell>();
                cell->setControlView(m_propertyListView.get());
                cell->setNode(reference);
                cell->setNewLook(newLook);
                m_propertyListView->addCell(cell);
                cell->setTarget(self);
            }
            m_propertyListView->setNeedsTile();
        }
    }
    // Outside a container the list keeps its own width. The max below guards a very narrow
    // superview: 4 wide would give -2 and is taken as 0.
    const double width = m_propertyListView->superview() ? m_propertyListView->superview()->bounds().width() - 6
                                                         : m_propertyListView->frame().width();
    m_propertyListView->setFrameSize({std::max(0.0, width), 1});
    m_propertyListView->tile();
    for (const auto& reference : m_references)
        reference->addObserver(observerSelf());
    // Comes last, since the state of the box is counted from the m_references filled above.
    updateIncludeInExport();
}

void QXObjectListInspector::reconstruct() {
    updateControls();
    if (m_containerView)
        m_containerView->tile();
    notifyInspectorViewUpdate();
}

void QXObjectListInspector::updateIncludeInExport() {
    if (m_dontUpdateIncludeInExport || !m_loaded)
        return;
    size_t included = 0;
    for (const auto& reference : m_references)
        included += reference->includeInExport() ? 1 : 0;
    // With three references, three included give On, two give Mixed and none gives Off. An empty
    // list would also have included equal to size, 0 to 0, so it is tested separately and stays
    // Off.
    platform::ControlStateValue state = platform::ControlStateValue::Off;
    if (!m_references.empty() && included == m_references.size())
        state = platform::ControlStateValue::On;
    else if (included > 0)
        state = platform::ControlStateValue::Mixed;
    m_includeAllButton->setState(state);
    m_includeAllButton->setEnabled(!m_references.empty());
}

void QXObjectListInspector::includeAllInExportAction() {
    const bool include = m_includeAllButton->state() != platform::ControlStateValue::Off;
    // Holds back updateIncludeInExport while the loop runs; otherwise each reference's notice
    // would recount and set the box from a half-changed list.
    m_dontUpdateIncludeInExport = true;
    // The copy keeps the references alive and the loop valid even if a notice rebuilds
    // m_references meanwhile.
    for (const auto& reference : std::vector(m_references))
        reference->setIncludeInExport(include);
    m_dontUpdateIncludeInExport = false;
    // Works only after the flag is cleared. It also turns a box clicked to Mixed into On once the
    // references are included.
    updateIncludeInExport();
}

// Removes the reference from its branch and leaves the row alone; rows are rebuilt when a branch
// reports a change of "references". A parent that is not a branch leaves the model unchanged.
void QXObjectListInspector::deleteObject(const std::shared_ptr<QXReferenceNode>& reference) {
    if (auto* branch = dynamic_cast<QXBranchNode*>(reference->parentNode()))
        branch->removeReference(reference);
    m_propertyListView->setNeedsTile();
}

void QXObjectListInspector::executeObject(const std::shared_ptr<QXReferenceNode>& reference) {
    // The lambda holds its own shared pointer, so the reference outlives its row until the delayed
    // call has run.
    platform::RunLoop::main().performAfterDelay(
        this, [reference] { reference->execute(); }, 0.0);
}

void QXObjectListInspector::activateViewForReference(const QXReferenceNode* reference, bool startEditing) {
    if (!m_loaded)
        return;
    // Rows are matched by node identity, and a reference without a row does nothing.
    for (const auto& cell : m_propertyListView->cells()) {
        if (cell->node().get() != reference)
            continue;
        cell->expand();
        m_propertyListView->setNeedsTile();
        // Laid out at once, because the expanded row changes the positions that scrollToCell
        // relies on.
        m_propertyListView->tile();
        m_propertyListView->scrollToCell(cell.get());
        if (startEditing)
            cell->startTitleEditing();
        return;
    }
}

void QXObjectListInspector::notifiedOfBranchNodeDidChangeProperty(QXBranchNode*, const std::string& property) {
    if (property == "references")
        reconstruct();
}

void QXObjectListInspector::notifiedOfReferenceNodeDidChangeProperty(QXReferenceNode*, const std::string& property) {
    if (property == "includeInExport")
        updateIncludeInExport();
}
