/*
 * Shows the warnings of the controller's document in a panel and lets the user clear or solve
 * them. The list is asked of the document node whenever it is needed, so a table row is simply an
 * index into the node's current list, and the table must be reloaded when that list changes. A
 * change of controller moves the observer registration to the new document, and a reported warning
 * reloads the table. The panel is built on first use; code that must not build it tests m_panel or
 * m_tableView instead of calling the accessors.
 */
#include "inspectors/QXDocumentWarningsInspector.h"

#include "inspectors/QXWarningSolving.h"
#include "model/QXDocumentNode.h"
#include "model/QXWarning.h"
#include "platform/foundation/Bundle.h"
#include "platform/graphics/Font.h"
#include "platform/ui/Button.h"
#include "platform/ui/ControlDrawing.h"
#include "platform/ui/Panel.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableColumn.h"

#include <algorithm>
#include <cmath>

// Made on the first call and kept for the rest of the run. Following the active controller is
// turned on here and not in the constructor, so an inspector constructed elsewhere does not get it
// from this class.
const std::shared_ptr<QXDocumentWarningsInspector>& QXDocumentWarningsInspector::sharedInspector() {
    static std::shared_ptr<QXDocumentWarningsInspector> shared = [] {
        auto inspector = std::make_shared<QXDocumentWarningsInspector>();
        inspector->setTracksActiveController(true);
        return inspector;
    }();
    return shared;
}

QXDocumentWarningsInspector::QXDocumentWarningsInspector() {
    setActionHandler("clearAction:", [this](auto*) { clearAction(); });
    setActionHandler("solveAction:", [this](auto*) { solveAction(); });
}

void QXDocumentWarningsInspector::loadPanel() {
    if (m_panel)
        return;
    // m_panel is set first because the updateControls call at the end comes back here through
    // tableView(), and the check above must then return.
    m_panel = std::make_shared<platform::Panel>(platform::Rect{200, 200, 480, 260}, platform::Window::Titled |
                                                                                        platform::Window::Closable |
                                                                                        platform::Window::Resizable);
    m_panel->setTitle(platform::localizedString("Document Warnings"));
    auto content = m_panel->contentView();
    // The 44 points below the table hold the buttons: 44 + 216 is the panel's full height of 260.
    auto scroll = std::make_shared<platform::ScrollView>(platform::Rect{0, 44, 480, 216});
    scroll->setHasVerticalScroller(true);
    scroll->setAutoresizingMask(platform::View::WidthSizable | platform::View::HeightSizable);
    m_tableView = std::make_shared<platform::TableView>(platform::Rect{0, 0, 480, 216});
    // objectValueForTableColumn and heightOfRow look the columns up by these identifiers, so a
    // renamed one must be changed there too.
    m_tableView->addTableColumn(std::make_shared<platform::TableColumn>("type", 140));
    m_tableView->addTableColumn(std::make_shared<platform::TableColumn>("descr", 320));
    m_tableView->setDataSource(this);
    m_tableView->setDelegate(this);
    m_tableView->setToolTip({});
    scroll->setDocumentView(m_tableView);
    content->addSubview(scroll);
    auto self = std::static_pointer_cast<platform::Responder>(shared_from_this());
    m_clearButton = platform::Button::buttonWithTitle(platform::localizedString("Clear All"), "clearAction:");
    m_clearButton->setFrame({370, 10, 96, 24});
    m_clearButton->setTarget(self);
    // The title comes from the selected warning's owner, and updateControls hides the button while
    // there is none.
    m_solveButton = platform::Button::buttonWithTitle({}, "solveAction:");
    m_solveButton->setFrame({14, 10, 140, 24});
    m_solveButton->setTarget(self);
    content->addSubview(m_clearButton);
    content->addSubview(m_solveButton);
    // Needs the table and both buttons, so it has to stay last.
    updateControls();
}

platform::Window& QXDocumentWarningsInspector::panel() {
    loadPanel();
    return *m_panel;
}

void QXDocumentWarningsInspector::showWindow() {
    loadPanel();
    m_tableView->reloadData();
    postUpdateControls();
    m_panel->makeKeyAndOrderFront();
}

platform::TableView& QXDocumentWarningsInspector::tableView() {
    loadPanel();
    return *m_tableView;
}

platform::Button& QXDocumentWarningsInspector::clearButton() {
    loadPanel();
    return *m_clearButton;
}

platform::Button& QXDocumentWarningsInspector::solveButton() {
    loadPanel();
    return *m_solveButton;
}

// Without a controller or a document the list is empty, which the table shows as no rows.
std::vector<std::shared_ptr<QXWarning>> QXDocumentWarningsInspector::warnings() const {
    auto* node = controller() ? controller()->documentNode() : nullptr;
    return node ? node->warnings() : std::vector<std::shared_ptr<QXWarning>>{};
}

