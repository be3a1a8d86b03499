/*
 * Builds, fills and sizes the columns of the outline view and runs their header menu. A static
 * table fixes each column's header, widths and place. loadColumns turns it into column objects,
 * then shows or hides each one by the document's time scale type, the user's disabled list and
 * whether the column is empty. The disabled list and the widths live in the document node's user
 * interface options, under separate keys for Gantt mode, and menu changes write there and post a
 * reload. Cell objects are shared by many rows and columns, so valueForColumn supplies a row's
 * value and willDisplayCell then sets the cell up for that row before it is measured or drawn.
 */
#include "views/QXOutlineMapView.h"

#include "canvas/QXLayoutContext.h"
#include "model/QXBranchNode.h"
#include "model/QXCommentNode.h"
#include "model/QXDocumentIconsStorage.h"
#include "model/QXDocumentNode.h"
#include "model/QXStyleNode.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/TableHeaderView.h"
#include "project/QXCostFormatter.h"
#include "project/QXPredecessorsFormatter.h"
#include "project/QXProjectNode.h"
#include "project/QXResourceAssignmentNode.h"
#include "project/QXTaskNode.h"
#include "project/QXTaskResourceNode.h"
#include "project/QXTimeSpanFormatter.h"
#include "utilities/HSDateTimeFormatter.h"
#include "utilities/HSImageSetCell.h"
#include "utilities/HSOutlineTextCell.h"
#include "utilities/HSOutlineTextNoteCell.h"
#include "utilities/HSPercentTransformer.h"
#include "utilities/HSTableHeaderCell.h"
#include "views/QXOutlinePopUpCell.h"
#include "views/QXOutlineTextFieldCell.h"
#include "views/QXWindowControlling.h"

#include <algorithm>
#include <cmath>

using platform::PropertyValue;
using platform::TableColumn;

namespace {

// One row of the column table. The position in Specs is the order on screen, and loadColumns takes
// index 6 as the title column, so a row inserted before the title needs that index changed as
// well.
struct ColumnSpec {
    const char* identifier;
    const char* title; // a header text, or empty for an icon header
    // A non-empty icon name also decides the data cell: makeColumn gives such columns the shared
    // image cell and the others a text cell.
    const char* icon;
    double minWidth, maxWidth, width;
    // Resizing mask. The icon columns have 0, so the user cannot drag them; their widths are set
    // by code.
    uint64_t resizing;
    bool editable;
};

constexpr uint64_t User = TableColumn::UserResizingMask;
// Besides being dragged by the user, these columns take part when the table shares out a change of
// its own width.
constexpr uint64_t Auto = TableColumn::AutoresizingMask | TableColumn::UserResizingMask;

// Canonical order.
const ColumnSpec Specs[] = {
    {QXOutlineColumnEntry, "#", "", 30, 80, 20, User, false},
    {QXOutlineColumnPicture, "", "outline_column_picture", 20, 1e6, 20, 0, false},
    {QXOutlineColumnComment, "", "outline_column_comment", 20, 1e6, 20, 0, false},
    {QXOutlineColumnAttachment, "", "outline_column_attachment", 20, 1e6, 20, 0, false},
    {QXOutlineColumnIcons, "", "outline_column_icons", 18, 1e6, 20, 0, false},
    {QXOutlineColumnIndicators, "", "outline_column_indicators", 18, 1e6, 18, 0, false},
    {QXOutlineColumnTitle, "Branch Name", "", 150, 1e6, 300, Auto, true},
    {QXOutlineColumnDuration, "Duration", "", 100, 1e6, 100, User, true},
    {QXOutlineColumnStart, "Start", "", 40, 200, 100, User, true},
    {QXOutlineColumnEnd, "End", "", 40, 200, 100, User, true},
    {QXOutlineColumnPredecessors, "Predecessors", "", 100, 1e6, 100, User, true},
    {QXOutlineColumnPriority, "Priority", "", 100, 1e6, 100, User, true},
    {QXOutlineColumnComplete, "Completion", "", 100, 1e6, 100, User, true},
    {QXOutlineColumnResources, "Resources", "", 100, 1e6, 100, Auto, true},
    {QXOutlineColumnWork, "Work", "", 100, 1e6, 100, User, true},
    {QXOutlineColumnCost, "Cost", "", 100, 1e6, 100, User, false},
};

// The header menu's items: tag, title, column; in menu order.
struct MenuSpec {
    // The number by which buildMenus, manageColumn and validateMenuItem know a column. Those
    // methods compare against literal tags and tag ranges, so renumbering an entry means changing
    // all three.
    int64_t tag;
    const char* title;
    const char* column;
};
// Tags do not follow menu order: Entry comes first with 14 and Predecessors stands between 9 and
// 10 with 13. Items must be looked up by tag and not by position.
const MenuSpec MenuSpecs[] = {
    {14, "Entry", QXOutlineColumnEntry},
    {0, "Picture", QXOutlineColumnPicture},
    {1, "Comment", QXOutlineColumnComment},
    {2, "Attachment", QXOutlineColumnAttachment},
    {3, "Icons", QXOutlineColumnIcons},
    {15, "Indicators", QXOutlineColumnIndicators},
    {4, "Name", QXOutlineColumnTitle},
    {7, "Duration", QXOutlineColumnDuration},
    {5, "Start Time", QXOutlineColumnStart},
    {6, "End Time", QXOutlineColumnEnd},
    {8, "Priority", QXOutlineColumnPriority},
    {9, "Completion", QXOutlineColumnComplete},
    {13, "Predecessors", QXOutlineColumnPredecessors},
    {10, "Resources", QXOutlineColumnResources},
    {12, "Work", QXOutlineColumnWork},
    {11, "Cost", QXOutlineColumnCost},
};

// Gives nullptr for a tag outside the table, such as the separator's -1 and the autohide item's
// -2; callers test for that.
const char* columnForTag(int64_t tag) {
    for (const auto& spec : MenuSpecs)
        if (spec.tag == tag)
            return spec.column;
    return nullptr;
}

// Linear search by identifier. An unknown identifier gives the size of Specs, one past the last
// row: it sorts after the known columns, but it must not be used to index the table.
size_t canonicalIndex(const std::string& identifier) {
    for (size_t i = 0; i < std::size(Specs); ++i)
        if (identifier == Specs[i].identifier)
            return i;
    return std::size(Specs);
}

std::string percentText(int64_t value) {
    return HSPercentTransformer().transformedValue(PropertyValue(value)).stringValue();
}

} // namespace

