/*
 * Fills an inspector view with one button grid per icon group and writes clicks on the buttons
 * back to the selected nodes. reconstruct() builds the grids from the document's icon storage, and
 * updateControls() then sets their states from the selection. toggleIcon() changes the model,
 * whose change messages lead back to reconstruct(), so a grid can be replaced while its own click
 * is being handled. Grids, groups and icon names are matched by index, which ties m_groupControls
 * to the order of groups(). The popover controller at the end wraps an inspector of its own in a
 * scroll view and ties it to a window's selection.
 */
#include "inspectors/QXIconsInspector.h"

#include "inspectors/QXInspectorSections.h"
#include "inspectors/QXInspectorView.h"
#include "model/QXBranchNode.h"
#include "model/QXDocumentIconsStorage.h"
#include "model/QXDocumentNode.h"
#include "model/QXFilterNode.h"
#include "model/QXLegendNode.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/ButtonCell.h"
#include "platform/ui/Matrix.h"
#include "platform/ui/Popover.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"
#include "utilities/HSBroadcaster.h"
#include "utilities/HSColoredView.h"
#include "utilities/HSCustomButtonCell.h"
#include "utilities/HSMatrix.h"
#include "utilities/NSImageEx.h"

#include <cmath>
#include <map>

namespace {

// One editor shared by all inspectors. As a function-local static it is built on first use, so it
// can be installed before any inspector exists.
QXIconsInspector::GroupEditor& groupEditor() {
    static QXIconsInspector::GroupEditor editor;
    return editor;
}

const platform::Color TitleBackground = platform::Color::rgb(0.98, 0.98, 0.99);

// Guards the static_cast to QXLegendNode in updateControls() and toggleIcon(): only a node that
// passes here may be cast.
bool isIconLegendItem(const QXNode& node) {
    auto* legend = dynamic_cast<const QXLegendNode*>(&node);
    return legend && legend->type() == QXLegendNode::QXLegendNodeIcon;
}

} // namespace

// A button takes CellSize + CellSpacing = 26 points, and the 12 taken off is the left inset at
// which the callers place the grid. At the sidebar width of 270, 258 / 26 rounds down to 9
// columns. At 400, 388 / 26 gives 14, which is cut to 12. Widths below MinimumGroupWidth count as
// 100 and give 3.
int64_t QXIconsInspector::columnsForWidth(double width) {
    const double w = std::max(width, MinimumGroupWidth);
    int64_t columns = int64_t(std::floor((w - 12) / 26));
    if (columns >= 12)
        columns -= columns % 3;
    return std::max<int64_t>(columns, 1);
}

void QXIconsInspector::setGroupEditor(GroupEditor editor) {
    groupEditor() = std::move(editor);
}

QXIconsInspector::QXIconsInspector() {
    // The handlers are found by name: constructGroupView() and editButton() give their controls
    // these strings as actions, so both places must change together.
    setActionHandler("toggleIcon:", [this](platform::UserInterfaceItem* sender) {
        if (auto* matrix = dynamic_cast<platform::Matrix*>(sender))
            toggleIcon(*matrix);
    });
    setActionHandler("editGroup:", [this](platform::UserInterfaceItem* sender) { editGroup(sender); });
}

QXIconsInspector::~QXIconsInspector() {
    invalidate();
}

// Cuts each tie through which a callback could reach this object after its destruction; the
// destructor runs it too. It can be called repeatedly.
void QXIconsInspector::invalidate() {
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    platform::RunLoop::main().cancelPreviousPerformRequests(this);
    // The cancelled block would have cleared the flag itself. Left true, it would make
    // notifiedOfNodeAttach() ignore later changes.
    m_rebuildScheduled = false;
    stopObservingDocument();
}