// Builds the panel if necessary, as it goes through tableView(). The row is checked against the
// current list: no selection, or row 2 when only two warnings are left, gives null.
std::shared_ptr<QXWarning> QXDocumentWarningsInspector::selectedWarning() {
    const int64_t row = tableView().selectedRow();
    auto list = warnings();
    return row >= 0 && size_t(row) < list.size() ? list[size_t(row)] : nullptr;
}

// Returns early without a panel, because selectedWarning would otherwise build one just to refresh
// it.
void QXDocumentWarningsInspector::updateControls() {
    if (!m_panel)
        return;
    auto selected = selectedWarning();
    m_clearButton->setTitle(platform::localizedString(selected ? "Clear" : "Clear All"));
    m_clearButton->setEnabled(selected || !warnings().empty());
    // Stays empty without a selection, when the warning's owner does not implement
    // QXWarningSolving, or when the owner offers no title. An empty title hides the button.
    std::string title;
    if (selected)
        if (auto* solver = dynamic_cast<QXWarningSolving*>(selected->owner().get()))
            title = solver->warningSolveTitle(*selected);
    m_solveButton->setTitle(title);
    m_solveButton->setHidden(title.empty());
}

// Unregisters from the remembered node rather than from the one the controller has now, so the
// removal matches the earlier registration even if the controller's document has changed.
void QXDocumentWarningsInspector::controllerWillChange() {
    if (m_observed)
        m_observed->removeFromObservers(this);
    m_observed = nullptr;
}

void QXDocumentWarningsInspector::controllerDidChange() {
    if (auto* node = controller() ? controller()->documentNode() : nullptr) {
        // Warnings of any node of the document reach its list.
        node->addToObservers(observerSelf());
        m_observed = node;
    }
    // Tests the member instead of calling tableView(), so that a change of controller does not
    // build the panel. The selection is dropped because its row number referred to the previous
    // document's list.
    if (m_tableView) {
        m_tableView->selectRowIndexes({}, false);
        m_tableView->reloadData();
    }
    postUpdateControls();
}

void QXDocumentWarningsInspector::clearAction() {
    auto* node = controller() ? controller()->documentNode() : nullptr;
    if (!node)
        return;
    if (auto selected = selectedWarning())
        node->removeWarning(selected.get());
    else
        node->removeAllWarnings();
    // After a removal the same row number stands for another warning: with row 1 of three cleared,
    // the former row 2 moves into its place. Without this, a second click would remove that one.
    tableView().selectRowIndexes({}, false);
    tableView().reloadData();
    postUpdateControls();
}

// The warning leaves the list only if its owner reports success. clearAction reads the selection
// again, so it removes what is selected at that moment.
void QXDocumentWarningsInspector::solveAction() {
    auto selected = selectedWarning();
    auto* solver = selected ? dynamic_cast<QXWarningSolving*>(selected->owner().get()) : nullptr;
    if (solver && solver->warningSolve(*selected))
        clearAction();
}

int64_t QXDocumentWarningsInspector::numberOfRowsInTableView(platform::TableView&) {
    return int64_t(warnings().size());
}

platform::PropertyValue QXDocumentWarningsInspector::objectValueForTableColumn(platform::TableView&,
                                                                               platform::TableColumn& column,
                                                                               int64_t row) {
    auto list = warnings();
    if (row < 0 || size_t(row) >= list.size())
        return {};
    if (column.identifier() == "type")
        return list[size_t(row)]->title();
    if (column.identifier() == "descr")
        return list[size_t(row)]->message();
    return {};
}

// As tall as the longest text wrapped in its column needs, up to 100 points.
std::optional<double> QXDocumentWarningsInspector::heightOfRow(platform::TableView& table, int64_t row) {
    auto list = warnings();
    // The table's own row height is the lower bound, and is also the answer for a row outside the
    // list.
    double height = table.rowHeight();
    if (row < 0 || size_t(row) >= list.size())
        return height;
    const platform::Font font = platform::Font::systemFont(13);
    for (const char* identifier : {"type", "descr"}) {
        auto* column = table.tableColumnWithIdentifier(identifier);
        // A missing column is skipped, and so is one without width, by which the text width could
        // not be divided.
        if (!column || column->width() <= 0)
            continue;
        const std::string& text =
            std::string(identifier) == "type" ? list[size_t(row)]->title() : list[size_t(row)]->message();
        // A text 700 points wide in a column of 320 gives 2.19, rounded up to 3 lines; at a line
        // height of 16 the row needs 48 points. An empty text still counts as one line.
        const double lines = std::max(1.0, std::ceil(platform::controlLook::labelWidth(text, font) / column->width()));
        height = std::max(height, std::min(100.0, lines * std::ceil(font.defaultLineHeight())));
    }
    return height;
}

// A null warning refreshes the table without raising the panel. A hidden panel stays hidden, and
// one not yet built is not built here.
void QXDocumentWarningsInspector::notifiedOfNodeWarning(QXNode*, QXWarning* warning) {
    if (m_tableView)
        m_tableView->reloadData();
    postUpdateControls();
    if (warning && m_panel && m_panel->isVisible())
        m_panel->orderFront();
}