// ---- Which columns may show

std::set<std::string> QXOutlineMapView::forbiddenColumns(int32_t timeScaleType, bool ganttMode, int documentLayout) {
    // Type 6 is the one that can show the whole table, and does so in Gantt mode. Its other
    // layouts lose at least Entry, Predecessors and Indicators, and layout 4 also loses Priority,
    // Resources, Complete, Cost and Work.
    if (timeScaleType == 6) {
        if (ganttMode)
            return {};
        if (documentLayout == 4)
            return {QXOutlineColumnPriority,     QXOutlineColumnResources, QXOutlineColumnComplete,
                    QXOutlineColumnCost,         QXOutlineColumnWork,      QXOutlineColumnEntry,
                    QXOutlineColumnPredecessors, QXOutlineColumnIndicators};
        return {QXOutlineColumnEntry, QXOutlineColumnPredecessors, QXOutlineColumnIndicators};
    }
    // This set and the one below leave exactly the columns that buildMenus offers in the menus for
    // type 5 and for the remaining types. Change them together, or the menu will list columns that
    // cannot appear.
    if (timeScaleType == 5)
        return {QXOutlineColumnIndicators, QXOutlineColumnEntry, QXOutlineColumnDuration,
                QXOutlineColumnCost,       QXOutlineColumnWork,  QXOutlineColumnPredecessors};
    return {QXOutlineColumnDuration, QXOutlineColumnPriority,     QXOutlineColumnResources,
            QXOutlineColumnComplete, QXOutlineColumnCost,         QXOutlineColumnWork,
            QXOutlineColumnEntry,    QXOutlineColumnPredecessors, QXOutlineColumnIndicators};
}

// Applies the rules to the present document; without a document node the type counts as 0, which
// gives the most restrictive set.
std::set<std::string> QXOutlineMapView::forbiddenColumns() const {
    return forbiddenColumns(m_documentNode ? m_documentNode->timeScaleType() : 0, isGanttMode(), documentLayout());
}

// Gantt mode has its own list, so a column switched off there stays on in the plain outline, and
// the other way round.
std::string QXOutlineMapView::disabledColumnsKey() const {
    return isGanttMode() ? QXGanttOutlineDisabledColumns : QXOutlineDisabledColumns;
}

std::string QXOutlineMapView::widthsKey() const {
    return isGanttMode() ? QXGanttOutlineColumnsWidth : QXOutlineColumnsWidth;
}

// Reads the list afresh from the document on each call, so there is no copy to keep in step. A
// missing entry, or one that is not an array, means nothing is disabled.
std::vector<std::string> QXOutlineMapView::disabledColumns() const {
    std::vector<std::string> list;
    if (!m_documentNode)
        return list;
    auto& options = m_documentNode->userInterfaceOptions();
    if (auto it = options.find(disabledColumnsKey()); it != options.end() && it->second.isArray())
        for (const auto& item : it->second.arrayValue())
            list.push_back(item.stringValue());
    return list;
}

// Hiding is on unless the document has stored a false value, so a new document starts with its
// empty columns hidden.
bool QXOutlineMapView::autoHideEmptyColumns() const {
    if (!m_documentNode)
        return true;
    auto& options = m_documentNode->userInterfaceOptions();
    auto it = options.find(QXOutlineAutohideColumns);
    return it == options.end() || it->second.boolValue();
}

void QXOutlineMapView::setAutoHideEmptyColumns(bool hide) {
    if (m_documentNode)
        m_documentNode->userInterfaceOptions()[QXOutlineAutohideColumns] = hide;
}

// ---- Building and loading

std::shared_ptr<TableColumn> QXOutlineMapView::makeColumn(const std::string& identifier) {
    // The identifier must be one from Specs, since the index is used unchecked. The three shared
    // cells must exist by now, which is why loadColumns makes them before it calls this.
    const ColumnSpec& spec = Specs[canonicalIndex(identifier)];
    auto column = std::make_shared<TableColumn>(identifier, spec.width);
    column->setMinWidth(spec.minWidth);
    column->setMaxWidth(spec.maxWidth);
    column->setWidth(spec.width);
    column->setResizingMask(spec.resizing);
    column->setEditable(spec.editable);
    auto header = std::make_shared<HSTableHeaderCell>();
    if (*spec.icon) {
        header->setIconName(spec.icon);
    } else {
        // The title column is named for the mode at the time it is built; loadColumns sets the
        // name again on each load, because the mode can change while the column object is kept.
        std::string title = identifier == QXOutlineColumnTitle && isGanttMode() ? "Task Name" : spec.title;
        header->setTitle(platform::localizedString(title));
        column->setTitle(header->title());
    }
    column->setHeaderCell(header);
    // One cell object serves all columns of a kind. Anything set on it for one row or column stays
    // until it is set again, so willDisplayCell has to reset what it changes.
    if (identifier == QXOutlineColumnTitle)
        column->setDataCell(m_titleCell);
    else if (*spec.icon)
        column->setDataCell(m_imageSetCell);
    else
        column->setDataCell(m_textCell);
    return column;
}