// Works from the remembered document, not from the controller's present one, so the observer is
// taken off the same broadcaster it was added to. With nothing observed it does nothing.
void QXIconsInspector::stopObservingDocument() {
    if (auto* broadcaster = m_observedDocument ? m_observedDocument->observers() : nullptr)
        broadcaster->removeObserver(this);
    m_observedDocument = nullptr;
}

// Looked up at each call instead of being kept, so it follows the controller's current document.
// The result is a plain pointer, null without a controller, document or storage, and callers must
// test it.
QXIconsStorage* QXIconsInspector::storage() const {
    auto* document = controller() ? controller()->documentNode() : nullptr;
    return document ? document->iconStorage().get() : nullptr;
}

std::vector<std::string> QXIconsInspector::groups() {
    auto* icons = storage();
    return icons ? icons->groups() : std::vector<std::string>{};
}

// A group the storage does not know gives an empty list, the same as a group without icons.
std::vector<std::string> QXIconsInspector::namesForGroup(const std::string& group) {
    auto* icons = storage();
    auto names = icons ? icons->namesForGroup(group) : std::nullopt;
    return names ? *names : std::vector<std::string>{};
}

std::string QXIconsInspector::titleForGroup(const std::string& group) {
    auto* icons = storage();
    return icons ? icons->titleForGroup(group) : group;
}

// One suitable node in the selection is enough, so a mixed selection still shows the inspector.
// Filters are not looked for here, although updateControls() and toggleIcon() handle them.
bool QXIconsInspector::isApplicable() {
    auto* window = controller();
    if (!window || window->isStyleTemplate() || window->documentLayout() == 9)
        return false;
    const int64_t type = window->activeInspectorType();
    if (type != 0 && type != 100)
        return false;
    if (!selection())
        return false;
    for (const auto& node : selection()->nodes())
        if (node->isBranch() || isIconLegendItem(*node))
            return true;
    return false;
}

std::string QXIconsInspector::inspectorTitle() {
    return platform::localizedString("Icons");
}

std::shared_ptr<platform::View> QXIconsInspector::inspectorView() {
    if (!m_inspectorView || m_resized)
        reconstruct();
    // Needed after a rebuild, because new buttons start disabled and off.
    updateControls();
    m_inspectorView->setNewLook(!controller() || controller()->activeInspectorType() != 100);
    return m_inspectorView;
}

std::shared_ptr<platform::View> QXIconsInspector::popoverView() {
    // Set before the view is asked for, since reconstruct() picks between the single white
    // container and the separate sections by this flag.
    m_popover = true;
    return inspectorView();
}

// Undoes what controllerDidChange() set up, while the old document is still the observed one. The
// two must stay in step: a notification added there has to be removed here.
void QXIconsInspector::controllerWillChange() {
    auto& center = platform::NotificationCenter::defaultCenter();
    center.removeObserver(this, QXIconsStorageDidReloadNotification, nullptr);
    center.removeObserver(this, QXIconsStorageDidChangeNotification, nullptr);
    center.removeObserver(this, QXIconsStorageDidChangeRecentNotification, nullptr);
    stopObservingDocument();
}

void QXIconsInspector::controllerDidChange() {
    auto* document = controller() ? controller()->documentNode() : nullptr;
    if (!document)
        return;
    auto& center = platform::NotificationCenter::defaultCenter();
    auto changed = [this](const platform::Notification& note) {
        // Storages of other documents post under the same name, so only the one in use now counts.
        // Checking for a null object first keeps a message without an object from matching a
        // missing storage.
        if (note.object && note.object == storage()) {
            reconstruct();
            updateControls();
        }
    };
    center.addObserver(this, QXIconsStorageDidReloadNotification, nullptr, changed);
    center.addObserver(this, QXIconsStorageDidChangeNotification, nullptr, changed);
    // Unlike the handler above, this one does not check the sender: a change of recent icons
    // rebuilds the grid whichever object posted it.
    center.addObserver(this, QXIconsStorageDidChangeRecentNotification, nullptr, [this](const platform::Notification&) {
        reconstruct();
        updateControls();
    });
    // Every node of the document: the document's group lists the icons of all branches, selected or not.
    if (auto* broadcaster = document->observers()) {
        broadcaster->addObserver(observerSelf());
        m_observedDocument = document;
    }
}

