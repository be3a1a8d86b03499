/*
 * Edits the filters of the window's document and applies the chosen one to the window's layout.
 * selectionDidChange takes the filter set from the document, the pop-up and the collapse button
 * choose m_selectedFilter, and setSelectedFilter observes that filter and passes it to the layout
 * context. updateControls then brings the pop-up, the condition rows and the bound fields in line
 * with it. m_popUpFilters runs parallel to the pop-up's items, so the two must be changed
 * together. Changes to the filter's name or conditions come back as notifications and refresh the
 * affected controls.
 */
#include "inspectors/QXFilterInspector.h"

#include "canvas/QXLayoutContext.h"
#include "inspectors/QXFilterNodeView.h"
#include "inspectors/QXIconsInspector.h"
#include "inspectors/QXInspectorView.h"
#include "model/QXDocumentNode.h"
#include "model/QXFilterNode.h"
#include "model/QXFilterSetNode.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/PopUpButton.h"
#include "platform/ui/SegmentedControl.h"

namespace {
using Kind = QXObjectController::Kind;
}

QXFilterInspector::QXFilterInspector() : m_uicontroller(*this), m_sections(*this, m_uicontroller) {
    setActionHandler(QXObjectController::BindingAction,
                     [this](platform::UserInterfaceItem* sender) { m_uicontroller.controlDidChange(sender); });
    // The handlers can be called before loadInterface has made the controls, hence the null
    // checks.
    setActionHandler("selectFilterAction:", [this](auto*) {
        if (m_filterPopUp)
            selectFilterAction(m_filterPopUp->indexOfSelectedItem());
    });
    setActionHandler("collapseEditorAction:", [this](auto*) {
        if (m_editorCollapseButton)
            collapseEditorAction(m_editorCollapseButton->state() == platform::ControlStateValue::On);
    });
    setActionHandler("deleteFilterAction:", [this](auto*) { deleteFilterAction(); });
    setActionHandler("reapplyFilter:", [this](auto*) { reapplyFilter(); });
    setActionHandler("detailLevel:", [this](platform::UserInterfaceItem* sender) {
        if (auto* segments = dynamic_cast<platform::SegmentedControl*>(sender))
            detailLevel(segments->tagForSegment(segments->selectedSegment()));
    });
    addKey(
        "filterName",
        [this] {
            if (!m_selectedFilter)
                return QXInspectorValue::noSelection();
            return QXInspectorValue(m_selectedFilter->name().value_or(std::string()));
        },
        [this](const QXInspectorValue& value) {
            // While the interface is being loaded, a value coming from a control is not an edit by
            // the user and must not reach the filter.
            if (!m_selectedFilter || isLoading())
                return;
            const std::string name = value.stringValue();
            // An empty text is stored as no name, the reverse of the getter, which shows a missing
            // name as empty text. The pop-up is refreshed because it lists filters by name.
            m_selectedFilter->setName(name.empty() ? std::nullopt : std::optional<std::string>(name));
            updateFilterPopUp();
        });
    addKey(
        "filterModifier",
        [this] {
            // The operator travels as an integer, which has to equal the tags of the "Match" items
            // made in loadInterface.
            return m_selectedFilter ? QXInspectorValue(int64_t(m_selectedFilter->op())) : QXInspectorValue::noSelection();
        },
        [this](const QXInspectorValue& value) {
            if (m_selectedFilter && !isLoading())
                m_selectedFilter->setOp(int32_t(value.integerValue()));
        });
}

// After invalidate both members are null, so an inspector already invalidated does not go through
// it a second time.
QXFilterInspector::~QXFilterInspector() {
    if (m_filterSet || m_selectedFilter)
        invalidate();
}

void QXFilterInspector::invalidate() {
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    platform::RunLoop::main().cancelPreviousPerformRequests(this);
    // Comes before the filter is dropped: setSelectedFilter then finds no controller, and so does
    // not take the filter away from the window's layout.
    setController(nullptr);
    // Needed besides setFilterSet, which returns at once if there is no set, while a filter can be
    // selected without one (see addNewFilter).
    setSelectedFilter(nullptr);
    setFilterSet(nullptr);
    m_uicontroller.setContent(nullptr);
    m_iconsPopover.reset();
    m_invalidatedController = true;
}