void QXOutlineMapView::buildMenus() {
    // Builds one menu from the table, keeping the entries whose tag passes the test, and ends it
    // with a separator and the autohide item.
    auto make = [this](auto keep) {
        auto menu = std::make_shared<platform::Menu>("Columns");
        for (const auto& spec : MenuSpecs) {
            if (!keep(spec.tag))
                continue;
            auto item = menu->addItemWithTitle(platform::localizedString(spec.title), "_manageColumn:");
            item->setTag(spec.tag);
            // shared_from_this needs the view to be owned by a shared_ptr already, so the menus
            // are built on the first load and cannot be built in the constructor.
            item->setTarget(std::static_pointer_cast<platform::Responder>(shared_from_this()));
        }
        auto separator = platform::MenuItem::separatorItem();
        separator->setTag(-1);
        menu->addItem(separator);
        auto autohide = menu->addItemWithTitle(platform::localizedString("Autohide Empty Columns"), "_manageColumn:");
        // Negative tags stand for items that are no column: -1 for the separator and -2 for
        // autohide. Column tags start at 0.
        autohide->setTag(-2);
        autohide->setTarget(std::static_pointer_cast<platform::Responder>(shared_from_this()));
        return menu;
    };
    // The tests rely on the numbering. The second drops Duration (7) and the tags 11 to 15, which
    // are Cost, Work, Predecessors, Entry and Indicators; the third keeps 0 to 6, which are the
    // icon columns except Indicators, plus Name, Start Time and End Time.
    m_menuPM = make([](int64_t) { return true; });
    m_menuTM = make([](int64_t tag) { return tag != 7 && tag <= 10; });
    m_menuST = make([](int64_t tag) { return tag <= 6; });
    setActionHandler("_manageColumn:", [this](platform::UserInterfaceItem* sender) {
        if (sender)
            manageColumn(sender->tag());
    });
}

// Null until buildMenus has run, which loadColumns sees to before it hands the menu to the
// headers.
std::shared_ptr<platform::Menu> QXOutlineMapView::headerMenu() const {
    int32_t type = m_documentNode ? m_documentNode->timeScaleType() : 0;
    return type == 6 ? m_menuPM : type == 5 ? m_menuTM : m_menuST;
}

// Merges requests: while one load is waiting, further calls do nothing, so several changes in one
// turn of the run loop cost a single rebuild.
void QXOutlineMapView::postLoadColumns() {
    if (m_postedLoadColumns)
        return;
    m_postedLoadColumns = true;
    platform::RunLoop::main().performAfterDelay(
        this, [this] { loadColumns(); }, 0);
}

// A new height throws the built columns away, so that the next load makes them again. An unchanged
// height returns at once, which lets loadColumns call this on each load without rebuilding every
// time.
void QXOutlineMapView::setHeaderHeight(double height) {
    if (height == m_headerHeight)
        return;
    m_headerHeight = height;
    if (headerView() && headerView()->frame().height() != height) {
        auto frame = headerView()->frame();
        frame.size.height = height;
        headerView()->setFrame(frame);
    }
    // Loops over a copy because removeTableColumn changes the table's own list. The outline column
    // stays in place until loadColumns has its replacement ready.
    for (const auto& column : std::vector<std::shared_ptr<TableColumn>>(tableColumns()))
        if (column.get() != outlineTableColumn())
            removeTableColumn(column.get());
    m_columnStorage.clear();
    postLoadColumns();
}