void QXIconsInspector::selectionDidChange() {
    if (selection())
        updateControls();
}

// Rebuilds instead of only refreshing the states, since a branch's icons also decide what the
// document's group lists.
void QXIconsInspector::notifiedOfBranchNodeDidChangeProperty(QXBranchNode*, const std::string& property) {
    if (property == "icons") {
        reconstruct();
        updateControls();
    }
}

// A branch with icons that comes or goes changes the document's group once the move is complete.
void QXIconsInspector::notifiedOfNodeAttach(QXNode* node) {
    auto* branch = dynamic_cast<QXBranchNode*>(node);
    if (!branch || branch->icons().empty() || m_rebuildScheduled)
        return;
    // Many nodes moved in one go cause a single rebuild: the first sets the flag and the rest
    // return early. The zero delay puts the work off to a later pass of the run loop, when the
    // tree is whole again. Passing this as the target lets invalidate() cancel it.
    m_rebuildScheduled = true;
    platform::RunLoop::main().performAfterDelay(
        this,
        [this] {
            // Cleared before the rebuild, so that a change arriving during it can schedule
            // another.
            m_rebuildScheduled = false;
            reconstruct();
            updateControls();
        },
        0);
}

// Coming and going need the same delayed rebuild, and share its flag.
void QXIconsInspector::notifiedOfNodeDetach(QXNode* node) {
    notifiedOfNodeAttach(node);
}

void QXIconsInspector::notifiedOfDocumentNodeDidChangeProperty(QXDocumentNode*, const std::string& property) {
    if (property == "iconItems") {
        reconstruct();
        updateControls();
    }
}

// ---- The grid ----

std::shared_ptr<platform::TextField> QXIconsInspector::titleField(const std::string& title, platform::Point origin,
                                                                  double width) {
    auto field = platform::TextField::labelWithString(title);
    field->setFrame({origin.x, origin.y, width - 16, 18});
    field->setDrawsBackground(m_popover);
    field->setBackgroundColor(TitleBackground);
    return field;
}

// The button carries its group as represented object, which editGroup() reads back; the button
// needs no index into the group list.
std::shared_ptr<platform::Button> QXIconsInspector::editButton(const std::string& group, platform::Point origin) {
    auto button = platform::Button::buttonWithTitle({}, "editGroup:");
    button->setFrame({origin.x, origin.y, 16, 16});
    if (auto image = imageNamedInDirectory("NSActionTemplate", {}))
        button->setImage(image);
    else
        button->setTitle("\u2026");
    button->buttonCell().setBordered(false);
    button->setTarget(std::static_pointer_cast<platform::Responder>(shared_from_this()));
    button->cell().setRepresentedObject(platform::PropertyValue(group));
    m_editButtons.push_back(button);
    return button;
}

