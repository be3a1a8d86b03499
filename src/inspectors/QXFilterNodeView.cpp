/*
 * Builds and runs one row of the filter editor. A row gets its kind, and with it its controls,
 * once in rowOfKind() and keeps both for life; setFilter() then binds it to a condition and
 * observes that condition. Control actions write into the condition or into the inspector's
 * selected filter, and the condition's change notices come back through updateControls(), so the
 * model decides what is shown. A change of type is the exception: it is passed on to the
 * inspector, because a row cannot turn into another kind.
 */
#include "inspectors/QXFilterNodeView.h"

#include "inspectors/QXFilterInspector.h"
#include "model/QXDocumentIconsStorage.h"
#include "model/QXDocumentNode.h"
#include "model/QXFilterNode.h"
#include "platform/foundation/Bundle.h"
#include "platform/ui/Button.h"
#include "platform/ui/Matrix.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/PopUpButton.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextField.h"
#include "utilities/HSCustomButtonCell.h"
#include "utilities/HSDateTimeField.h"
#include "utilities/HSMatrix.h"

#include <algorithm>
#include <cmath>

namespace {

// The tag is set on the item just appended, so the two calls must stay together. The handlers read
// back tags, not titles, which leaves the titles free to be localized.
void addItems(platform::PopUpButton& popUp, std::initializer_list<std::pair<const char*, int64_t>> items) {
    for (const auto& [title, tag] : items) {
        popUp.addItemWithTitle(platform::localizedString(title));
        popUp.lastItem()->setTag(tag);
    }
}

// Only a starting height: build() replaces it with 46, 50 or 90, depending on the kind.
constexpr double RowHeight = 26;

} // namespace

QXFilterNodeView::Kind QXFilterNodeView::kindForType(int32_t type) {
    switch (type) {
    case QXFilterNode::QXFilterBranchTitleType:
    case QXFilterNode::QXFilterBranchNoteType:
        return Kind::Text;
    case QXFilterNode::QXFilterBranchBeginDateType:
    case QXFilterNode::QXFilterBranchEndDateType:
        return Kind::Date;
    case QXFilterNode::QXFilterBranchIconsType:
        return Kind::Icons;
    // Any number not listed above also becomes a group row, which offers no type, operator or
    // value controls.
    default:
        return Kind::Group;
    }
}

// Rounds the icon count up to whole rows and adds a gap above, between and below them. With 9
// columns, 10 icons give (10 + 8) / 9 = 2 rows and 2 * 20 + 3 * 3 = 49 points.
double QXFilterNodeView::gridHeight(size_t icons) {
    const int64_t columns = gridColumns();
    const int64_t rows = (int64_t(icons) + columns - 1) / columns;
    return double(rows) * GridCell + double(rows + 1) * GridSpacing;
}

// The order matters: build() hands m_self to the controls as their target, so it must be set
// first, and the constructor cannot set it because no shared pointer owns the row yet.
std::shared_ptr<QXFilterNodeView> QXFilterNodeView::rowOfKind(Kind kind, QXFilterInspector* inspector) {
    std::shared_ptr<QXFilterNodeView> row(new QXFilterNodeView(kind));
    row->m_self = row;
    row->m_inspector = inspector;
    row->build();
    return row;
}

QXFilterNodeView::QXFilterNodeView(Kind kind) : platform::View(platform::Rect{0, 0, Width, RowHeight}), m_kind(kind) {
    // In a flipped view y grows downward, so the frames that build() puts at y 3 form the top line
    // and those at 27 the line below.
    setFlipped(true);
    setAutoresizingMask(platform::View::WidthSizable);
}

QXFilterNodeView::~QXFilterNodeView() {
    if (m_filter)
        m_filter->removeObserver(this);
}

std::shared_ptr<platform::Button> QXFilterNodeView::smallButton(const std::string& title, const std::string& action,
                                                                double x) {
    auto button = platform::Button::buttonWithTitle(title, action);
    button->setFrame({x, 3, 22, 20});
    button->setTarget(m_self);
    addSubview(button);
    return button;
}