void QXOutlineMapView::loadColumns() {
    // Also set when the method is called directly. setHeaderHeight below posts a load when the
    // height changes, and with the flag up that request is dropped, since this pass already does
    // the rebuild.
    m_postedLoadColumns = true;
    if (!m_context || !m_documentNode) {
        // The flag must come down on this way out too; left up, it would block every later
        // postLoadColumns.
        m_postedLoadColumns = false;
        return;
    }
    auto style = m_context->styleForNode(m_documentNode);
    if (style) {
        m_baseFontSize = double(style->outlineFontSize());
        setHeaderHeight(std::trunc(style->outlineHeaderHeight()));
        // The style's pitch is two more than the row height set here: 22 gives rows of 20. Pitches
        // below 3 are ignored, as they would leave a height of zero or less.
        if (int64_t pitch = int64_t(style->outlineRowHeight()); pitch >= 3)
            setRowHeight(double(pitch - 2));
    }
    const auto forbidden = forbiddenColumns();
    const auto disabled = disabledColumns();
    // The stored widths are read only while the view has none of its own. From then on
    // m_widthStorage is the working copy, and tableViewColumnDidResize writes it back to the
    // document.
    if (!m_widthStorage) {
        auto& options = m_documentNode->userInterfaceOptions();
        if (auto it = options.find(widthsKey()); it != options.end() && it->second.isDictionary()) {
            m_widthStorage.emplace();
            for (const auto& [key, value] : it->second.dictionaryValue())
                (*m_widthStorage)[key] = value.realValue();
        }
    }
    // Must be worked out after setHeaderHeight, which may just have emptied the storage; a changed
    // header height is then rebuilt in this same pass.
    const bool building = m_columnStorage.empty();
    if (building) {
        if (!m_menuPM)
            buildMenus();
        // The cells outlive a rebuild of the columns and are made once. Both pop-up lists are in
        // index order for willDisplayCell: Low, Normal and High are 0 to 2, and the eleven
        // completion steps from 0% to 100% are 0 to 10.
        if (!m_titleCell) {
            auto title = std::make_shared<HSOutlineTextCell>();
            title->setEditable(true);
            title->setNoteSpacing(2.0f);
            m_titleCell = title;
            m_textCell = std::make_shared<QXOutlineTextFieldCell>();
            m_imageSetCell = std::make_shared<HSImageSetCell>();
            std::vector<std::string> priorities, completions;
            for (const char* name : {"Low", "Normal", "High"})
                priorities.push_back(platform::localizedString(name));
            for (int percent = 0; percent <= 100; percent += 10)
                completions.push_back(platform::format("%i%%", percent));
            m_priorityPopUpCell = std::make_shared<QXOutlinePopUpCell>(priorities);
            m_completionPopUpCell = std::make_shared<QXOutlinePopUpCell>(completions);
        }
        for (const auto& spec : Specs)
            m_columnStorage.push_back(makeColumn(spec.identifier));
        // Takes out the outline column of an earlier build before the new title column takes over
        // its role. The new one is not in the table yet; the loop below adds it.
        if (auto* previous = outlineTableColumn(); previous && previous != m_columnStorage[6].get())
            removeTableColumn(previous);
        setOutlineTableColumn(m_columnStorage[6].get());
        // With no stored widths the columns are fitted to their contents, a little later, so that
        // the rows have been loaded by the time they are measured.
        if (!m_widthStorage)
            platform::RunLoop::main().performAfterDelay(
                this, [this] { sizeToFitWidthOfAllColumns(); }, 0.1);
    }
    const bool hide = autoHideEmptyColumns();
    auto menu = headerMenu();
    for (const auto& column : m_columnStorage) {
        const std::string& id = column->identifier();
        if (auto header = std::dynamic_pointer_cast<HSTableHeaderCell>(column->headerCell())) {
            header->setMenu(menu);
            if (style && style->outlineTitleRowColor())
                header->setBackgroundColor(*style->outlineTitleRowColor());
            if (style && style->outlineTitleRowTextColor())
                header->setTextColor(style->outlineTitleRowTextColor());
        }
        // These columns are exempt from hiding when empty. Priority and Complete have to be
        // listed, because valueForColumn returns null for them and isEmptyColumn would therefore
        // find them empty in any document.
        bool always = id == QXOutlineColumnTitle || id == QXOutlineColumnStart || id == QXOutlineColumnEnd ||
                      id == QXOutlineColumnComplete || id == QXOutlineColumnPriority;
        bool shown = columnWithIdentifier(id) >= 0;
        // Emptiness is judged on the rows as they stand.
        if (!shown && hide && !always)
            platform::OutlineView::reloadData();
        // The emptiness test comes last because it walks the rows; a forbidden or disabled column
        // is settled without it. A column that is already shown is tested too, so it goes away
        // once its last value is gone.
        bool off = forbidden.count(id) || std::find(disabled.begin(), disabled.end(), id) != disabled.end() ||
                   (hide && !always && isEmptyColumn(id));
        if (off && shown)
            removeTableColumn(column.get());
        else if (!off && !shown)
            addTableColumn(column);
    }
    if (auto* title = tableColumnWithIdentifier(QXOutlineColumnTitle)) {
        // Repeated here for columns kept from an earlier load, whose title may date from the other
        // mode.
        title->setTitle(platform::localizedString(isGanttMode() ? "Task Name" : "Branch Name"));
        if (auto header = std::dynamic_pointer_cast<HSTableHeaderCell>(title->headerCell()))
            header->setTitle(title->title());
    }
    // A column that was just switched on has been added without regard to its place, so the order
    // is put right once the set of columns is final.
    restoreColumnsOrder();
    // Stored widths apply to the columns once they are shown.
    if (building && m_widthStorage)
        restoreWidthForOfAllColumns();
    m_postedLoadColumns = false;
    setupTimeFormat();
    // The rows are reloaded before the two measuring calls, which go through the rows to find
    // their widths.
    platform::OutlineView::reloadData();
    resizeIconsColumn();
    resizeIndicatorsColumn();
    tile();
}

// Sorts the shown columns by their place in Specs, so an order made by dragging headers does not
// survive a load. Title, Start, Icons have the places 6, 8, 4 and become Icons, Title, Start.
void QXOutlineMapView::restoreColumnsOrder() {
    std::vector<std::shared_ptr<TableColumn>> shown = tableColumns();
    // Leaves the table alone when the order is already right, which spares removing and adding
    // every column on an ordinary load.
    if (std::is_sorted(shown.begin(), shown.end(), [](const auto& a, const auto& b) {
            return canonicalIndex(a->identifier()) < canonicalIndex(b->identifier());
        }))
        return;
    std::stable_sort(shown.begin(), shown.end(), [](const auto& a, const auto& b) {
        return canonicalIndex(a->identifier()) < canonicalIndex(b->identifier());
    });
    // The vector holds shared pointers, so the columns stay alive between being removed and being
    // added again.
    for (const auto& column : shown)
        removeTableColumn(column.get());
    for (const auto& column : shown)
        addTableColumn(column);
}

void QXOutlineMapView::setupTimeFormat() {
    // Dates are written in the document's calendar when values are asked for; nothing is cached.
    setNeedsDisplay(true);
}