bool QXFilterInspector::isApplicable() {
    auto* window = controller();
    if (!window || window->isStyleTemplate())
        return false;
    // inspectorView treats the two accepted types differently: for 100 it leaves out the levels
    // section and the new look.
    const int64_t type = window->activeInspectorType();
    const int layout = window->documentLayout();
    return (type == 3 || type == 100) && layout >= 0 && layout <= 6;
}

std::string QXFilterInspector::inspectorTitle() {
    return platform::localizedString("Filter");
}

void QXFilterInspector::loadInterface() {
    if (m_loaded)
        return;
    // Set before the work starts, so that a call made during loading returns at once. The loading
    // flag set next keeps the setters of the bound keys from writing until the end of this method.
    m_loaded = true;
    setLoading(true);
    auto self = std::static_pointer_cast<platform::Responder>(shared_from_this());
    auto levels = m_sections.make("_levelsView");
    m_levels = std::make_shared<platform::SegmentedControl>(platform::Rect{16, 4, 240, 20});
    m_levels->setSegmentCount(6);
    for (int64_t i = 0; i < 6; ++i) {
        // The first five segments are labelled 1 to 5 and carry the same number as tag; the sixth
        // shows an asterisk and has tag 0. The action passes on the tag, not the segment's index.
        m_levels->setLabelForSegment(i == 5 ? "\u2217" : std::to_string(i + 1), i);
        m_levels->setTagForSegment(i, i == 5 ? 0 : i + 1);
    }
    m_levels->setAction("detailLevel:");
    m_levels->setTarget(self);
    levels->addSubview(m_levels);
    levels->setFrameSize({QXInspectorSections::Width, 28});

    auto choice = m_sections.make("_filterSelectionView");
    m_filterPopUp = std::make_shared<platform::PopUpButton>(platform::Rect{40, 4, 160, 20});
    m_filterPopUp->addItemWithTitle(platform::localizedString("No Filter"));
    m_filterPopUp->setAction("selectFilterAction:");
    m_filterPopUp->setTarget(self);
    choice->addSubview(m_filterPopUp);
    m_editorCollapseButton = platform::Button::buttonWithTitle("\u25B8", "collapseEditorAction:");
    m_editorCollapseButton->setButtonType(platform::ButtonType::PushOnPushOff);
    m_editorCollapseButton->setFrame({12, 4, 24, 20});
    m_editorCollapseButton->setTarget(self);
    choice->addSubview(m_editorCollapseButton);
    for (auto [title, action, x] : {std::tuple{"\u21BB", "reapplyFilter:", 204.0}, {"\u2212", "deleteFilterAction:", 232.0}}) {
        auto button = platform::Button::buttonWithTitle(title, action);
        button->setFrame({x, 4, 24, 20});
        button->setTarget(self);
        choice->addSubview(button);
    }
    choice->setFrameSize({QXInspectorSections::Width, 28});

    auto top = m_sections.make("_filterEditorTopView");
    m_sections.bind(*top, "Name", "filterName", Kind::Text);
    // The tags are the values given to setOp: choosing "all conditions" stores 1.
    QXInspectorSections::addItems(*m_sections.bind(*top, "Match", "filterModifier", Kind::Tag),
                                  {{"any condition", 0}, {"all conditions", 1}, {"no condition", 2}});
    // Holds no controls; its 8 points are the space below the last condition row.
    auto bottom = m_sections.make("_filterEditorBottomView");
    bottom->setFrameSize({QXInspectorSections::Width, 8});
    setLoading(false);
}

