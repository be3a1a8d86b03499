/*
 * Builds and runs the legend window: a borderless child of the document window with a header
 * strip, a two-column table and, in edit mode, a footer of controls. The items belong to the
 * document node and the selection to the layout context; the table mirrors both, and
 * updateLegendData is the central refresh that reloads rows and recomputes the layout. View mode
 * decides what is shown and whether rows may be selected. Position is kept relative to the
 * document's work area, with sticky flags recording which borders the window touches so that it
 * follows them when the host is resized. Widgets are built lazily by loadWindow, which has to run
 * before code that uses them unguarded.
 */
#include "inspectors/QXLegendInspector.h"

#include "canvas/QXLayoutContext.h"
#include "inspectors/QXIconsInspector.h"
#include "model/QXDocumentIconsStorage.h"
#include "model/QXDocumentNode.h"
#include "model/QXLegendNode.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/BezierPath.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/ColorPanel.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/PopUpButton.h"
#include "platform/ui/TableColumn.h"
#include "platform/ui/Window.h"
#include "utilities/HSColoredView.h"

#include <algorithm>
#include <cmath>

namespace {

// In the initial 200 by 120 layout the footer takes y 0 to 24, the box 24 to 100 and the header
// 100 to 120.
constexpr double HeaderHeight = 20, FooterHeight = 24, BorderWidth = 1, IconColumnWidth = 38;
const platform::Color StripColor = platform::Color::gray(0.85);
// User default holding the tag of the kind chosen for the next item. chooseType writes it; addItem
// and updateLegendData read it and treat 0, the result when nothing is stored, as kind 1.
constexpr const char* CurrentTypeKey = "QXLegendCurrentTypeItem";

// The view that fills the legend window: it hands the pointer to the legend inspector.
class QXLegendFramedView : public platform::View {
public:
    QXLegendFramedView(platform::Rect frame, QXLegendInspector& owner) : platform::View(frame), m_owner(owner) {}
    void mouseDown(const platform::Event& event) override { m_owner.legendMouseDown(event); }
    void mouseEntered(const platform::Event&) override { m_owner.legendMouseEntered(); }
    void mouseExited(const platform::Event&) override { m_owner.legendMouseExited(); }
    // Lets the click that activates an inactive window also reach mouseDown, so one click is
    // enough to start a drag or enter edit mode.
    bool acceptsFirstMouse(const platform::Event&) const override { return true; }

private:
    // Not owned. The inspector holds this view through m_legend, so the view must not receive
    // events once the inspector is gone.
    QXLegendInspector& m_owner;
};

// The icon column's cell: the item's colour swatch or icon.
class QXLegendIconCell : public platform::Cell {
public:
    // Copies keep the derived type and the item pointer; willDisplayCell finds the icon cell with
    // a dynamic_cast, which a plain Cell copy would fail.
    std::shared_ptr<platform::Cell> copy() const override { return std::make_shared<QXLegendIconCell>(*this); }
    // Set by willDisplayCell just before a row is drawn, because one data cell serves the whole
    // column. While it is null nothing is drawn.
    std::shared_ptr<QXLegendNode> item;
    void drawWithFrame(const platform::Rect& frame, platform::View&) override {
        auto* graphics = platform::Graphics::current();
        if (!graphics || !item)
            return;
        if (item->type() == QXLegendNode::QXLegendNodeColor) {
            // Inset by 2 on each side: a cell 38 wide and 20 high gives a swatch of 34 by 16.
            const platform::Rect swatch{frame.origin.x + 2, frame.origin.y + 2, frame.width() - 4, frame.height() - 4};
            graphics->setFillColor(item->color().value_or(platform::Color::whiteColor()));
            graphics->fillPath(platform::BezierPath::withRect(swatch));
            graphics->setStrokeColor(platform::Color::gray(2.0 / 3.0));
            graphics->strokePath(platform::BezierPath::withRect(swatch));
            return;
        }
        auto* document = item->documentNode();
        // An item without a document, or with an icon name the storage does not know, leaves the
        // cell blank.
        auto icon = document ? document->iconStorage()->iconForName(item->icon()) : std::nullopt;
        if (!icon)
            return;
        const double side = frame.height();
        // A square as high as the row, centred across the column. In a cell 38 wide and 17 high
        // the offset is floor(21 / 2) = 10.
        const platform::Rect square{frame.origin.x + std::floor((frame.width() - side) / 2), frame.origin.y, side, side};
        icon->drawInRect(square);
    }
};

} // namespace

// ---- Geometry ----