// Adds one group's grid, title and, for a custom group, edit button to the container, then moves
// point.y past them so that the next group can follow. Without a container the grid is still
// built, at the minimum width, but gets no title or edit button.
std::shared_ptr<platform::Matrix> QXIconsInspector::constructGroupView(const std::string& group,
                                                                       platform::View* container,
                                                                       platform::Point& point) {
    const double width = container ? std::max(container->frame().width(), MinimumGroupWidth) : MinimumGroupWidth;
    const auto names = namesForGroup(group);
    const int64_t n = int64_t(names.size());
    const int64_t columns = columnsForWidth(width);
    // Rounds up so that a partly filled last row counts: 20 icons in 9 columns give 28 / 9 = 3
    // rows. No icons give 0 rows.
    const int64_t rows = (n + columns - 1) / columns;
    // A marker button shows its icon alone; its title (the icon's tool tip or name) is what it says to assistive
    // applications.
    auto prototype = std::make_shared<HSCustomButtonCell>();
    prototype->setImagePosition(platform::CellImagePosition::ImageOnly);
    prototype->setButtonType(platform::ButtonType::Toggle);
    prototype->setAllowsMixedState(true);
    prototype->setBordered(false);
    prototype->setAction("toggleIcon:");
    prototype->setTarget(std::static_pointer_cast<platform::Responder>(shared_from_this()));
    auto matrix = std::make_shared<HSMatrix>(
        platform::Rect{point.x, point.y, width, rows * CellSize + (rows + 1) * CellSpacing},
        platform::MatrixMode::Highlight, prototype, rows, columns);
    matrix->setCellSize({CellSize, CellSize});
    matrix->setIntercellSpacing({CellSpacing, CellSpacing});
    matrix->sizeToCells();
    matrix->setAction("toggleIcon:");
    matrix->setTarget(std::static_pointer_cast<platform::Responder>(shared_from_this()));
    auto* icons = storage();
    for (int64_t k = 0; k < int64_t(matrix->cells().size()); ++k) {
        auto& cell = *matrix->cells()[size_t(k)];
        // The matrix has rows times columns cells, often more than there are icons. Those past the
        // last icon stay disabled and blank: with 20 icons in 27 cells, the last 7.
        cell.setEnabled(false);
        cell.setState(platform::ControlStateValue::Off);
        if (k >= n)
            continue;
        if (auto image = icons ? icons->iconForName(names[size_t(k)]) : std::nullopt) {
            image->setSize({20, 20});
            cell.setImage(image);
        }
        // The tag is the icon's position in namesForGroup(); toggleIcon() uses it to find the name
        // again.
        cell.setTag(k);
        // A user's icon may have no tool tip: its name then says what the button is.
        const std::string toolTip = icons ? icons->toolTipForName(names[size_t(k)]) : std::string();
        cell.setTitle(toolTip.empty() ? names[size_t(k)] : toolTip);
    }
    matrix->setAccessibilityLabel(titleForGroup(group));
    // The title goes above its grid: after the grid where y grows upwards, before it in a flipped section.
    const bool flipped = container && container->isFlipped();
    // The title is 18 points high with a gap of 4. In a flipped section the title takes point.y
    // and the grid moves down by 22; otherwise the grid stays at point.y and the title sits 4
    // points beyond its upper edge.
    const double titleY = flipped ? point.y : point.y + matrix->frame().height() + 4;
    if (flipped)
        matrix->setFrameOrigin({point.x, point.y + 18 + 4});
    if (container) {
        container->addSubview(matrix);
        container->addSubview(titleField(titleForGroup(group), {point.x, titleY}, width));
        if (icons && icons->isCustomGroup(group))
            container->addSubview(editButton(group, {width - 28, flipped ? titleY - 2 : titleY + 4}));
    }
    // Grid height, gap, title and closing gap add up the same in both directions, so the step does
    // not depend on flipping.
    point.y += matrix->frame().height() + 4 + 18 + 4;
    return matrix;
}

// A title row with an edit button but no grid. The given title also serves as the button's group,
// so it is what the group editor receives. The 22 points are the title's 18 and a gap of 4.
void QXIconsInspector::constructCustomView(const std::string& title, platform::View* container,
                                           platform::Point& point) {
    const double width = std::max(container->frame().width(), MinimumGroupWidth);
    container->addSubview(titleField(titleForGroup(title), point, width));
    container->addSubview(editButton(title, {width - 28, container->isFlipped() ? point.y - 2 : point.y + 4}));
    point.y += 22;
}