std::shared_ptr<platform::View> QXFilterInspector::inspectorView() {
    loadInterface();
    if (!m_containerView)
        m_containerView = std::make_shared<QXInspectorView>(platform::Rect{0, 0, 100, 100});
    // The sections and rows are kept between calls; only their arrangement is made anew, as the
    // type, the editor's visibility or the rows may have changed.
    QXRemoveSubviews(*m_containerView);
    // Without a controller the type is -1, which is laid out like any type other than 100.
    const int64_t type = controller() ? controller()->activeInspectorType() : -1;
    m_containerView->setNewLook(type != 100);
    if (type != 100)
        m_containerView->addSubview(m_sections.section("_levelsView"));
    m_containerView->addSubview(m_sections.section("_filterSelectionView"));
    if (m_editorVisible) {
        m_containerView->addSubview(m_sections.section("_filterEditorTopView"));
        for (const auto& row : m_selectedFilterViews)
            m_containerView->addSubview(row);
        m_containerView->addSubview(m_sections.section("_filterEditorBottomView"));
    }
    m_containerView->tile();
    return m_containerView;
}

void QXFilterInspector::selectionDidChange() {
    // Without a selection nothing is asked of the window (it may be closing).
    if (!selection())
        return;
    auto* window = controller();
    auto* document = window ? window->documentNode() : nullptr;
    setFilterSet(document ? document->filterSet() : nullptr);
    // setSelectedFilter informs the context only when the filter changes. This covers the case in
    // which the filter is the same but the window's context has not received it.
    if (auto* context = window ? window->layoutContext() : nullptr)
        context->setFilter(m_selectedFilter);
    postUpdateControls();
}

void QXFilterInspector::setFilterSet(const std::shared_ptr<QXFilterSetNode>& set) {
    if (set == m_filterSet)
        return;
    // The selected filter belongs to the old set, so it is dropped before the set is exchanged.
    // The early return above keeps an unchanged set from being observed twice and leaves its
    // selection alone.
    setSelectedFilter(nullptr);
    if (m_filterSet)
        m_filterSet->removeObserver(this);
    m_filterSet = set;
    if (m_filterSet)
        m_filterSet->addObserver(observerSelf());
}

void QXFilterInspector::setSelectedFilter(const std::shared_ptr<QXFilterNode>& filter) {
    if (filter == m_selectedFilter)
        return;
    // The container view can still hold the rows after the vector is cleared, until inspectorView
    // arranges it again. Detaching them first keeps such a row from working on a filter that is no
    // longer selected.
    for (const auto& row : m_selectedFilterViews)
        row->setFilter(nullptr);
    m_selectedFilterViews.clear();
    if (m_selectedFilter)
        m_selectedFilter->removeObserver(this);
    m_selectedFilter = filter;
    if (m_selectedFilter)
        m_selectedFilter->addObserver(observerSelf());
    // Null is passed on as well, so deselecting a filter also takes it away from the layout.
    if (auto* context = controller() ? controller()->layoutContext() : nullptr)
        context->setFilter(m_selectedFilter);
}

// A new filter is a group with one branch title condition, so the editor has a row to show from
// the start. The condition is added first, so the set receives a complete group. Without a set the
// group is returned but belongs to nothing.
std::shared_ptr<QXFilterNode> QXFilterInspector::addNewFilter() {
    auto group = QXFilterNode::withTypeOp(QXFilterNode::QXFilterAggregateType, 0);
    group->addFilter(QXFilterNode::withTypeOp(QXFilterNode::QXFilterBranchTitleType, 0));
    if (m_filterSet)
        m_filterSet->addFilter(group);
    return group;
}

void QXFilterInspector::updateControls() {
    loadInterface();
    // The object controller has no content while the pop-up and the rows are rebuilt, and gets
    // this inspector back once they agree with m_selectedFilter.
    m_uicontroller.setContent(nullptr);
    // Can clear m_selectedFilter if the set no longer contains it, so it must run before the two
    // checks that follow.
    updateFilterPopUp();
    if (m_selectedFilter && m_editorVisible)
        updateRows();
    if (!m_selectedFilter && m_editorVisible) {
        // Leaves m_editorLastVisible as it is, so a filter chosen later opens the editor again if
        // the user had it open.
        m_editorVisible = false;
        m_editorCollapseButton->setState(platform::ControlStateValue::Off);
    }
    m_uicontroller.setContent(this);
    notifyInspectorViewUpdate();
}