platform::Rect QXLegendInspector::adaptFrame(platform::Rect frame, const platform::Rect& host, int64_t sticky) {
    // Clamps top and right first, then bottom and left, so a frame larger than the host ends up
    // aligned to the host's bottom left. For a host of 800 by 600 at (0, 0), a 200 by 120 frame at
    // (700, 550) moves to (600, 480).
    double x = frame.origin.x, y = frame.origin.y;
    const double w = frame.width(), h = frame.height();
    const double X = host.origin.x, Y = host.origin.y, W = host.width(), H = host.height();
    if (y + h > Y + H)
        y = Y + H - h;
    if (x + w > X + W)
        x = X + W - w;
    if (y < Y)
        y = Y;
    if (x < X)
        x = X;
    // The sticky steps handle the opposite case, a gap between the frame and a border it should
    // touch. If the host above grows to 1000 wide, StickyRight moves x from 600 to 800. With
    // opposite flags set, bottom and left are applied last and win.
    if ((sticky & StickyTop) && y + h < Y + H)
        y = Y + H - h;
    if ((sticky & StickyRight) && x + w < X + W)
        x = X + W - w;
    if ((sticky & StickyBottom) && y > Y)
        y = Y;
    if ((sticky & StickyLeft) && x > X)
        x = X;
    return {x, y, w, h};
}

// Touching or overlapping a border counts as stuck, hence the inclusive comparisons. A frame as
// wide as the host and aligned with it gets both the left and the right flag.
int64_t QXLegendInspector::stickyFlags(const platform::Rect& frame, const platform::Rect& host) {
    int64_t flags = 0;
    if (frame.origin.y + frame.height() >= host.origin.y + host.height())
        flags |= StickyTop;
    if (frame.origin.x + frame.width() >= host.origin.x + host.width())
        flags |= StickyRight;
    if (host.origin.y >= frame.origin.y)
        flags |= StickyBottom;
    if (frame.origin.x <= host.origin.x)
        flags |= StickyLeft;
    return flags;
}

// Takes the widest description plus 6, rounded down, but at least MinimumDescriptionWidth. Needs
// of 100 and 170.4 give 176; an empty list gives 150.
double QXLegendInspector::descriptionWidth(const std::vector<double>& needed) {
    double width = 0;
    for (double each : needed)
        width = std::max(width, std::floor(each + 6));
    return std::max(width, MinimumDescriptionWidth);
}

// ---- Life ----

std::shared_ptr<QXLegendInspector> QXLegendInspector::legendInspector() {
    return std::make_shared<QXLegendInspector>();
}

QXLegendInspector::QXLegendInspector() {
    // The names must match the action strings that loadWindow gives to the buttons and the pop-up,
    // since an action is looked up by its name.
    setActionHandler("addItem:", [this](auto*) { addItem(); });
    setActionHandler("delItem:", [this](auto*) { delItem(); });
    setActionHandler("hideAction:", [this](auto*) { hideAction(); });
    setActionHandler("chooseType:", [this](auto*) {
        // The pop-up does not exist until loadWindow has run.
        if (m_typeButton)
            chooseType(m_typeButton->selectedTag());
    });
    setActionHandler("changeMarker:", [this](auto*) {
        auto selected = selectedLegendItems();
        // With several items selected, the last one in selection order is edited.
        if (!selected.empty())
            editMarkerForItem(selected.back());
    });
    setActionHandler(platform::ColorPanel::ChangeColorAction, [this](auto*) {
        changeColor(platform::ColorPanel::sharedColorPanel().color());
    });
}

QXLegendInspector::~QXLegendInspector() {
    invalidate();
}

// Detaches everything that could still call back into this object. The destructor runs it too, so
// each step has to cope with widgets that were never built and with a missing controller.
void QXLegendInspector::invalidate() {
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    // Drops a pending resetLegend queued by selectionDidChange; its closure captures a bare this
    // pointer.
    platform::RunLoop::main().cancelPreviousPerformRequests(this);
    m_observedItems.stopObserving(this);
    if (auto* document = controller() ? controller()->documentNode() : nullptr)
        document->removeObserver(this);
    if (m_table) {
        // The table holds this object as its data source and delegate, and the table is shared, so
        // it may outlive the inspector.
        m_table->setDataSource(nullptr);
        m_table->setDelegate(nullptr);
    }
    if (m_window && m_window->isVisible())
        m_window->orderOut();
}