// The outer view is made once and kept, while its contents are replaced. The new buttons are
// disabled and off, so updateControls() has to follow. The keyboard position must be read first,
// because clearing m_groupControls gives up the old grids.
void QXIconsInspector::reconstruct() {
    // A grid that has the keyboard hands it to its new grid, on the same icon.
    platform::Window* keyWindow = nullptr;
    size_t keyGroup = 0;
    int64_t keyRow = -1, keyColumn = -1;
    for (size_t i = 0; i < m_groupControls.size() && !keyWindow; ++i) {
        const auto& grid = *m_groupControls[i];
        if (grid.window() && grid.window()->firstResponder() == &grid) {
            keyWindow = grid.window();
            keyGroup = i;
            keyRow = grid.selectedRow();
            keyColumn = grid.selectedColumn();
        }
    }
    if (!m_inspectorView)
        m_inspectorView = std::make_shared<QXInspectorView>(platform::Rect{0, 0, ViewWidth, 100});
    QXRemoveSubviews(*m_inspectorView);
    m_groupControls.clear();
    m_editButtons.clear();
    const auto list = groups();
    if (m_popover) {
        if (!m_containerView)
            m_containerView = std::make_shared<HSColoredView>(m_inspectorView->bounds());
        QXRemoveSubviews(*m_containerView);
        m_containerView->setFrame(m_inspectorView->bounds());
        m_containerView->setBackgroundColor(platform::Color::whiteColor());
        // The container is not flipped: each group lies above the one after it.
        platform::Point point{12, 8};
        // Building runs from the last group to the first because y grows upwards here. Inserting
        // each grid at the front still leaves m_groupControls in the order of groups(), which
        // updateControls() and toggleIcon() rely on.
        for (auto it = list.rbegin(); it != list.rend(); ++it)
            m_groupControls.insert(m_groupControls.begin(), constructGroupView(*it, m_containerView.get(), point));
        m_containerView->setFrameSize({m_containerView->frame().width(), point.y + 8});
        m_inspectorView->addSubview(m_containerView);
    } else {
        auto* icons = storage();
        bool anyCustom = false;
        for (const auto& group : list) {
            auto section = std::make_shared<HSColoredView>(m_inspectorView->bounds());
            section->setFlipped(true);
            platform::Point point{12, 12};
            m_groupControls.push_back(constructGroupView(group, section.get(), point));
            section->setFrameSize({section->frame().width(), point.y + 8});
            m_inspectorView->addSubview(section);
            anyCustom = anyCustom || (icons && icons->isCustomGroup(group));
        }
        // With no custom group in the storage, a row with an edit button still gives the user a
        // way to the group editor.
        if (!anyCustom) {
            auto section = std::make_shared<HSColoredView>(m_inspectorView->bounds());
            section->setFlipped(true);
            platform::Point point{12, 12};
            constructCustomView(platform::localizedString("Custom icons"), section.get(), point);
            section->setFrameSize({section->frame().width(), point.y + 8});
            m_inspectorView->addSubview(section);
        }
    }
    // Chains the grids for Tab. The last one gets no successor here.
    for (size_t i = 0; i + 1 < m_groupControls.size(); ++i)
        m_groupControls[i]->setNextKeyView(m_groupControls[i + 1]);
    m_inspectorView->tile();
    m_resized = false;
    // The keyboard goes back only if a grid still exists at that index and lies in the same
    // window. Row and column are restored as positions, so they mean the same icon only while the
    // group's names and column count are unchanged.
    if (keyWindow && keyGroup < m_groupControls.size() && m_groupControls[keyGroup]->window() == keyWindow) {
        m_groupControls[keyGroup]->selectCellAtRowColumn(keyRow, keyColumn);
        keyWindow->makeFirstResponder(m_groupControls[keyGroup].get());
    }
    // Comes last, so that whoever is told finds the finished layout.
    notifyInspectorViewUpdate();
}

// ---- States and toggling ----