std::vector<std::string> QXOutlineMapView::shownColumnIdentifiers() const {
    std::vector<std::string> ids;
    for (const auto& column : tableColumns())
        ids.push_back(column->identifier());
    return ids;
}

// Null, an empty string and an empty array count as empty; a value of another kind fills the
// column, even a zero. With no rows the answer is true, so an empty outline hides the columns that
// loadColumns lets it hide. The walk stops at the first filled row.
bool QXOutlineMapView::isEmptyColumn(const std::string& identifier) {
    for (int64_t row = 0; row < numberOfRows(); ++row) {
        PropertyValue value = valueForColumn(identifier, branchAtRow(row));
        if (value.isNull())
            continue;
        if (value.isString()) {
            if (!value.stringValue().empty())
                return false;
            continue;
        }
        if (value.isArray()) {
            if (!value.arrayValue().empty())
                return false;
            continue;
        }
        return false;
    }
    return true;
}

// ---- The header menu

void QXOutlineMapView::manageColumn(int64_t tag) {
    if (!m_documentNode)
        return;
    if (tag == -2) {
        setAutoHideEmptyColumns(!autoHideEmptyColumns());
        postLoadColumns();
        return;
    }
    // The title column (4) cannot be switched off, since it carries the outline itself; the
    // separator's -1 is turned away here as well.
    const char* column = (tag >= 0 && tag <= 15 && tag != 4) ? columnForTag(tag) : nullptr;
    if (!column)
        return;
    // Toggles the column: an identifier in the list is taken out, one that is missing is added.
    // The whole list is then written back under the key of the present mode.
    auto list = disabledColumns();
    if (auto it = std::find(list.begin(), list.end(), column); it != list.end())
        list.erase(it);
    else
        list.push_back(column);
    PropertyValue::Array array;
    for (const auto& id : list)
        array.push_back(id);
    m_documentNode->userInterfaceOptions()[disabledColumnsKey()] = array;
    postLoadColumns();
}

bool QXOutlineMapView::validateMenuItem(platform::MenuItem& item) {
    if (item.action() == "toggleTextNoteInOutline:") {
        const int layout = documentLayout();
        // Text notes can be toggled in layouts 3 and 4 only; elsewhere the item is greyed with a
        // mixed mark.
        if (layout != 3 && layout != 4) {
            item.setState(platform::ControlStateValue::Mixed);
            return false;
        }
        item.setState(isTextNotesShown() ? platform::ControlStateValue::On : platform::ControlStateValue::Off);
        return true;
    }
    if (item.action() != "_manageColumn:")
        return platform::OutlineView::validateMenuItem(item);
    const int32_t type = m_documentNode ? m_documentNode->timeScaleType() : 0;
    const int64_t tag = item.tag();
    // The stored list holds what is off, so a column that is not in it gets the check mark.
    auto disabled = disabledColumns();
    auto on = [&](const char* column) {
        return std::find(disabled.begin(), disabled.end(), column) == disabled.end() ? platform::ControlStateValue::On
                                                                                     : platform::ControlStateValue::Off;
    };
    if (tag == -2) {
        item.setState(autoHideEmptyColumns() ? platform::ControlStateValue::On : platform::ControlStateValue::Off);
        return true;
    }
    const char* column = tag >= 0 ? columnForTag(tag) : nullptr;
    if (!column) {
        item.setState(platform::ControlStateValue::Mixed);
        return true;
    }
    // Shown as checked but not selectable, in line with manageColumn, which ignores this tag.
    if (tag == 4) {
        item.setState(platform::ControlStateValue::On);
        return false;
    }
    if (tag == 14) {
        item.setState(type == 5 || type == 6 ? platform::ControlStateValue::On : platform::ControlStateValue::Off);
        return false;
    }
    // Tags not named below (0 to 3, 5 and 6) are available in every document. Where the document
    // type rules a column out, its item is greyed and shown as off, whatever the stored list says.
    bool enabled = true;
    if (tag == 7 || tag == 11 || tag == 12 || tag == 13 || tag == 15)
        enabled = type == 6;
    else if (tag == 8 || tag == 9 || tag == 10)
        enabled = type == 5 || type == 6;
    item.setState(enabled ? on(column) : platform::ControlStateValue::Off);
    return enabled;
}

// ---- Widths

double QXOutlineMapView::fittingWidthOfColumn(int64_t index) {
    // Measures the column over its rows, starting from its minimum width. An index outside the
    // table gives 0.
    if (index < 0 || index >= numberOfColumns())
        return 0;
    TableColumn& column = *tableColumns()[size_t(index)];
    double width = column.minWidth();
    for (int64_t row = 0; row < numberOfRows(); ++row) {
        auto cell = dataCellForTableColumn(*this, &column, row);
        if (!cell)
            cell = column.dataCell();
        if (!cell)
            break;
        // Works on a copy, so that measuring does not disturb a shared cell. The value must be set
        // before willDisplayCell is called, because that method reads the image names back out of
        // the cell.
        auto copy = cell->copy();
        copy->setObjectValue(objectValueForTableColumnByItem(*this, column, itemAtRow(row)));
        willDisplayCell(*this, *copy, column, itemAtRow(row));
        double w = copy->cellSize().width;
        // The outline column also needs room for its indentation and 14 more: at level 2 with an
        // indentation of 16, that adds 46.
        if (&column == outlineTableColumn())
            w += double(levelForRow(row)) * indentationPerLevel() + 14;
        // The margin of 10 is added when a row sets a new maximum, and later rows are compared
        // with the padded width. From 100, a row of 120.4 gives 131; a following row of 125
        // changes nothing.
        if (width < w)
            width = std::ceil(w) + 10;
    }
    return width;
}