// Handlers are registered by action name for every kind, although a group row has no pop-ups for
// them to read; it has no control that sends those actions either.
void QXFilterNodeView::build() {
    setActionHandler("addFilter:", [this](auto*) { addFilter(); });
    setActionHandler("removeFilter:", [this](auto*) { removeFilter(); });
    setActionHandler("changeFilterType:", [this](auto*) { changeFilterType(m_typePopUp->selectedTag()); });
    setActionHandler("changeFilterOperator:", [this](auto*) { changeFilterOperator(m_operatorPopUp->selectedTag()); });
    setActionHandler("changeFilterValue:", [this](auto*) { changeFilterValue(); });
    setActionHandler("addIcon:", [this](auto*) { addIcon(); });
    m_deleteButton = smallButton("\u2212", "removeFilter:", 4);
    m_addButton = smallButton("+", "addFilter:", 28);
    // A group row is finished here, so its pop-ups and value editors stay null. updateControls()
    // must return early for this kind for the same reason.
    if (m_kind == Kind::Group) {
        auto label = platform::TextField::labelWithString(
            platform::localizedString("A group of conditions: edit it in its own filter."));
        label->setFrame({54, 3, Width - 62, 40});
        addSubview(label);
        setFrameSize({Width, 46});
        return;
    }
    m_typePopUp = std::make_shared<platform::PopUpButton>(platform::Rect{54, 3, 100, 20});
    // The tags are the condition type numbers that go to setType() unchanged and that
    // kindForType() sorts into kinds.
    addItems(*m_typePopUp,
             {{"Title", 1}, {"Comment", 2}, {"Start Date", 3}, {"End Date", 4}, {"Icons", 5}});
    m_typePopUp->setAction("changeFilterType:");
    m_typePopUp->setTarget(m_self);
    addSubview(m_typePopUp);
    m_operatorPopUp = std::make_shared<platform::PopUpButton>(platform::Rect{158, 3, 108, 20});
    // A negated operator has the tag of its positive form plus 100, such as 3 for "is" and 103 for
    // "is not". The tag goes to setOp() unchanged.
    switch (m_kind) {
    case Kind::Text:
        addItems(*m_operatorPopUp, {{"contains", 0},
                                    {"begins with", 1},
                                    {"ends with", 2},
                                    {"is", 3},
                                    {"does not contain", 100},
                                    {"does not begin with", 101},
                                    {"does not end with", 102},
                                    {"is not", 103}});
        break;
    case Kind::Date:
        addItems(*m_operatorPopUp, {{"is on", 3}, {"is after", 4}, {"is before", 5}, {"is not on", 103},
                                    {"is not after", 104}, {"is not before", 105}});
        break;
    default:
        addItems(*m_operatorPopUp, {{"has all of", 0}, {"is exactly", 3}, {"has not all of", 100},
                                    {"is not exactly", 103}});
        break;
    }
    m_operatorPopUp->setAction("changeFilterOperator:");
    m_operatorPopUp->setTarget(m_self);
    addSubview(m_operatorPopUp);
    const platform::Rect value{54, 27, Width - 62, 20};
    if (m_kind == Kind::Text) {
        m_valueControl = platform::TextField::textFieldWithString({});
        m_valueControl->setFrame(value);
        // Sends the action during typing, so that the value, and a filter name that follows it,
        // keep pace with the text.
        m_valueControl->setContinuous(true);
        m_valueControl->setAction("changeFilterValue:");
        m_valueControl->setTarget(m_self);
        addSubview(m_valueControl);
        setFrameSize({Width, 50});
    } else if (m_kind == Kind::Date) {
        m_dateField = std::make_shared<HSDateTimeField>(value);
        m_dateField->setEditable(true);
        m_dateField->setAlignment(platform::TextAlignment::Right);
        m_dateField->setAction("changeFilterValue:");
        m_dateField->setTarget(m_self);
        addSubview(m_dateField);
        setFrameSize({Width, 50});
    } else {
        m_scrollMatrix = std::make_shared<platform::ScrollView>(platform::Rect{8, 27, GridWidth + 16, 60});
        m_scrollMatrix->setHasVerticalScroller(true);
        m_scrollMatrix->setAutohidesScrollers(true);
        addSubview(m_scrollMatrix);
        m_addIconButton = smallButton("+", "addIcon:", Width - 26);
        // smallButton() places its buttons on the top line; this one belongs beside the grid.
        m_addIconButton->setFrameOrigin({Width - 26, 27});
        setFrameSize({Width, 90});
    }
}