// Builds the widgets once; later calls return at the m_loaded check. It uses shared_from_this, so
// the inspector must already be owned by a shared_ptr, which rules out calling it from the
// constructor.
void QXLegendInspector::loadWindow() {
    if (m_loaded)
        return;
    m_loaded = true;
    auto self = std::static_pointer_cast<platform::Responder>(shared_from_this());
    m_window = std::make_shared<platform::Window>(platform::Rect{0, 0, 200, 120}, platform::Window::Borderless);
    // No title bar shows it; window lists and assistive applications name the window by it.
    m_window->setTitle(platform::localizedString("Legend"));
    m_window->setMinSize({100, 24});
    m_window->setMaxSize({1032, 1000});
    m_legend = std::make_shared<QXLegendFramedView>(platform::Rect{0, 0, 200, 120}, *this);
    m_window->setContentView(m_legend);
    m_headerView = std::make_shared<HSColoredView>(platform::Rect{0, 100, 200, HeaderHeight});
    m_headerView->setBackgroundColor(StripColor);
    m_hideButton = platform::Button::buttonWithTitle("\u00D7", "hideAction:");
    m_hideButton->setFrame({0, 2, 16, 16});
    m_hideButton->setTarget(self);
    m_boxView = std::make_shared<HSColoredView>(platform::Rect{0, FooterHeight, 200, 76});
    m_boxView->setBackgroundColor(platform::Color::whiteColor());
    m_table = std::make_shared<platform::TableView>(platform::Rect{BorderWidth, BorderWidth, 198, 74});
    auto icon = std::make_shared<platform::TableColumn>("icon", IconColumnWidth);
    icon->setMinWidth(IconColumnWidth);
    // The column's cell has to be this type for willDisplayCell to hand it an item.
    icon->setDataCell(std::make_shared<QXLegendIconCell>());
    icon->setEditable(false);
    auto description = std::make_shared<platform::TableColumn>("description", MinimumDescriptionWidth);
    description->setMinWidth(128);
    description->setMaxWidth(1000);
    m_table->addTableColumn(icon);
    m_table->addTableColumn(description);
    m_table->setDataSource(this);
    m_table->setDelegate(this);
    m_table->setAllowsMultipleSelection(true);
    m_boxView->addSubview(m_table);
    m_footerView = std::make_shared<HSColoredView>(platform::Rect{0, 0, 200, FooterHeight});
    m_footerView->setBackgroundColor(StripColor);
    m_addButton = platform::Button::buttonWithTitle("+", "addItem:");
    m_addButton->setFrame({4, 2, 22, 20});
    m_addButton->setTarget(self);
    m_delButton = platform::Button::buttonWithTitle("\u2212", "delItem:");
    m_delButton->setFrame({28, 2, 22, 20});
    m_delButton->setTarget(self);
    m_delButton->setEnabled(false);
    m_typeButton = std::make_shared<platform::PopUpButton>(platform::Rect{56, 2, 100, 20});
    // The tags are the item kinds that chooseType stores and addItem passes to the document.
    for (auto [title, tag] : {std::pair{"Colour", 1}, {"Icon", 2}}) {
        m_typeButton->addItemWithTitle(platform::localizedString(title));
        m_typeButton->lastItem()->setTag(tag);
    }
    m_typeButton->setAction("chooseType:");
    m_typeButton->setTarget(self);
    for (const auto& control : std::initializer_list<std::shared_ptr<platform::View>>{m_addButton, m_delButton, m_typeButton})
        m_footerView->addSubview(control);
    // The footer and the hide button stay out of the view tree here; updateLegendData adds them in
    // edit mode and removes them in the other modes.
    m_legend->addSubview(m_boxView);
    m_legend->addSubview(m_headerView);
}

platform::View* QXLegendInspector::footerView() const {
    return m_footerView.get();
}

bool QXLegendInspector::isVisible() const {
    return m_window && m_window->isVisible();
}

// Layout 3 excludes the legend in all modes, and layout 9 allows it in print mode alone. Without a
// controller the layout counts as 0, so the legend is applicable and a refresh can still empty the
// table.
bool QXLegendInspector::isApplicable() {
    const int layout = controller() ? controller()->documentLayout() : 0;
    if (layout == 3)
        return false;
    return layout != 9 || m_viewMode == PrintMode;
}

std::shared_ptr<platform::View> QXLegendInspector::inspectorView() {
    loadWindow();
    return m_legend;
}