void QXFilterInspector::updateFilterPopUp() {
    if (!m_filterPopUp)
        return;
    const auto filters = m_filterSet ? m_filterSet->filters() : std::vector<std::shared_ptr<QXFilterNode>>{};
    // The filter may have been removed from the set by something other than deleteFilterAction.
    if (m_selectedFilter && std::find(filters.begin(), filters.end(), m_selectedFilter) == filters.end())
        setSelectedFilter(nullptr);
    // Item 0 is "No Filter" and has a null entry. The filters follow from index 1, then possibly a
    // "New Filter" item, also with a null entry.
    m_popUpFilters.assign(1, nullptr);
    const std::string newTitle = platform::localizedString("New Filter");
    int64_t index = 1, selected = 0;
    bool anyEmpty = false;
    // Reuses the items already there and appends one only past the end. The index grows by one at
    // a time, so a single new item is enough.
    auto itemAt = [this](int64_t at) {
        if (at >= m_filterPopUp->numberOfItems())
            m_filterPopUp->addItemWithTitle({});
        return m_filterPopUp->itemAtIndex(at);
    };
    for (const auto& filter : filters) {
        const std::string name = filter->name().value_or(std::string());
        auto item = itemAt(index);
        item->setTitle(name.empty() ? newTitle : name);
        item->setTag(index);
        m_popUpFilters.push_back(filter);
        if (filter == m_selectedFilter)
            selected = index;
        anyEmpty = anyEmpty || filter->isEmpty();
        ++index;
    }
    // The extra item is offered only if no filter is empty, since choosing it would otherwise just
    // lead to that empty filter.
    if (!anyEmpty) {
        itemAt(index)->setTitle(newTitle);
        m_popUpFilters.push_back(nullptr);
        ++index;
    }
    // index now equals the number of items wanted. With two filters, neither empty, it is 4: "No
    // Filter", the two filters and "New Filter"; a fifth item left from before is removed.
    while (m_filterPopUp->numberOfItems() > index)
        m_filterPopUp->removeItemAtIndex(m_filterPopUp->numberOfItems() - 1);
    m_filterPopUp->selectItemAtIndex(selected);
}

std::shared_ptr<QXFilterNodeView> QXFilterInspector::rowForCondition(const std::shared_ptr<QXFilterNode>& condition) {
    auto row = QXFilterNodeView::rowOfKind(QXFilterNodeView::kindForType(condition->type()), this);
    row->setFilter(condition);
    return row;
}

// Expects a selected filter. Rows are kept as long as they match the conditions from the start;
// from the first difference on, they are dropped and made anew. If the conditions A, B, C become
// A, C, row A is refreshed, rows B and C are removed, and a new row is made for C.
void QXFilterInspector::updateRows() {
    const auto conditions = m_selectedFilter->filters();
    size_t i = 0;
    for (; i < conditions.size() && i < m_selectedFilterViews.size(); ++i) {
        auto& row = m_selectedFilterViews[i];
        if (row->filter() != conditions[i])
            break;
        if (QXFilterNodeView::kindForType(row->type()) == QXFilterNodeView::kindForType(conditions[i]->type()) &&
            row->type() == conditions[i]->type()) {
            row->updateControls();
        } else {
            // The condition is the same but its type has changed, so its row is replaced on the
            // spot. The old row is detached first, as the container view may still hold it.
            row->setFilter(nullptr);
            row = rowForCondition(conditions[i]);
        }
    }
    while (m_selectedFilterViews.size() > i) {
        m_selectedFilterViews.back()->setFilter(nullptr);
        m_selectedFilterViews.pop_back();
    }
    for (; i < conditions.size(); ++i)
        m_selectedFilterViews.push_back(rowForCondition(conditions[i]));
}

// Changes only what is shown now. The user's own choice is kept apart in m_editorLastVisible,
// which collapseEditorAction records.
void QXFilterInspector::setEditorVisible(bool visible) {
    m_editorVisible = visible;
    if (m_editorCollapseButton)
        m_editorCollapseButton->setState(visible ? platform::ControlStateValue::On : platform::ControlStateValue::Off);
}