void QXIconsInspector::updateControls() {
    std::map<std::string, size_t> counts;
    bool enabled = false;
    const size_t selected = selection() ? selection()->count() : 0;
    if (selection())
        for (const auto& node : selection()->nodes()) {
            if (auto* branch = dynamic_cast<QXBranchNode*>(node.get())) {
                enabled = true;
                for (const auto& name : branch->icons())
                    ++counts[name];
            } else if (isIconLegendItem(*node)) {
                auto* item = static_cast<QXLegendNode*>(node.get());
                // A legend item without an icon neither counts nor enables the buttons.
                if (!item->icon().empty()) {
                    enabled = true;
                    ++counts[item->icon()];
                }
            } else if (dynamic_cast<QXFilterNode*>(node.get())) {
                // A filter makes the buttons usable but adds no counts, so with only filters
                // selected they all show Off.
                enabled = true;
            }
        }
    const auto list = groups();
    // Both limits are checked because the storage may have changed since the grids were built.
    for (size_t i = 0; i < list.size() && i < m_groupControls.size(); ++i) {
        const auto names = namesForGroup(list[i]);
        const auto& cells = m_groupControls[i]->cells();
        for (size_t k = 0; k < cells.size() && k < names.size(); ++k) {
            auto& cell = *cells[k];
            cell.setEnabled(enabled);
            if (!enabled) {
                cell.setState(platform::ControlStateValue::Off);
            } else {
                const size_t count = counts.count(names[k]) ? counts[names[k]] : 0;
                // Zero is tested first, so an icon nobody uses is Off before the comparison with
                // the selection's size.
                cell.setState(count == 0          ? platform::ControlStateValue::Off
                              : count == selected ? platform::ControlStateValue::On
                                                  : platform::ControlStateValue::Mixed);
            }
            adjustCell(cell);
        }
        m_groupControls[i]->setNeedsDisplay(true);
    }
}

// Reads the clicked cell's new state as the wish and applies it to each selected node. The icon is
// found through the grid's index in m_groupControls and the cell's tag; if either no longer fits
// the storage, nothing in the model changes.
void QXIconsInspector::toggleIcon(platform::Matrix& sender) {
    auto cell = sender.selectedCell();
    if (!cell)
        return;
    // Mixed is no wish a user can have, so it is taken as On: the icon goes to the nodes that lack
    // it.
    if (cell->state() == platform::ControlStateValue::Mixed)
        cell->setState(platform::ControlStateValue::On);
    adjustCell(*cell);
    const bool on = cell->state() == platform::ControlStateValue::On;
    const auto list = groups();
    size_t index = 0;
    while (index < m_groupControls.size() && m_groupControls[index].get() != &sender)
        ++index;
    if (index >= m_groupControls.size() || index >= list.size())
        return;
    const std::string& group = list[index];
    auto* icons = storage();
    const bool exclusive = icons && icons->isExclusiveGroup(group);
    const auto names = namesForGroup(group);
    if (cell->tag() < 0 || cell->tag() >= int64_t(names.size()))
        return;
    // Copied, as are the nodes below: a branch reporting its "icons" makes reconstruct() replace
    // the grids during the loop. From there on the code uses neither the sender nor its cell.
    const std::string name = names[size_t(cell->tag())];
    if (!selection() || selection()->isEmpty())
        return;
    bool used = false;
    // The nodes first: the changes below rebuild the grid.
    const auto nodes = selection()->nodes();
    for (const auto& node : nodes) {
        if (auto* branch = dynamic_cast<QXBranchNode*>(node.get())) {
            if (on) {
                // An exclusive group leaves a branch at most one of its icons. If a branch has the
                // group's first icon and the third is clicked, the first is removed and the third
                // appended. The clicked icon is itself removed if present, so it is not doubled.
                if (exclusive) {
                    for (const auto& other : names)
                        if (branch->hasIcon(other))
                            branch->removeIcon(other);
                } else if (branch->hasIcon(name)) {
                    // A branch that has the icon keeps it once.
                    used = true;
                    continue;
                }
                branch->appendIcon(name);
                used = true;
            } else {
                branch->removeIcon(name);
            }
        } else if (isIconLegendItem(*node)) {
            // The state is ignored here: clicking the button that is already on sets the same icon
            // again instead of clearing it.
            static_cast<QXLegendNode*>(node.get())->setIcon(name);
            used = true;
        } else if (auto* filter = dynamic_cast<QXFilterNode*>(node.get())) {
            if (filter->type() == QXFilterNode::QXFilterBranchIconsType)
                filter->addIconName(name);
            updateControls();
            reconstruct();
            // An icon chosen for a filter does not by itself count as recently used; a branch or
            // legend item later in the selection can set the flag again.
            used = false;
        }
    }
    // Done once after the loop, however many nodes took the icon. Taking an icon off branches
    // leaves the recent list alone.
    if (used && icons)
        icons->addToRecent(name);
}