// The old document must be released before the base class call, because controller() returns the
// new one afterwards. The second observeDocumentWindow call depends on that new value, so it comes
// after.
void QXLegendInspector::setController(QXInspectedWindow* controller) {
    if (controller == this->controller())
        return;
    observeDocumentWindow(false);
    if (auto* document = this->controller() ? this->controller()->documentNode() : nullptr)
        document->removeObserver(this);
    QXInspectorController::setController(controller);
    if (auto* document = controller ? controller->documentNode() : nullptr)
        document->addObserver(observerSelf());
    observeDocumentWindow(true);
    // With no controller items() is empty, so this refresh clears the rows of the previous
    // document.
    if (!controller)
        updateLegendData();
}

// m_hostWindow remembers the window that was registered, so the observer is removed from that same
// window even if the controller has changed since.
void QXLegendInspector::observeDocumentWindow(bool observe) {
    auto& center = platform::NotificationCenter::defaultCenter();
    if (m_hostWindow) {
        center.removeObserver(this, platform::WindowDidResizeNotification, m_hostWindow);
    }
    m_hostWindow = observe && controller() ? controller()->inspectedWindow() : nullptr;
    if (!m_hostWindow)
        return;
    center.addObserver(this, platform::WindowDidResizeNotification, m_hostWindow,
                       [this](const platform::Notification&) { adjustForHost(); });
}

// Pairs with selectionDidChange, which observes the newly selected items. Without this step, items
// that left the selection would go on triggering refreshes.
void QXLegendInspector::selectionWillChange() {
    m_observedItems.stopObserving(this);
}

void QXLegendInspector::selectionDidChange() {
    if (!selection())
        return;
    for (const auto& item : selectedLegendItems())
        m_observedItems.observe(item.get(), observerSelf());
    // Delay 0 puts the refresh off to the run loop instead of reloading the table in the middle of
    // the selection change, which may itself have come from the table.
    platform::RunLoop::main().performAfterDelay(this, [this] { resetLegend(); }, 0);
}

void QXLegendInspector::notifiedOfDocumentNodeDidChangeProperty(QXDocumentNode*, const std::string& property) {
    if (property == "legend")
        updateLegendData();
}

// Returns a copy of the list, so a caller can go on iterating even if the document's legend
// changes meanwhile. Table row n is element n of this list.
std::vector<std::shared_ptr<QXLegendNode>> QXLegendInspector::items() const {
    auto* document = controller() ? controller()->documentNode() : nullptr;
    return document ? document->legend() : std::vector<std::shared_ptr<QXLegendNode>>{};
}

// Reads the layout context's selection, not the table's rows. Nodes of other kinds are skipped,
// and the order is that of the selection, which may differ from row order.
std::vector<std::shared_ptr<QXLegendNode>> QXLegendInspector::selectedLegendItems() const {
    std::vector<std::shared_ptr<QXLegendNode>> selected;
    auto* context = controller() ? controller()->layoutContext() : nullptr;
    if (context && context->selection())
        for (const auto& node : context->selection()->nodes())
            if (auto item = std::dynamic_pointer_cast<QXLegendNode>(node))
                selected.push_back(item);
    return selected;
}

// ---- Layout of the window ----

void QXLegendInspector::setViewMode(int32_t mode) {
    if (mode == m_viewMode)
        return;
    m_viewMode = mode;
    updateLegend();
}

void QXLegendInspector::resetLegend() {
    updateLegendData();
    adjustForHost();
}