// Moves the observation from the old condition to the new one. The same condition again does
// nothing, which avoids registering twice. Null only detaches: the controls and m_type keep their
// last contents.
void QXFilterNodeView::setFilter(const std::shared_ptr<QXFilterNode>& filter) {
    if (filter == m_filter)
        return;
    if (m_filter)
        m_filter->removeObserver(this);
    m_filter = filter;
    if (!m_filter)
        return;
    // Records the type at binding time. Later changes of the condition's type are not copied here,
    // so type() can differ from filter()->type().
    m_type = m_filter->type();
    if (auto self = m_self.lock())
        m_filter->addObserver(std::shared_ptr<HSObserver>(self, static_cast<HSObserver*>(self.get())));
    updateControls();
}

void QXFilterNodeView::updateControls() {
    if (!m_filter)
        return;
    auto* parent = m_filter->parentFilter();
    const auto siblings = parent ? parent->filters() : QXFilterSubfilters{};
    // The last condition of a filter cannot be deleted, nor one without a parent, for which the
    // sibling list is empty.
    m_deleteButton->setEnabled(siblings.size() > 1);
    // While a sibling is still empty no further condition can be added; without a parent there is
    // no such limit.
    m_addButton->setEnabled(!parent || !std::any_of(siblings.begin(), siblings.end(),
                                                    [](const auto& each) { return each->isEmpty(); }));
    if (m_kind == Kind::Group)
        return;
    m_typePopUp->selectItemWithTag(m_filter->type());
    m_operatorPopUp->selectItemWithTag(m_filter->op());
    if (m_kind == Kind::Icons) {
        // Must come before the loop, which relies on m_gridNames and the cells matching. Rows are
        // rounded up, so there are at least as many cells as names and k stays in range.
        rebuildGrid();
        const auto& names = m_filter->iconNames();
        for (size_t k = 0; k < m_gridNames.size(); ++k)
            m_iconsMatrix->cells()[k]->setState(std::find(names.begin(), names.end(), m_gridNames[k]) != names.end()
                                                    ? platform::ControlStateValue::On
                                                    : platform::ControlStateValue::Off);
    } else if (m_kind == Kind::Text) {
        const std::string text = QXFilterNode::textOfValue(m_filter->value());
        // Writing only a differing text leaves the field alone when the change came from typing in
        // it, where a rewrite could disturb the cursor.
        if (m_valueControl->stringValue() != text)
            m_valueControl->setStringValue(text);
    } else if (auto* date = std::get_if<HSDateTime>(&m_filter->value())) {
        m_dateField->setDateValue(*date);
    } else {
        // A value that is not a date blanks the field, so no earlier date stays visible.
        m_dateField->setDateValue(HSFormatterValue());
    }
}

// Needs m_filter to be set, which updateControls() checks. The matrix is made anew on each call,
// so pointers to its cells must not be kept across updates.
void QXFilterNodeView::rebuildGrid() {
    auto* document = m_filter ? m_filter->documentNode() : nullptr;
    auto storage = document ? document->iconStorage() : nullptr;
    m_gridNames = storage ? storage->names() : std::vector<std::string>{};
    // Names that the condition uses but the storage lacks get cells at the end, so they still show
    // as chosen and can be switched off.
    for (const auto& name : m_filter->iconNames())
        if (std::find(m_gridNames.begin(), m_gridNames.end(), name) == m_gridNames.end())
            m_gridNames.push_back(name);
    const int64_t columns = gridColumns();
    // Ten names give 2 rows, or 18 cells; no names still give one row.
    const int64_t rows = std::max<int64_t>(1, (int64_t(m_gridNames.size()) + columns - 1) / columns);
    // The icon alone; its tool tip is what the button says to assistive applications.
    auto prototype = std::make_shared<HSCustomButtonCell>();
    prototype->setImagePosition(platform::CellImagePosition::ImageOnly);
    prototype->setButtonType(platform::ButtonType::Toggle);
    prototype->setBordered(false);
    prototype->setAction("changeFilterValue:");
    prototype->setTarget(m_self);
    m_iconsMatrix = std::make_shared<HSMatrix>(platform::Rect{0, 0, GridWidth, gridHeight(m_gridNames.size())},
                                               platform::MatrixMode::Highlight, prototype, rows, columns);
    m_iconsMatrix->setCellSize({GridCell, GridCell});
    m_iconsMatrix->setIntercellSpacing({GridSpacing, GridSpacing});
    m_iconsMatrix->setFrameSize({GridWidth, gridHeight(m_gridNames.size())});
    m_iconsMatrix->setAction("changeFilterValue:");
    m_iconsMatrix->setTarget(m_self);
    for (size_t k = 0; k < m_iconsMatrix->cells().size(); ++k) {
        auto& cell = *m_iconsMatrix->cells()[k];
        // Cells past the last name only fill up the row. They get no represented object, which
        // changeFilterValue() takes as nothing to toggle.
        if (k >= m_gridNames.size()) {
            cell.setEnabled(false);
            cell.setTag(-1);
            continue;
        }
        cell.setEnabled(true);
        if (auto image = storage ? storage->iconForName(m_gridNames[k]) : std::nullopt) {
            image->setSize({17, 17});
            cell.setImage(image);
        }
        cell.setTag(int64_t(k));
        cell.setTitle(storage ? storage->toolTipForName(m_gridNames[k]) : m_gridNames[k]);
        cell.setRepresentedObject(platform::PropertyValue(m_gridNames[k]));
    }
    m_scrollMatrix->setDocumentView(m_iconsMatrix);
}