void QXOutlineMapView::sizeToFitWidthOfColumn(TableColumn* column) {
    if (!column)
        return;
    // A column that is not in the table at present is left as it is.
    int64_t index = columnWithIdentifier(column->identifier());
    if (index >= 0)
        column->setWidth(fittingWidthOfColumn(index));
}

void QXOutlineMapView::sizeToFitWidthOfAllColumns() {
    for (const auto& column : std::vector<std::shared_ptr<TableColumn>>(tableColumns()))
        sizeToFitWidthOfColumn(column.get());
}

// Updates the entries of the shown columns only, so a hidden column keeps the width it last had
// and gets it back when the widths are restored. Values are rounded to single precision.
void QXOutlineMapView::saveWidthForOfAllColumns() {
    if (!m_widthStorage)
        m_widthStorage.emplace();
    for (const auto& column : tableColumns())
        (*m_widthStorage)[column->identifier()] = double(float(column->width()));
}

void QXOutlineMapView::restoreWidthForOfAllColumns() {
    if (!m_widthStorage)
        return;
    // Setting a width can bring a resize notice. Without this flag the handler would save all the
    // columns at that moment and overwrite stored widths that the loop has not yet applied.
    m_widthRestoring = true;
    for (const auto& [id, width] : *m_widthStorage)
        if (auto* column = tableColumnWithIdentifier(id))
            column->setWidth(width);
    m_widthRestoring = false;
}

void QXOutlineMapView::tableViewColumnDidResize(platform::TableView&, TableColumn& column) {
    // Title text may take a different number of lines at a new width, so row heights are measured
    // again. This comes before the guard below because it is needed during printing and restoring
    // too.
    if (column.identifier() == QXOutlineColumnTitle)
        noteHeightOfRowsWithIndexesChanged();
    // Only a resize in the normal view is kept: widths used for printing or just read from the
    // document must not be written back.
    if (m_neededForPrinting || m_widthRestoring || !m_documentNode)
        return;
    saveWidthForOfAllColumns();
    PropertyValue::Dictionary widths;
    for (const auto& [id, width] : *m_widthStorage)
        widths[id] = width;
    m_documentNode->userInterfaceOptions()[widthsKey()] = widths;
}

void QXOutlineMapView::resizeIconsColumn() {
    auto* column = tableColumnWithIdentifier(QXOutlineColumnIcons);
    if (!column)
        return;
    // Each icon takes 17, its 16 by 16 image and a gap of 1: three icons give 51. Without any
    // icons the column keeps 16.
    double width = 16;
    for (int64_t row = 0; row < numberOfRows(); ++row) {
        auto* branch = branchAtRow(row);
        width = std::max(width, 17.0 * double(branch ? branch->icons().size() : 0));
    }
    column->setWidth(width);
}

void QXOutlineMapView::resizeIndicatorsColumn() {
    auto* column = tableColumnWithIdentifier(QXOutlineColumnIndicators);
    // Reading a row's task may make it, and its dates notify again: one measure at a time.
    if (!column || m_resizingIndicators)
        return;
    m_resizingIndicators = true;
    // Starts at 1, so the column keeps the room of one image when no row has an indicator. The
    // width is 30 per image: a highest count of 2 gives 60.
    size_t most = 1;
    for (int64_t row = 0; row < numberOfRows(); ++row) {
        size_t count = indicatorImageNames(branchAtRow(row)).size();
        most = std::max(most, count);
        if (count == 3)
            break;
    }
    m_resizingIndicators = false;
    column->setWidth(30.0 * double(most));
}

// ---- Values

std::shared_ptr<QXTaskNode> QXOutlineMapView::taskOf(QXBranchNode* branch) const {
    if (!branch || !m_documentNode)
        return nullptr;
    const int32_t type = m_documentNode->timeScaleType();
    // Documents of types 5 and 6 ask for the task, which may create it; for others only a task
    // already stored is returned, so that merely showing the outline adds none to them.
    if (type != 5 && type != 6)
        return std::dynamic_pointer_cast<QXTaskNode>(branch->storedTask());
    return std::dynamic_pointer_cast<QXTaskNode>(branch->task());
}

// Collects the image names in the order they are drawn. The list is empty for a row without a
// task.
std::vector<std::string> QXOutlineMapView::indicatorImageNames(QXBranchNode* branch) {
    std::vector<std::string> names;
    auto task = taskOf(branch);
    if (!task)
        return names;
    if (!task->active())
        names.push_back("gantt_not_active");
    // A finished branch shows nothing about dates or deadlines; at most the inactive mark stands
    // before the done mark.
    if (branch->complete() == 100) {
        names.push_back("gantt_done");
        return names;
    }
    // Constraint types outside the two groups add no calendar, but the attention mark below
    // depends only on the date being there and the links not being enforced.
    if (task->constraintDate()) {
        switch (task->constraintType()) {
        case 4:
        case 6:
            names.push_back("gantt_calendar_green");
            break;
        case 2:
        case 3:
        case 5:
        case 7:
            names.push_back("gantt_calendar_red");
            break;
        default:
            break;
        }
        if (!task->isLinksEnforced())
            names.push_back("gantt_date_attention");
    }
    if (task->deadline() && task->endDate()) {
        // The limit is the deadline's own time unless the project knows the working hours of that
        // day; then it is the end of work on the deadline's day. For a deadline at 200000 seconds
        // the day starts at 172800, and work ending at 61200 puts the limit at 234000. A task
        // ending exactly then is still on time.
        int64_t limit = task->deadline()->baseSeconds();
        // The document node is known to exist here, since taskOf gives no task without one.
        if (auto project = m_documentNode->project())
            if (auto day = project->day(*task->deadline(), false))
                if (auto end = day->endWorkingTime())
                    limit = (task->deadline()->baseSeconds() / 86400) * 86400 + end->baseSeconds();
        if (task->endDate()->baseSeconds() > limit)
            names.push_back("gantt_attention");
    }
    return names;
}