// Reloads the rows, measures the labels, sizes the window and its parts, then shows or removes the
// editing controls. It does not move the window back inside the work area; resetLegend adds that
// step.
void QXLegendInspector::updateLegendData() {
    if (!isApplicable())
        return;
    loadWindow();
    m_table->reloadData();
    const auto list = items();
    std::vector<double> needed;
    // A temporary cell measures the label's natural width, without regard to the column's present
    // width.
    for (const auto& item : list)
        needed.push_back(platform::Cell(item->label()).cellSize().width);
    const double width = descriptionWidth(needed);
    auto* icon = m_table->tableColumnWithIdentifier("icon");
    m_table->tableColumnWithIdentifier("description")->setWidth(width);
    const double tableHeight = double(list.size()) * (m_table->rowHeight() + m_table->intercellSpacing().height);
    const double tableWidth = icon->width() + width + m_table->intercellSpacing().width;
    const double boxHeight = tableHeight + 2 * BorderWidth;
    const bool edit = m_viewMode == EditMode;
    const double footer = edit ? FooterHeight : 0;
    // With three rows at a pitch of 19, the table is 57 high and the box 59; the total is 79 in
    // display mode and 103 in edit mode, where the footer is added.
    const double total = HeaderHeight + boxHeight + footer;
    const platform::Rect old = m_window->frame();
    const bool changed = old.width() != tableWidth || old.height() != total;
    // Keeps the top edge in place, as y runs upwards. A window at y 500 shrinking from 103 to 79
    // moves to y 524, and its top stays at 603. In print mode the window is left alone and just
    // the views are laid out.
    if (changed && m_viewMode != PrintMode)
        m_window->setFrame({old.origin.x, old.origin.y + old.height() - total, tableWidth, total}, false);
    if (changed || m_viewMode == PrintMode) {
        m_legend->setFrame({0, 0, tableWidth, total});
        m_boxView->setFrame({0, footer, tableWidth, boxHeight});
        m_table->setFrame({BorderWidth, BorderWidth, tableWidth - 2 * BorderWidth, tableHeight});
        m_footerView->setFrame({0, 0, tableWidth, FooterHeight});
        m_headerView->setFrame({0, boxHeight + footer, tableWidth, HeaderHeight});
    }
    if (edit) {
        // The superview checks matter because this runs on every refresh, and the controls must be
        // added once.
        if (!m_footerView->superview())
            m_legend->addSubview(m_footerView);
        if (!m_hideButton->superview())
            m_headerView->addSubview(m_hideButton);
        // Centres the button vertically and uses the same gap on the right: (20 - 16) / 2 = 2, so
        // in a header 200 wide it sits at x 182.
        const double margin = (HeaderHeight - m_hideButton->frame().height()) / 2;
        m_hideButton->setFrameOrigin(
            {m_headerView->frame().width() - m_hideButton->frame().width() - margin, margin});
        const int64_t type = platform::UserDefaults::standardUserDefaults().integerForKey(CurrentTypeKey);
        m_typeButton->selectItemWithTag(type == 0 ? 1 : type);
    } else {
        m_footerView->removeFromSuperview();
        m_hideButton->removeFromSuperview();
        // Once the editing controls are gone, keyboard focus goes back to the document window if
        // the legend held it.
        if (m_window->isKeyWindow() && controller() && controller()->inspectedWindow())
            controller()->inspectedWindow()->makeKeyWindow();
    }
    m_legend->setNeedsDisplay(true);
    // Comes last, so that rows are matched against the freshly reloaded list.
    updateTableSelection();
}

// Carries the context's selection over to the table. Outside edit mode the set stays empty, so no
// row is highlighted in the display or in the printed picture.
void QXLegendInspector::updateTableSelection() {
    if (!m_table)
        return;
    std::set<int64_t> rows;
    if (m_viewMode == EditMode) {
        const auto list = items();
        for (const auto& item : selectedLegendItems())
            if (auto found = std::find(list.begin(), list.end(), item); found != list.end())
                rows.insert(int64_t(found - list.begin()));
    }
    if (rows.empty())
        m_table->deselectAll();
    else
        m_table->selectRowIndexes(rows, true);
}

// ---- The work area ----

platform::Rect QXLegendInspector::hostWindowFrame() const {
    // Prefers the real work area in screen coordinates. If that is empty, it is approximated from
    // the window frame: a window of 814 by 610 at (100, 100) gives 800 by 600 at (100, 112). With
    // no controller or window the result is an empty rectangle.
    auto* window = controller();
    if (!window)
        return {};
    auto area = window->workAreaScreenRect();
    if (area.width() > 0 && area.height() > 0)
        return area;
    auto* host = window->inspectedWindow();
    if (!host)
        return {};
    const auto frame = host->frame();
    return {frame.origin.x, frame.origin.y + 12, frame.width() - 14, frame.height() - 10};
}

platform::Point QXLegendInspector::origin() const {
    const auto host = hostWindowFrame();
    const auto frame = m_window ? m_window->frame() : platform::Rect{};
    return {frame.origin.x - host.origin.x, frame.origin.y - host.origin.y};
}

// The inverse of origin(). It does not clamp, so show calls adjustForHost afterwards. The flags
// are renewed because stale ones would pull the window back to its former border at the next
// adjustment.
void QXLegendInspector::setOrigin(platform::Point point) {
    loadWindow();
    const auto host = hostWindowFrame();
    m_window->setFrameOrigin({point.x + host.origin.x, point.y + host.origin.y});
    updateStickyFlags();
}

void QXLegendInspector::updateStickyFlags() {
    if (m_window)
        m_stickyBorder = stickyFlags(m_window->frame(), hostWindowFrame());
}