// Adds to the filter selected in the inspector, not to this row's condition: a title condition
// with operator 0, "contains".
void QXFilterNodeView::addFilter() {
    auto selected = m_inspector ? m_inspector->selectedFilter() : nullptr;
    if (selected)
        selected->addFilter(QXFilterNode::withTypeOp(QXFilterNode::QXFilterBranchTitleType, 0));
}

void QXFilterNodeView::removeFilter() {
    auto selected = m_inspector ? m_inspector->selectedFilter() : nullptr;
    if (selected && m_filter)
        selected->removeFilter(m_filter);
}

void QXFilterNodeView::changeFilterType(int64_t type) {
    if (m_filter)
        m_filter->setType(int32_t(type));
}

void QXFilterNodeView::changeFilterOperator(int64_t op) {
    if (m_filter)
        m_filter->setOp(int32_t(op));
}

void QXFilterNodeView::changeFilterValue() {
    if (!m_filter)
        return;
    if (m_kind == Kind::Icons) {
        auto cell = m_iconsMatrix ? m_iconsMatrix->selectedCell() : nullptr;
        if (!cell || !cell->representedObject().isString())
            return;
        // Copied before the condition changes, because the change notice can rebuild the grid and
        // replace the matrix that holds this cell.
        const std::string name = cell->representedObject().stringValue();
        const auto& names = m_filter->iconNames();
        if (std::find(names.begin(), names.end(), name) != names.end())
            m_filter->removeIconName(name);
        else
            m_filter->addIconName(name);
        return;
    }
    if (m_kind == Kind::Date) {
        auto* date = std::get_if<HSDateTime>(&m_dateField->dateCell().objectValue());
        // Anything but a date in the cell is stored as an empty value.
        m_filter->setValue(date ? QXFilterValue(*date) : QXFilterValue());
        return;
    }
    // An unnamed filter, or one whose name is the text of this condition, follows the whole typed text.
    auto* parent = m_filter->parentFilter();
    // Must be worked out before setValue(), as it compares the parent's name with the old text. If
    // name and value are both "ab", typing "abc" changes both; if the name is "Work", only the
    // value changes.
    const bool followsName = parent && (!parent->name() || *parent->name() == QXFilterNode::textOfValue(m_filter->value()));
    const std::string text = m_valueControl->stringValue();
    m_filter->setValue(text.empty() ? QXFilterValue() : QXFilterValue(text));
    // Empty text clears the name too, and the unnamed filter then follows the next text typed.
    if (followsName && parent->name() != std::optional<std::string>(text))
        parent->setName(text.empty() ? std::nullopt : std::optional<std::string>(text));
}

void QXFilterNodeView::addIcon() {
    if (m_inspector && m_filter && m_addIconButton)
        m_inspector->showIconsForCondition(m_filter, *m_addIconButton);
}

void QXFilterNodeView::notifiedOfFilterNodeDidChangeProperty(QXFilterNode*, const std::string& property) {
    if (property == "type") {
        if (m_inspector)
            m_inspector->postUpdateControls();
    } else {
        updateControls();
    }
}