// A sender that is no button, or one without a string, leads to an empty group name, and the
// editor is still called with it.
void QXIconsInspector::editGroup(platform::UserInterfaceItem* sender) {
    std::string group;
    if (auto* button = dynamic_cast<platform::Button*>(sender); button && button->cell().representedObject().isString())
        group = button->cell().representedObject().stringValue();
    if (groupEditor())
        groupEditor()(group);
    else
        platform::Application::shared().beep();
}

// ---- The popover ----

QXIconsPopoverController::QXIconsPopoverController(QXInspectedWindow* controller)
    : m_iconsInspector(std::make_shared<QXIconsInspector>()), m_controller(controller) {
    // Set before the view is requested, so that the grids are built from this window's document.
    m_iconsInspector->setController(controller);
    auto view = m_iconsInspector->inspectorView();
    auto scroll = std::dynamic_pointer_cast<platform::ScrollView>(view);
    // A view that already scrolls is used as it is; any other is wrapped here, since the groups
    // can be taller than the popover.
    if (!scroll) {
        scroll = std::make_shared<platform::ScrollView>(view->frame());
        scroll->contentView().setDrawsBackground(false);
        scroll->setHasHorizontalScroller(false);
        scroll->setHasVerticalScroller(true);
        scroll->setAutohidesScrollers(true);
        scroll->setDocumentView(view);
    }
    setView(scroll);
    if (controller)
        platform::NotificationCenter::defaultCenter().addObserver(
            this, QXSelectionChangedNotificationName, controller->notificationObject(),
            [this](const platform::Notification&) { selectionChanged(); });
}

// The notification handler captures this, so it goes first. The inspector is then detached
// explicitly because iconsInspector() hands out shared ownership and it may outlive the popover.
QXIconsPopoverController::~QXIconsPopoverController() {
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    m_iconsInspector->setSelection(nullptr);
    m_iconsInspector->setController(nullptr);
}

// The keys go to the first icon grid: the arrows move among its icons, Return chooses one, Tab goes to the next grid.
void QXIconsPopoverController::popoverDidShow(platform::Popover& popover) {
    // A selection given before showing is kept; the window's is only the fallback.
    if (!m_iconsInspector->selection() && m_controller)
        m_iconsInspector->setSelection(m_controller->selection());
    const auto& grids = m_iconsInspector->groupControls();
    if (!grids.empty() && popover.window())
        popover.window()->makeFirstResponder(grids.front().get());
}

void QXIconsPopoverController::popoverDidClose(platform::Popover& popover) {
    QXPopoverController::popoverDidClose(popover);
    // Dropped so that the next showing takes up the window's selection of that moment, not the one
    // left from this time.
    m_iconsInspector->setSelection(nullptr);
}

// Two existing selections are compared by content, so a new object with an equal selection keeps
// the popover open. If one is missing they differ and it closes; if both are missing they count as
// the same.
void QXIconsPopoverController::selectionChanged() {
    auto current = m_controller ? m_controller->selection() : nullptr;
    auto shown = m_iconsInspector->selection();
    const bool same = current && shown ? current->isEqual(shown.get()) : current == shown;
    if (!same)
        close();
}