// With apply set, the stored flags are used before they are recomputed. After a host resize the
// window may no longer touch its border, and only the old flags still tell that it should.
void QXLegendInspector::adjustForHostAndApplyStickyFlag(bool apply) {
    if (!m_window)
        return;
    const auto frame = m_window->frame();
    const auto adapted = adaptFrame(frame, hostWindowFrame(), apply ? m_stickyBorder : 0);
    if (adapted.origin.x != frame.origin.x || adapted.origin.y != frame.origin.y)
        m_window->setFrame(adapted, false);
    // Also picks up new contacts: a window pushed by a shrinking host's right edge is now stuck
    // there and follows that edge when the host grows again.
    if (apply)
        updateStickyFlags();
}

void QXLegendInspector::dragToScreenPoint(platform::Point screen, platform::Point grab) {
    m_dragging = true;
    // Frees the window from its borders, so that an adjustment during the drag does not pull it
    // back to one.
    m_stickyBorder = 0;
    // The grab point is an offset inside the window. A pointer at (500.7, 400.2) with a grab of
    // (30, 90) puts the origin at (470, 310) before clamping.
    const platform::Rect proposed{std::floor(screen.x) - grab.x, std::floor(screen.y) - grab.y,
                                  m_window->frame().width(), m_window->frame().height()};
    m_window->setFrame(adaptFrame(proposed, hostWindowFrame()), false);
}

// Also runs after a plain click on the header, which therefore deselects legend items. A selection
// without legend items is left as it is.
void QXLegendInspector::endDrag() {
    if (auto* context = controller() ? controller()->layoutContext() : nullptr; context && !selectedLegendItems().empty())
        context->setSelection(QXSelection::selection());
    updateStickyFlags();
    m_dragging = false;
}

// ---- Showing ----

void QXLegendInspector::show() {
    if (!controller())
        return;
    loadWindow();
    if (auto* context = controller()->layoutContext(); context && !selectedLegendItems().empty())
        context->setSelection(QXSelection::selection());
    // Sizes the window first, because the default position below depends on the legend's height.
    updateLegendData();
    const auto host = hostWindowFrame();
    // (0, 0) counts as no saved position, and the window then goes to the top left corner of the
    // work area.
    if (m_lastPosition.x == 0 && m_lastPosition.y == 0) {
        m_window->setFrameOrigin({host.origin.x, host.origin.y + host.height() - m_legend->frame().height()});
        updateStickyFlags();
    } else {
        setOrigin(m_lastPosition);
    }
    if (auto* parent = controller()->inspectedWindow())
        parent->addChildWindow(m_window);
    // A saved position may lie outside a work area that has become smaller since the window was
    // hidden.
    adjustForHost();
    m_window->orderFront();
    setTracksControllerSelection(true);
}

void QXLegendInspector::hide() {
    if (auto* context = controller() ? controller()->layoutContext() : nullptr; context && !selectedLegendItems().empty())
        context->setSelection(QXSelection::selection());
    setTracksControllerSelection(false);
    if (!m_window)
        return;
    if (auto* parent = controller() ? controller()->inspectedWindow() : nullptr)
        parent->removeChildWindow(m_window.get());
    // Stored relative to the work area, so the legend returns to the same place in the document
    // window even if that window has moved.
    m_lastPosition = origin();
    // Written directly, with no refresh of a window that is about to vanish; the next show lays it
    // out for this mode.
    m_viewMode = DisplayMode;
    m_window->orderOut();
}

void QXLegendInspector::hideAction() {
    if (isVisible())
        hide();
}

// ---- Pointer ----

void QXLegendInspector::legendMouseDown(const platform::Event& event) {
    const platform::Point point = m_legend->convertPointFromView(event.locationInWindow(), nullptr);
    // Clicks that reach this view outside the header just enter edit mode. A click in the header
    // starts a drag loop that runs until the button is released.
    if (!m_headerView->frame().contains(point)) {
        if (m_viewMode == DisplayMode)
            setViewMode(EditMode);
        return;
    }
    const platform::Point grab = point;
    auto& application = platform::Application::shared();
    const auto mask = platform::eventMaskFromType(platform::EventType::LeftMouseDragged) |
                      platform::eventMaskFromType(platform::EventType::LeftMouseUp);
    while (auto next = application.nextEventMatchingMask(mask)) {
        if (next->type() == platform::EventType::LeftMouseUp)
            break;
        // The window follows the pointer, so the pointer's place within it equals the grab point
        // while both keep step. A difference means the pointer has moved on. This relies on the
        // legend view filling the window from (0, 0).
        if (next->locationInWindow().x != grab.x || next->locationInWindow().y != grab.y)
            dragToScreenPoint(m_window->convertPointToScreen(next->locationInWindow()), grab);
    }
    endDrag();
}