// Joins the names of the branch's resources with semicolons. The branch must not be null;
// valueForColumn checks that first. References that do not lead to a resource are skipped, so the
// text can be empty, which isEmptyColumn treats as no value.
std::string QXOutlineMapView::formattedResourcesStringForBranch(QXBranchNode* branch) {
    std::string text;
    auto task = taskOf(branch);
    const bool project = m_documentNode && m_documentNode->timeScaleType() == 6;
    for (const auto& reference : branch->taskResourceReferences()) {
        auto target = reference->targetValueWithDocumentNode(m_documentNode);
        auto* node = std::get_if<std::shared_ptr<QXNode>>(&target);
        auto* resource = node ? dynamic_cast<QXTaskResourceNode*>(node->get()) : nullptr;
        if (!resource)
            continue;
        std::string part = resource->name().value_or(std::string());
        // Units are added in brackets only in type 6 documents, and only when they differ from 1,
        // so a plain name means one full unit.
        if (project && task)
            if (auto assignment = task->resourceAssignmentForResource(resource->uniqueId());
                assignment && assignment->units() != 1)
                part += "[" + resource->unitAsString(assignment->units()) + "]";
        if (!text.empty())
            text += ";";
        text += part;
    }
    return text;
}

// The one source of cell values, used for display, for measuring and for the emptiness test. Null
// means that there is nothing to show; icon columns return image names and not images.
PropertyValue QXOutlineMapView::valueForColumn(const std::string& id, QXBranchNode* branch) {
    if (!branch || !m_documentNode)
        return {};
    if (id == QXOutlineColumnPicture)
        return branch->picture() ? PropertyValue("outline_column_picture") : PropertyValue();
    if (id == QXOutlineColumnComment)
        return branch->comment() ? PropertyValue("outline_column_comment") : PropertyValue();
    if (id == QXOutlineColumnAttachment)
        return branch->referencesCount() ? PropertyValue("outline_column_attachment") : PropertyValue();
    if (id == QXOutlineColumnIcons) {
        if (branch->icons().empty())
            return {};
        PropertyValue::Array names;
        for (const auto& name : branch->icons())
            names.push_back(name);
        return names;
    }
    if (id == QXOutlineColumnTitle) {
        // While the row is being edited the bare title is given, so that the branch number does
        // not end up in the text the user edits.
        if (isEditingRowOf(branch))
            return branch->title();
        auto number =
            m_documentNode->style() ? m_documentNode->style()->documentBranchNumberForNode(branch) : std::nullopt;
        // Number and title are joined with nothing between them; any space has to come with the
        // number.
        return number ? *number + branch->title() : branch->title();
    }
    if (id == QXOutlineColumnStart || id == QXOutlineColumnEnd) {
        auto date = id == QXOutlineColumnStart ? branch->beginDate() : branch->endDate();
        if (!date)
            return {};
        HSDateTimeFormatter formatter;
        formatter.setFormatType(HSDateTimeFormatter::formatTypeForScale(m_documentNode->timeScaleType()));
        return formatter.stringForObjectValue(HSFormatterValue(*date));
    }
    if (id == QXOutlineColumnEntry)
        return m_documentNode->entryForBranch(branch);
    if (id == QXOutlineColumnIndicators) {
        PropertyValue::Array names;
        for (const auto& name : indicatorImageNames(branch))
            names.push_back(name);
        return names;
    }
    // Null on purpose: willDisplayCell writes these two straight into the cell, as text or as a
    // pop-up selection.
    if (id == QXOutlineColumnPriority || id == QXOutlineColumnComplete)
        return {};
    // The columns from here on need a task; a row without one stays blank in them.
    auto task = taskOf(branch);
    if (!task)
        return {};
    auto project = m_documentNode->project();
    if (id == QXOutlineColumnDuration) {
        int32_t format = branch->durationFormat();
        // The working time is passed on only when there is a project; otherwise the formatter gets
        // a null pointer and not the default object.
        QXProjectWorkingTime working = project ? project->workingTime() : QXProjectWorkingTime();
        return QXTimeSpanFormatter::stringForDuration(
            QXTimeSpanFormatter::valueForDuration(branch->duration(), format, project ? &working : nullptr), format);
    }
    if (id == QXOutlineColumnPredecessors)
        return QXPredecessorsFormatter().stringForObjectValue(task.get());
    if (id == QXOutlineColumnCost) {
        auto style = m_documentNode->style();
        return QXCostFormatter::stringForCost(task->cost(), style->documentCurrencySymbols().value_or(std::string()),
                                              style->documentCurrencyMode(),
                                              int32_t(style->documentCurrencyDecimals()));
    }
    if (id == QXOutlineColumnWork) {
        // Work is kept in seconds and shown in hours: 3600 gives 1 with the singular unit, 7200
        // gives 2 with the plural. Whole hours are written without decimals, others with two.
        double hours = task->workDuration() / 3600;
        std::string number = hours == std::floor(hours) ? QXTimeSpanFormatter::numberText(hours, 0)
                                                        : QXTimeSpanFormatter::numberText(hours, 2);
        return number + " " + platform::localizedString(hours == 1 ? "hr" : "hrs");
    }
    if (id == QXOutlineColumnResources) {
        if (branch->taskResourceReferences().empty())
            return {};
        return formattedResourcesStringForBranch(branch);
    }
    return {};
}