// An empty filter is reused before a new one is made, so asking repeatedly for a new filter does
// not fill the set with empty ones.
std::shared_ptr<QXFilterNode> QXFilterInspector::firstEmptyOrNewFilter() {
    auto root = m_filterSet ? m_filterSet->rootFilter() : nullptr;
    if (auto empty = root ? root->hasEmptyFilter() : nullptr)
        return empty;
    return addNewFilter();
}

void QXFilterInspector::selectFilterAction(int64_t index) {
    loadInterface();
    if (index < 0 || index >= int64_t(m_popUpFilters.size()))
        return;
    std::shared_ptr<QXFilterNode> filter = m_popUpFilters[size_t(index)];
    // Null at index 0 means no filter; null at a later index is the "New Filter" item, for which a
    // filter has to be found or made.
    if (!filter && index > 0)
        filter = firstEmptyOrNewFilter();
    if (filter == m_selectedFilter)
        return;
    setSelectedFilter(filter);
    // No filter closes the editor. An empty filter opens it so that it can be filled in, and any
    // other opens it if the user last had it open; otherwise the visibility stays as it was.
    if (!filter)
        setEditorVisible(false);
    else if (filter->isEmpty() || m_editorLastVisible)
        setEditorVisible(true);
    // Brings the collapse button's state in line also when neither branch above applied.
    setEditorVisible(m_editorVisible);
    postUpdateControls();
}

void QXFilterInspector::collapseEditorAction(bool show) {
    loadInterface();
    m_editorLastVisible = show;
    setEditorVisible(show);
    // An open editor needs a filter: without one, the next updateControls would close it again.
    if (show && !m_selectedFilter)
        setSelectedFilter(firstEmptyOrNewFilter());
    postUpdateControls();
}

void QXFilterInspector::deleteFilterAction() {
    if (!m_selectedFilter) {
        platform::Application::shared().beep();
        return;
    }
    // The local pointer keeps the filter for the removal below, after it has been deselected.
    // Deselecting first detaches the rows and the layout before the set lets go of the filter.
    auto filter = m_selectedFilter;
    setSelectedFilter(nullptr);
    if (m_filterSet)
        m_filterSet->removeFilter(filter);
    if (m_filterPopUp)
        m_filterPopUp->selectItemAtIndex(0);
    setEditorVisible(false);
    postUpdateControls();
}

void QXFilterInspector::reapplyFilter() {
    if (auto* context = controller() ? controller()->layoutContext() : nullptr) {
        // Passing null in between makes the context receive the filter as a change, although it is
        // the same node.
        context->setFilter(nullptr);
        context->setFilter(m_selectedFilter);
    }
}

// The level is the tag of the chosen segment, 0 to 5.
void QXFilterInspector::detailLevel(int64_t level) {
    if (auto* context = controller() ? controller()->layoutContext() : nullptr)
        context->setDetailLevel(level);
}

// A change of the conditions needs new rows and so a full update. A new name touches only the
// pop-up and the name field, which are refreshed directly. Other properties cause no refresh here.
void QXFilterInspector::notifiedOfFilterNodeDidChangeProperty(QXFilterNode*, const std::string& property) {
    if (property == "filters")
        postUpdateControls();
    else if (property == "name") {
        updateFilterPopUp();
        m_uicontroller.refreshKey("filterName");
    }
}

void QXFilterInspector::showIconsForCondition(const std::shared_ptr<QXFilterNode>& condition, platform::View& view) {
    // One popover serves all conditions, so its controller and selection are set anew on each
    // call. Its content is rebuilt before it is shown, or it would open with that of the condition
    // it was last used for.
    if (!m_iconsPopover)
        m_iconsPopover = std::make_shared<QXIconsPopoverController>(nullptr);
    m_iconsPopover->iconsInspector()->setController(controller());
    m_iconsPopover->iconsInspector()->setSelection(QXSelection::selectionWithNode(condition));
    m_iconsPopover->iconsInspector()->reconstruct();
    m_iconsPopover->iconsInspector()->updateControls();
    m_iconsPopover->showWithPositioningView(view, view.bounds());
}