void QXLegendInspector::legendMouseEntered() {
    if (m_viewMode == DisplayMode)
        setViewMode(EditMode);
}

void QXLegendInspector::legendMouseExited() {
    // A selected legend item keeps edit mode on, so the pointer can leave for the colour panel or
    // the icon popover without the controls vanishing.
    if (m_viewMode == EditMode && selectedLegendItems().empty())
        setViewMode(DisplayMode);
}

// ---- Items ----

void QXLegendInspector::addItem() {
    int64_t type = platform::UserDefaults::standardUserDefaults().integerForKey(CurrentTypeKey);
    if (type == 0)
        type = 1;
    // Inserts below the last selected row, or at the top when none is selected. With rows 1 and 3
    // selected the index is 4.
    size_t index = 0;
    if (m_table && !m_table->selectedRowIndexes().empty())
        index = size_t(*m_table->selectedRowIndexes().rbegin() + 1);
    addItemWithType(int32_t(type), index);
}

void QXLegendInspector::addItemWithType(int32_t type, size_t index) {
    auto* document = controller() ? controller()->documentNode() : nullptr;
    if (!document)
        return;
    loadWindow();
    m_table->deselectAll();
    auto item = document->addLegendItemWithTypeToIndex(type, index);
    if (!item)
        return;
    // The new item must be selected before its marker is edited, because changeColor acts on the
    // selected items, not on the item passed to editMarkerForItem.
    if (auto* context = controller()->layoutContext())
        context->setSelection(QXSelection::selectionWithNode(item));
    updateLegendData();
    editMarkerForItem(item);
}

void QXLegendInspector::delItem() {
    auto* document = controller() ? controller()->documentNode() : nullptr;
    if (!document || !m_table || m_table->selectedRowIndexes().empty())
        return;
    // Rows are indexes into the document's legend, all taken from the list as it stands before the
    // removal.
    std::set<size_t> rows;
    for (int64_t row : m_table->selectedRowIndexes())
        rows.insert(size_t(row));
    document->removeLegendItems(rows);
    updateLegendData();
}

// Affects the next item added; existing items keep their kind.
void QXLegendInspector::chooseType(int64_t type) {
    platform::UserDefaults::standardUserDefaults().setIntegerForKey(type, CurrentTypeKey);
}

void QXLegendInspector::editMarkerForItem(const std::shared_ptr<QXLegendNode>& item) {
    if (!item)
        return;
    setViewMode(EditMode);
    if (item->type() == QXLegendNode::QXLegendNodeColor) {
        // Does not create the shared panel: if none exists yet, the item simply keeps its colour.
        if (!platform::ColorPanel::sharedColorPanelExists())
            return;
        auto& panel = platform::ColorPanel::sharedColorPanel();
        panel.setContinuous(true);
        panel.setShowsAlpha(false);
        panel.setColor(item->color().value_or(platform::Color::whiteColor()));
        panel.setTarget(std::static_pointer_cast<platform::Responder>(shared_from_this()));
        // The panel reports back through the handler registered in the constructor, which passes
        // the panel's colour to changeColor.
        panel.setAction(platform::ColorPanel::ChangeColorAction);
        panel.orderFront();
        return;
    }
    // The row is needed to anchor the popover, so an item no longer in the document's legend gets
    // none.
    const auto list = items();
    auto found = std::find(list.begin(), list.end(), item);
    if (found == list.end() || !m_table)
        return;
    if (!m_iconsPopover)
        m_iconsPopover = std::make_shared<QXIconsPopoverController>(nullptr);
    // The popover is reused between items, so it is pointed at the current controller and item and
    // rebuilt before it is shown.
    m_iconsPopover->iconsInspector()->setController(controller());
    m_iconsPopover->iconsInspector()->setSelection(QXSelection::selectionWithNode(item));
    m_iconsPopover->iconsInspector()->reconstruct();
    m_iconsPopover->iconsInspector()->updateControls();
    if (m_window->isVisible())
        m_iconsPopover->showWithPositioningView(*m_table, m_table->frameOfCellAtColumnRow(0, found - list.begin()));
}

// Items of other kinds in a mixed selection are skipped. The loop runs over its own list of shared
// pointers, so a refresh triggered by setColor cannot disturb it.
void QXLegendInspector::changeColor(const platform::Color& color) {
    for (const auto& item : selectedLegendItems())
        if (item->type() == QXLegendNode::QXLegendNodeColor)
            item->setColor(color);
}