PropertyValue QXOutlineMapView::objectValueForTableColumnByItem(platform::OutlineView&, TableColumn& column,
                                                                platform::OutlineItem item) {
    // The outline's items are plain pointers to branches, so whatever supplies the items must hand
    // out QXBranchNode pointers; the cast does not check.
    return valueForColumn(column.identifier(), static_cast<QXBranchNode*>(item));
}

// ---- Cells

std::shared_ptr<platform::Cell> QXOutlineMapView::dataCellForTableColumn(platform::TableView&, TableColumn* column,
                                                                         int64_t) {
    if (!column)
        return nullptr;
    // Task-management documents choose priority and completion from a menu; others type them.
    if (m_documentNode && m_documentNode->timeScaleType() == 5) {
        if (column->identifier() == QXOutlineColumnPriority && m_priorityPopUpCell)
            return m_priorityPopUpCell;
        if (column->identifier() == QXOutlineColumnComplete && m_completionPopUpCell)
            return m_completionPopUpCell;
    }
    return column->dataCell();
}

void QXOutlineMapView::willDisplayCell(platform::OutlineView&, platform::Cell& cell, TableColumn& column,
                                       platform::OutlineItem item) {
    auto* branch = static_cast<QXBranchNode*>(item);
    if (!branch || !m_documentNode)
        return;
    const std::string& id = column.identifier();
    // The row's text colour goes to every cell that takes one (shared cells are reset for rows without).
    auto levelStyle = levelStyleForBranch(branch);
    // An empty colour is passed on as well, which clears the colour left in the shared cell by the
    // row before.
    const auto textColor = levelStyle ? levelStyle->outlineLevelTextColor() : std::nullopt;
    if (auto* text = dynamic_cast<QXOutlineTextFieldCell*>(&cell))
        text->setTextColor(textColor);
    else if (auto* title = dynamic_cast<HSOutlineTextCell*>(&cell))
        title->setTextColor(textColor);
    if (auto* images = dynamic_cast<HSImageSetCell*>(&cell)) {
        std::vector<platform::Image> list;
        PropertyValue value = cell.objectValue();
        std::vector<std::string> names;
        // The icon columns with a single image hold its name as a string; Icons and Indicators
        // hold an array of names.
        if (value.isString())
            names.push_back(value.stringValue());
        else if (value.isArray())
            for (const auto& name : value.arrayValue())
                names.push_back(name.stringValue());
        for (const auto& name : names) {
            std::optional<platform::Image> image;
            // Branch icons come from the document's own storage, the other images from the
            // application's named images. A name that finds no image is left out without a gap.
            if (id == QXOutlineColumnIcons) {
                if (auto storage = m_documentNode->iconStorage())
                    image = storage->iconForName(name);
            } else {
                image = platform::Image::named(name);
            }
            if (image) {
                image->setSize({16, 16});
                list.push_back(*image);
            }
        }
        images->setImagesValue(list);
        return;
    }
    if (id == QXOutlineColumnTitle) {
        if (auto* title = dynamic_cast<HSOutlineTextCell*>(&cell)) {
            title->setPhraseAutocomplete(isAutomaticSuggestionsActive());
            // Branches with children are set in bold. The cell is shared, so the font is set for
            // each row and not only for the bold ones.
            title->setFont(branch->branches().empty() ? platform::Font::systemFont(m_baseFontSize)
                                                      : platform::Font::boldSystemFont(m_baseFontSize));
            // Notes of the previous row are cleared first, then this row's are added. Whether a
            // note is expanded is remembered by its unique id, because the note cells themselves
            // do not last from row to row.
            title->removeAllNotes();
            title->setShowNotes(isTextNotesShown());
            for (const auto& note : branch->textnotes()) {
                auto text = note->text();
                std::string uid = note->uniqueId();
                title->addNote(&text, &uid);
                if (isExpandedTextNote(uid) && !title->notesCells().empty())
                    title->notesCells().back()->setExpanded(true);
            }
        }
        return;
    }
    auto* popUp = dynamic_cast<QXOutlinePopUpCell*>(&cell);
    if (id == QXOutlineColumnPriority) {
        // The scale of priorities is cut into three: below 250 selects Low, 250 to 749 Normal, and
        // from 750 High. The clamp keeps values outside 0 to 1000 on a valid item.
        if (popUp)
            popUp->selectItemAtIndex(std::clamp<int64_t>(std::lround(double(branch->priority()) / 500), 0, 2));
        else
            cell.setStringValue(std::to_string(branch->priority()));
    } else if (id == QXOutlineColumnComplete) {
        // Halves round away from zero: 35 per cent selects the item of 40.
        if (popUp)
            popUp->selectItemAtIndex(std::clamp<int64_t>(std::lround(double(branch->complete()) * 0.1), 0, 10));
        else
            cell.setStringValue(percentText(branch->complete()));
    }
    // The arrow appears only on selected rows; it is set both ways because one pop-up cell draws
    // all the rows.
    if (popUp)
        popUp->setArrowPosition(isRowSelected(rowForBranch(branch)) ? QXOutlinePopUpCell::ArrowPosition::Bottom
                                                                    : QXOutlinePopUpCell::ArrowPosition::None);
    // Brings the shared cell to the base size that loadColumns took from the style. Title and
    // image cells have returned before this point.
    if (cell.font().pointSize() != m_baseFontSize)
        cell.setFont(platform::Font::systemFont(m_baseFontSize));
}