// ---- Print picture ----

std::optional<platform::Image> QXLegendInspector::printRepresentation() {
    loadWindow();
    const int32_t mode = m_viewMode;
    // Set directly and followed by a refresh, which lays the views out without footer, hide button
    // or highlighted rows. The bounds must be read after that.
    m_viewMode = PrintMode;
    updateLegend();
    const platform::Rect bounds = m_legend->bounds();
    const platform::Rect rect{bounds.origin.x, bounds.origin.y, bounds.width(), bounds.height()};
    // Drawn at double scale: a legend of 200 by 80 gives an image of 400 by 160.
    auto image = platform::Image::withSize({rect.width() * 2, rect.height() * 2}, false, [&](const platform::Rect& all) {
        auto* graphics = platform::Graphics::current();
        if (!graphics)
            return;
        graphics->saveGraphicsState();
        graphics->scale(2, 2);
        m_legend->drawContents(*graphics, rect);
        graphics->restoreGraphicsState();
        graphics->setStrokeColor(platform::Color::gray(0.85));
        auto frame = platform::BezierPath::withRect({all.origin.x + 1, all.origin.y + 1, all.width() - 2, all.height() - 2});
        frame.setLineWidth(2);
        graphics->strokePath(frame);
    });
    m_viewMode = mode;
    updateLegend();
    return image;
}

// ---- Table ----

int64_t QXLegendInspector::numberOfRowsInTableView(platform::TableView&) {
    return int64_t(items().size());
}

platform::PropertyValue QXLegendInspector::objectValueForTableColumn(platform::TableView&, platform::TableColumn& column,
                                                                     int64_t row) {
    const auto list = items();
    // The list is fetched afresh for each call, so a row the table still remembers may be out of
    // range. The icon column gets an empty value, as its cell draws from the item itself.
    if (row < 0 || row >= int64_t(list.size()) || column.identifier() != "description")
        return {};
    return platform::PropertyValue(list[size_t(row)]->label());
}

void QXLegendInspector::setObjectValue(platform::TableView&, const platform::PropertyValue& value,
                                       platform::TableColumn& column, int64_t row) {
    const auto list = items();
    if (row < 0 || row >= int64_t(list.size()) || column.identifier() != "description")
        return;
    // A value that is not a string clears the label.
    list[size_t(row)]->setLabel(value.isString() ? value.stringValue() : std::string());
}

void QXLegendInspector::willDisplayCell(platform::TableView&, platform::Cell& cell, platform::TableColumn& column,
                                        int64_t row) {
    const auto list = items();
    if (row < 0 || row >= int64_t(list.size()))
        return;
    if (auto* icon = dynamic_cast<QXLegendIconCell*>(&cell); icon && column.identifier() == "icon")
        icon->item = list[size_t(row)];
    else if (column.identifier() == "description")
        cell.setAlignment(platform::TextAlignment::Left);
}

bool QXLegendInspector::shouldSelectRow(platform::TableView&, int64_t row) {
    // The print layout must not gain a highlighted row.
    if (m_viewMode == PrintMode)
        return false;
    const auto list = items();
    if (row < 0 || row >= int64_t(list.size()))
        return false;
    return true;
}

// Carries the table's selection over to the layout context, the reverse of updateTableSelection.
void QXLegendInspector::tableViewSelectionDidChange(platform::TableView& table) {
    if (m_delButton)
        m_delButton->setEnabled(!table.selectedRowIndexes().empty());
    auto* context = controller() ? controller()->layoutContext() : nullptr;
    // Rows are deselected for the print layout; stopping here keeps that from clearing the
    // document's selection.
    if (!context || m_viewMode == PrintMode)
        return;
    const auto list = items();
    QXSelection::Nodes nodes;
    for (int64_t row : table.selectedRowIndexes())
        if (row >= 0 && row < int64_t(list.size()))
            nodes.push_back(list[size_t(row)]);
    // Written directly because setViewMode would refresh at once and reselect rows from the
    // context's selection, which is still the old one here.
    if (!nodes.empty() && m_viewMode == DisplayMode)
        m_viewMode = EditMode;
    const auto current = selectedLegendItems();
    // Setting the selection only when it differs stops the table and the context from echoing each
    // other. As only legend items are compared, an empty table selection leaves a selection of
    // other nodes untouched.
    if (current.size() != nodes.size() || !std::equal(current.begin(), current.end(), nodes.begin()))
        context->setSelection(QXSelection::selectionWithArray(nodes));
}
