/*
 * Drives a settings sheet attached to a document window: it builds sections of labelled rows,
 * fills the controls from keyed getters and writes edits back through keyed setters. addKey()
 * registers the keys, makeSheet() starts an empty sheet, and addSection() and the row methods fill
 * it before runSheet() shows it. A control's tag is its index into m_bindings (keyed rows) or
 * m_actions (rows with a function of their own), so those lists grow in step with the rows. A
 * change of controller or selection reloads m_selection and then the controls. Closing the sheet
 * detaches the controller and drops the reference it holds on itself.
 */
#include "gantt/QXPanelController.h"

#include "gantt/QXPanelTable.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "model/QXDocumentNode.h"
#include "platform/ui/Button.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/ControlDrawing.h"
#include "platform/ui/PopUpButton.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"
#include "utilities/HSDateTimeField.h"
#include "utilities/HSDateTimeFormatter.h"
#include "project/QXCalendarNode.h"
#include "project/QXWeekDayNode.h"
#include "views/QXWindowControlling.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr const char* SelectionChanged = "QXSelectionChanged";

} // namespace

QXPanelController::QXPanelController() = default;

QXPanelController::~QXPanelController() {
    // The observer blocks capture a bare this, so they must be gone before the object is.
    platform::NotificationCenter::defaultCenter().removeObserver(this);
}

QXDocumentNode* QXPanelController::documentNode() const {
    return m_controller ? m_controller->documentNode() : nullptr;
}

// controllerWillChange() still finds the old controller in m_controller, while
// controllerDidChange() and the selection reload after it find the new one. When the controller is
// the one already set, none of these steps run.
void QXPanelController::setController(QXWindowControlling* controller, platform::Window* window) {
    if (controller == m_controller)
        return;
    controllerWillChange();
    auto& center = platform::NotificationCenter::defaultCenter();
    // Removal goes by observer, so it also covers the end-of-editing observation that makeSheet()
    // registers under the same this. The sheet therefore has to be made after this point, in
    // controllerDidChange() at the earliest, to keep that observation.
    center.removeObserver(this);
    m_controller = controller;
    m_parentWindow = window;
    if (controller)
        center.addObserver(this, SelectionChanged, nullptr, [this](const platform::Notification&) {
            reloadSelection();
        });
    controllerDidChange();
    reloadSelection();
}

// The order matters to code run on the way: selectionWillChange() can still read the old
// m_selection, selectionDidChange() reads the new one, and the getters called by
// refreshKeyFields() come last so that they see whatever selectionDidChange() prepared. Without a
// controller the selection becomes null.
void QXPanelController::reloadSelection() {
    selectionWillChange();
    m_selection = m_controller ? m_controller->selection() : nullptr;
    selectionDidChange();
    refreshKeyFields();
}

void QXPanelController::invalidate() {
    // setController(nullptr) returns at once when no controller is set, so the observers are
    // removed here first rather than left to it. With a controller set, it also runs the change
    // steps and reloads a null selection, so those must cope with null during closing.
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    platform::RunLoop::main().cancelPreviousPerformRequests(this);
    setController(nullptr);
}

// Takes the calendar day of the date, drops its time of day and adds the day's end of work in
// seconds. With an end of 61200, a date at 09:30 gives 17:00 of the same day (17 * 3600). When the
// calendar returns no day the offset is 0, which leaves the start of the day.
std::optional<HSDateTime> QXPanelController::endOfWorkOfDay(const QXCalendarNode& calendar, const HSDateTime& date) {
    auto day = calendar.day(date, false);
    const int64_t end = day ? day->endWorkingSeconds() : 0;
    return HSDateTime::withYearsMonthDay(date.year(), date.month(), date.day()).timeByIncreasingOnSeconds(end);
}

// ---- The sheet

namespace {

// The sheet's content view has y growing upward, so the button bar is at the bottom and the tabs
// at the top. For a sheet 400 high the Done button spans 12 to 40, a section 48 to 362 and the tab
// bar 366 to 390. The tab bar's strip stays reserved even while the bar is hidden.
constexpr double TabBarHeight = 24, ButtonBarHeight = 48, PanelRowHeight = 26, PanelLabelWidth = 118;

// A section's form: rows are placed from its top.
class FormView : public platform::View {
public:
    using View::View;
    bool isFlipped() const override { return true; }
};

} // namespace

platform::Responder* QXPanelController::asTarget() {
    return static_cast<platform::Responder*>(this);
}

// Shares ownership with the controller but points at its Responder base. Controls get it as a weak
// pointer because the controller owns the sheet that holds them, and a strong one would close a
// cycle. shared_from_this() needs an owning shared_ptr, so rows and sheets can't be made in a
// constructor.
std::weak_ptr<platform::Responder> QXPanelController::weakTarget() {
    return std::shared_ptr<platform::Responder>(shared_from_this(), asTarget());
}

// Inverse of the layout in columnWidth() and addControlRow(): a widest title of 120.4 gives a
// pop-up of 121 + 32 = 153 and a sheet of 2 * (118 + 153 + 12) + 24 = 590. There a column is (590
// - 24) / 2 = 283 wide and its labelled control 283 - 118 - 12 = 153 again. A change to one of
// these margins has to be made in each of the three methods.
double QXPanelController::sheetWidthHolding(const std::vector<const char*>& titles, double least) {
    double widest = 0;
    for (const char* title : titles)
        widest = std::max(widest, platform::controlLook::labelWidth(platform::localizedString(title),
                                                                    platform::Font::systemFont()));
    // A pop-up's title stands 8 in from its left and 22 from its right, inside its bezel's point.
    const double popUp = std::ceil(widest) + 32;
    // Two columns of a label and a control, 12 at each side of the sheet.
    return std::max(least, 2 * (PanelLabelWidth + popUp + 12) + 24);
}

platform::Window& QXPanelController::makeSheet(const std::string& title, platform::Size size) {
    m_sheet = std::make_shared<platform::Window>(platform::Rect{{0, 0}, size}, platform::Window::Titled);
    m_sheet->setTitle(platform::localizedString(title));
    // The lists go together with the old sheet: tags of new controls count from 0 again, and
    // m_dateFields, m_actionFields and m_endDateField are bare pointers to fields that the old
    // sheet's views held.
    m_sections.clear();
    m_bindings.clear();
    m_actions.clear();
    m_dateFields.clear();
    m_actionFields.clear();
    m_endDateField = nullptr;
    auto doneButton = platform::Button::buttonWithTitle(platform::localizedString("Done"), "done:");
    doneButton->setFrame({size.width - 100, 12, 84, 28});
    doneButton->setTarget(weakTarget());
    setActionHandler("done:", [this](auto*) { done(); });
    setActionHandler("panelKeyControl:", [this](platform::UserInterfaceItem* sender) { controlAction(sender); });
    // The function runs from its place inside m_actions, so it must not add rows or make a new
    // sheet, either of which could destroy it while it runs.
    setActionHandler("panelAction:", [this](platform::UserInterfaceItem* sender) {
        if (sender && sender->tag() >= 0 && size_t(sender->tag()) < m_actions.size())
            m_actions[size_t(sender->tag())]();
    });
    setActionHandler("selectSection:", [this](auto*) {
        const int64_t segment = m_tabs ? m_tabs->selectedSegment() : -1;
        if (segment >= 0 && size_t(segment) < m_sections.size())
            selectSection(m_sections[size_t(segment)].identifier);
    });
    m_sheet->contentView()->addSubview(doneButton);
    // Leaving a field with Tab or a click elsewhere keeps what was typed, as Return does.
    platform::NotificationCenter::defaultCenter().addObserver(
        this, platform::ControlTextDidEndEditingNotification, nullptr,
        [this](const platform::Notification& notification) { fieldDidEndEditing(notification.object); });
    m_tabs = std::make_shared<platform::SegmentedControl>(
        platform::Rect{16, size.height - TabBarHeight - 10, size.width - 32, TabBarHeight});
    m_tabs->setAction("selectSection:");
    m_tabs->setTarget(weakTarget());
    m_tabs->setHidden(true);
    m_sheet->contentView()->addSubview(m_tabs);
    return *m_sheet;
}

platform::View& QXPanelController::addSection(const std::string& identifier, const std::string& title) {
    const platform::Size size = m_sheet->contentView()->frame().size;
    auto view = std::make_shared<FormView>(
        platform::Rect{0, ButtonBarHeight, size.width, size.height - ButtonBarHeight - TabBarHeight - 14});
    // Tested before the push below, so the first section starts visible and later ones hidden, in
    // agreement with the selected segment 0. Segment order is the order of m_sections, which is
    // what the "selectSection:" handler relies on.
    view->setHidden(!m_sections.empty());
    m_sheet->contentView()->addSubview(view);
    m_sections.push_back({identifier, view});
    if (m_sections.size() == 1)
        m_selectedSection = identifier;
    m_tabs->setSegmentCount(int64_t(m_sections.size()));
    m_tabs->setLabelForSegment(platform::localizedString(title), int64_t(m_sections.size() - 1));
    m_tabs->setSelectedSegment(0);
    // One section needs no tab bar.
    m_tabs->setHidden(m_sections.size() < 2);
    return *view;
}

// Switches by visibility alone; the hidden sections keep their controls and bindings and are still
// refreshed. An identifier that matches no section leaves the current one showing.
void QXPanelController::selectSection(const std::string& identifier) {
    for (size_t i = 0; i < m_sections.size(); ++i)
        if (m_sections[i].identifier == identifier) {
            for (auto& section : m_sections)
                section.view->setHidden(section.identifier != identifier);
            m_selectedSection = identifier;
            m_tabs->setSelectedSegment(int64_t(i));
            return;
        }
}

platform::View* QXPanelController::sectionView(const std::string& identifier) const {
    for (const auto& section : m_sections)
        if (section.identifier == identifier)
            return section.view.get();
    return nullptr;
}

// Points into m_sections, so the result must not be kept across addSection(), which may move the
// elements.
QXPanelController::Section* QXPanelController::sectionFor(const platform::View& view) {
    for (auto& section : m_sections)
        if (section.view.get() == &view)
            return &section;
    return nullptr;
}

double QXPanelController::columnWidth() const {
    return m_sheet ? (m_sheet->contentView()->frame().width() - 24) / 2 : 0;
}

double QXPanelController::nextRowTop(platform::View& section, int column) const {
    for (const auto& known : m_sections)
        if (known.view.get() == &section)
            return known.top[column];
    return 0;
}

// Takes up a row even when it adds no label: the column's top moves down by the larger of 26 and
// the height plus 4, so a control 22 high uses 26 and one 24 high uses 28. An empty title then
// returns null, which is how check boxes and buttons get a row of their own.
std::shared_ptr<platform::TextField> QXPanelController::placeLabel(platform::View& section, int column,
                                                                   const std::string& title, double height) {
    Section* form = sectionFor(section);
    const double top = form ? form->top[column] : 0;
    if (form)
        form->top[column] += std::max(PanelRowHeight, height + 4);
    if (title.empty())
        return nullptr;
    auto label = platform::TextField::labelWithString(platform::localizedString(title));
    label->setFrame({columnLeft(column), top + 3, PanelLabelWidth - 6, 18});
    section.addSubview(label);
    return label;
}

void QXPanelController::addControlRow(platform::View& section, int column, const std::string& title,
                                      const std::shared_ptr<platform::View>& control, double height) {
    // Must be read before placeLabel(), which moves the column's top on to the next row; read
    // after it, the control would land one row below its label.
    const double top = nextRowTop(section, column);
    placeLabel(section, column, title, height);
    const double left = columnLeft(column) + (title.empty() ? 0 : PanelLabelWidth);
    control->setFrame({left, top, columnLeft(column) + columnWidth() - left - 12, height});
    section.addSubview(control);
}

// The tag is the binding's index, by which controlAction() finds it again, so entries must not be
// removed or reordered while the sheet lives. An Enabling entry takes an index but leaves the
// control's tag alone: after two bound controls (0 and 1) and one Enabling entry (2), the next
// control gets 3.
void QXPanelController::bind(const std::string& key, Kind kind, const std::shared_ptr<platform::Control>& control) {
    if (kind != Kind::Enabling) {
        control->setTag(int64_t(m_bindings.size()));
        control->setAction("panelKeyControl:");
        control->setTarget(weakTarget());
    }
    m_bindings.push_back({key, kind, control});
}

std::shared_ptr<platform::TextField> QXPanelController::addTextRow(platform::View& section, int column,
                                                                   const std::string& title, const std::string& key) {
    auto field = platform::TextField::textFieldWithString({});
    addControlRow(section, column, title, field);
    bind(key, Kind::Text, field);
    return field;
}

std::shared_ptr<platform::Button> QXPanelController::addCheckRow(platform::View& section, int column,
                                                                 const std::string& title, const std::string& key) {
    auto box = platform::Button::checkboxWithTitle(platform::localizedString(title));
    addControlRow(section, column, {}, box);
    bind(key, Kind::Check, box);
    return box;
}

std::shared_ptr<platform::PopUpButton> QXPanelController::addPopUpRow(platform::View& section, int column,
                                                                      const std::string& title,
                                                                      const std::string& key, const MenuItems& items) {
    auto popUp = std::make_shared<platform::PopUpButton>();
    for (const auto& [itemTitle, tag] : items) {
        popUp->addItemWithTitle(platform::localizedString(itemTitle));
        // The item's tag is the value that the key reads and writes. It is separate from the tag
        // bind() puts on the pop-up itself, which is an index into m_bindings.
        popUp->lastItem()->setTag(tag);
    }
    addControlRow(section, column, title, popUp);
    bind(key, Kind::PopUp, popUp);
    return popUp;
}

std::shared_ptr<platform::ComboBox> QXPanelController::addComboRow(platform::View& section, int column,
                                                                   const std::string& title, const std::string& key,
                                                                   const std::vector<std::string>& items) {
    auto box = std::make_shared<platform::ComboBox>();
    for (const auto& item : items)
        box->addItemWithObjectValue(platform::PropertyValue(item));
    addControlRow(section, column, title, box);
    bind(key, Kind::Combo, box);
    return box;
}

// The row is not tied to a key: its function receives the field's date, or nullopt when the field
// holds no date. refreshKeyFields() passes it by, so its owner has to show the date with
// showDateInField(). The field is also listed in m_dateFields so that setupTimescale() can set its
// format.
std::shared_ptr<HSDateTimeField> QXPanelController::addDateRow(
    platform::View& section, int column, const std::string& title,
    std::function<void(const std::optional<HSDateTime>&)> action) {
    auto field = std::make_shared<HSDateTimeField>();
    field->setAlignment(platform::TextAlignment::Right);
    field->setPickerDelegate(this);
    addControlRow(section, column, title, field);
    HSDateTimeField* raw = field.get();
    field->setTag(int64_t(m_actions.size()));
    m_actions.push_back([raw, action = std::move(action)] { action(dateOfField(*raw)); });
    field->setAction("panelAction:");
    field->setTarget(weakTarget());
    m_dateFields.push_back(raw);
    return field;
}

std::shared_ptr<platform::TextField> QXPanelController::addFieldRow(
    platform::View& section, int column, const std::string& title, std::function<void(platform::TextField&)> action) {
    auto field = platform::TextField::textFieldWithString({});
    addControlRow(section, column, title, field);
    platform::TextField* raw = field.get();
    field->setTag(int64_t(m_actions.size()));
    m_actions.push_back([raw, action = std::move(action)] { action(*raw); });
    // Listed so that fieldDidEndEditing() runs the function when the field is left, not just on
    // Return.
    m_actionFields.push_back(raw);
    field->setAction("panelAction:");
    field->setTarget(weakTarget());
    return field;
}

// A negative column makes the table span both columns. It then starts below the fuller one and
// moves both tops past itself: with tops of 78 and 52 and a height of 120 it starts at 78, and
// both columns go on at 204. A table in one column leaves the other's top alone. The result is
// null when the view is not one of the sheet's sections.
std::shared_ptr<QXPanelTable> QXPanelController::addTable(platform::View& section, int column,
                                                          const std::vector<std::pair<std::string, std::string>>& columns,
                                                          double height) {
    Section* form = sectionFor(section);
    if (!form)
        return nullptr;
    const bool across = column < 0;
    const double top = across ? std::max(form->top[0], form->top[1]) : form->top[column];
    const double left = across ? columnLeft(0) : columnLeft(column);
    const double width = across ? 2 * columnWidth() - 12 : columnWidth() - 12;
    auto table = std::make_shared<QXPanelTable>();
    table->addColumns(columns, width);
    section.addSubview(table->enclosedInScrollView({left, top, width, height}));
    for (int i = 0; i < 2; ++i)
        if (across || i == column)
            form->top[i] = top + height + 6;
    return table;
}

std::shared_ptr<platform::Button> QXPanelController::addButton(platform::View& section, int column,
                                                               const std::string& title, std::function<void()> action) {
    auto button = platform::Button::buttonWithTitle(platform::localizedString(title), "panelAction:");
    addControlRow(section, column, {}, button, 24);
    button->setTag(int64_t(m_actions.size()));
    m_actions.push_back(std::move(action));
    button->setTarget(weakTarget());
    return button;
}

// Ties a control's enabled state to a second key, apart from the one holding its value. The
// control must have gone through bind() already; one that is not in m_bindings is ignored.
void QXPanelController::setEnabledKey(const platform::Control& control, const std::string& key) {
    for (const auto& binding : m_bindings)
        if (binding.control.get() == &control) {
            // Appending may move the elements the loop is walking over, so the method has to
            // return straight after it.
            m_bindings.push_back({key, Kind::Enabling, binding.control});
            return;
        }
}

void QXPanelController::runSheet() {
    retainWhileOpen();
    platform::Window* parent = parentWindow();
    if (!parent || !m_sheet)
        return;
    // The date formats are set before the first refresh, so the sheet opens with dates written for
    // the document's time scale.
    setupTimescale();
    refreshKeyFields();
    // The closing block holds the controller weakly and relies on retainWhileOpen() to keep it
    // alive. The locked self then carries it through the steps below, where invalidate() still has
    // the sheet to work with and the controller's hold on itself is dropped last.
    std::weak_ptr<QXPanelController> weak = shared_from_this();
    parent->beginSheet(m_sheet, [weak](int64_t) {
        if (auto self = weak.lock()) {
            // A date being edited lets the picker go before the fields do.
            HSDateTimePicker::dismissAllPickers();
            self->invalidate();
            self->m_sheet.reset();
            self->releaseAfterClose();
        }
    });
}

void QXPanelController::controlAction(platform::UserInterfaceItem* sender) {
    if (!sender || sender->tag() < 0 || size_t(sender->tag()) >= m_bindings.size())
        return;
    // A copy, because the setter runs arbitrary code that may change m_bindings, and the key and
    // control are needed until it returns.
    const Binding binding = m_bindings[size_t(sender->tag())];
    switch (binding.kind) {
    case Kind::Text:
    case Kind::Combo:
        setValueForKey(QXPanelValue(binding.control->stringValue()), binding.key);
        break;
    case Kind::Check: {
        auto& box = static_cast<platform::Button&>(*binding.control);
        setValueForKey(QXPanelValue(box.state() == platform::ControlStateValue::On), binding.key);
        break;
    }
    case Kind::PopUp: {
        auto& popUp = static_cast<platform::PopUpButton&>(*binding.control);
        // Index -1 is how refreshKeyFields() shows a value without a matching item, so nothing is
        // written for it. The refresh after the switch then brings each control in line with what
        // the setter really stored.
        if (popUp.indexOfSelectedItem() >= 0)
            setValueForKey(QXPanelValue(popUp.selectedTag()), binding.key);
        break;
    }
    case Kind::Enabling:
        break;
    }
    refreshKeyFields();
}

// The sender arrives as an untyped address, so the known controls are cast to TextField before
// they are compared: with several base classes, the address of another base of the same object
// could differ. Keyed fields go through controlAction(); the fields of addFieldRow() run their own
// function.
void QXPanelController::fieldDidEndEditing(const void* field) {
    for (const auto& binding : m_bindings)
        if ((binding.kind == Kind::Text || binding.kind == Kind::Combo) &&
            static_cast<const void*>(static_cast<platform::TextField*>(binding.control.get())) == field) {
            controlAction(binding.control.get());
            return;
        }
    for (platform::TextField* known : m_actionFields)
        if (static_cast<const void*>(known) == field && known->tag() >= 0 && size_t(known->tag()) < m_actions.size()) {
            m_actions[size_t(known->tag())]();
            return;
        }
}

// Enabling entries are skipped, since the key of such an entry tells whether the control is
// enabled and not what it shows.
platform::Control* QXPanelController::controlForKey(const std::string& key) const {
    for (const auto& binding : m_bindings)
        if (binding.key == key && binding.kind != Kind::Enabling)
            return binding.control.get();
    return nullptr;
}

platform::TextField* QXPanelController::fieldForKey(const std::string& key) const {
    for (const auto& binding : m_bindings)
        if (binding.key == key && (binding.kind == Kind::Text || binding.kind == Kind::Combo))
            return static_cast<platform::TextField*>(binding.control.get());
    return nullptr;
}

// The getters run while m_bindings is being walked, so they must not add rows or make a new sheet.
// A control with an Enabling entry is visited twice, once for its value and once for its enabled
// state.
void QXPanelController::refreshKeyFields() {
    for (const auto& [key, kind, control] : m_bindings) {
        const QXPanelValue value = valueForKey(key);
        switch (kind) {
        case Kind::Text:
        case Kind::Combo: {
            auto& field = static_cast<platform::TextField&>(*control);
            // The field being typed in keeps its text.
            if (field.currentEditor())
                break;
            if (value.isMarker()) {
                field.setStringValue({});
                field.setPlaceholderString(value.marker() == QXPanelValue::Marker::MultipleValues
                                               ? platform::localizedString("Multiple Values")
                                               : std::string());
            } else {
                field.setPlaceholderString({});
                field.setStringValue(value.stringValue());
            }
            break;
        }
        case Kind::Check: {
            auto& box = static_cast<platform::Button&>(*control);
            const bool mixed = value.marker() == QXPanelValue::Marker::MultipleValues;
            // The mixed state is allowed just while the selected items disagree, and before it is
            // set. Once they agree, the box goes back to two states.
            box.cell().setAllowsMixedState(mixed);
            box.setState(mixed                ? platform::ControlStateValue::Mixed
                         : value.boolValue() ? platform::ControlStateValue::On
                                             : platform::ControlStateValue::Off);
            break;
        }
        case Kind::PopUp: {
            auto& popUp = static_cast<platform::PopUpButton&>(*control);
            // A marker or nil has no item to select, and selectItemWithTag() reports a tag that no
            // item has. Both end with nothing selected rather than with a stale choice.
            if (value.isMarker() || value.isNil() || !popUp.selectItemWithTag(value.integerValue()))
                popUp.selectItemAtIndex(-1);
            break;
        }
        case Kind::Enabling:
            control->setEnabled(value.boolValue());
            break;
        }
    }
}

// ---- Date fields

void QXPanelController::setupTimescale() {
    auto* document = documentNode();
    const int32_t format = HSDateTimeFormatter::formatTypeForScale(document ? document->timeScaleType() : 0);
    for (auto* field : m_dateFields)
        field->dateCell().dateFormatter()->setFormatType(format);
}

void QXPanelController::dateTimePickerWillBeginEditingForCell(HSDateTimePicker& picker, HSDateTimeCell& cell) {
    setupTimescale();
    // Just the end date's picker offers the end time option; the cell's address tells which field
    // is being edited. m_endDateField may be null, and then no picker offers it.
    picker.setShowsEndTimeOption(m_endDateField && &cell == &m_endDateField->dateCell());
}

// Records the option for the edit just finished. Closing the picker of another date field sets it
// back to false, so it has to be read before the next date is edited.
void QXPanelController::dateTimePickerDidEndEditingForCell(HSDateTimePicker& picker, HSDateTimeCell& cell) {
    m_pickerEndTime = m_endDateField && &cell == &m_endDateField->dateCell() && picker.showsEndTimeOption();
}

std::optional<HSDateTime> QXPanelController::dateOfField(HSDateTimeField& field) {
    if (auto* date = std::get_if<HSDateTime>(&field.dateCell().objectValue()))
        return *date;
    return std::nullopt;
}

void QXPanelController::showDateInField(HSDateTimeField& field, const std::optional<HSDateTime>& date,
                                        const std::string& placeholder, bool editable, bool enabled) {
    // The field being typed in keeps its text.
    if (field.currentEditor())
        return;
    field.setEditable(editable);
    field.setEnabled(enabled);
    field.setPlaceholderString(placeholder);
    field.setDateValue(date ? HSFormatterValue(*date) : HSFormatterValue());
}

void QXPanelController::done() {
    // The field being typed in commits first, as leaving it with Return would.
    if (m_sheet)
        if (auto* field = dynamic_cast<platform::TextField*>(m_sheet->firstResponder()); field && field->currentEditor()) {
            m_sheet->makeFirstResponder(nullptr);
            field->sendAction();
        }
    platform::Window* parent = parentWindow();
    // With the sheet attached, endSheet() leads to the closing block in runSheet(), which does the
    // cleaning up, so this path must return without repeating it. Otherwise no such block will run
    // and the two calls below do that work.
    if (parent && m_sheet && parent->attachedSheet() == m_sheet.get()) {
        parent->endSheet(*m_sheet, 1);
        return;
    }
    invalidate();
    releaseAfterClose();
}

void QXPanelController::releaseAfterClose() {
    // The last owner may be this very call's caller: let go on the next turn of the run loop.
    if (auto self = std::move(m_selfRetain))
        platform::RunLoop::main().performAfterDelay(nullptr, [self] {}, 0);
}

// Adding a key again replaces its getter and setter. The getter is required, as valueForKey()
// calls it without a test, while an empty setter makes the key read-only.
void QXPanelController::addKey(const std::string& key, Getter getter, Setter setter) {
    m_keys[key] = {std::move(getter), std::move(setter)};
}

bool QXPanelController::isReadOnlyKey(const std::string& key) const {
    auto found = m_keys.find(key);
    return found != m_keys.end() && !found->second.setter;
}

QXPanelValue QXPanelController::valueForKey(const std::string& key) const {
    auto found = m_keys.find(key);
    return found == m_keys.end() ? QXPanelValue() : found->second.getter();
}

void QXPanelController::setValueForKey(const QXPanelValue& value, const std::string& key) {
    auto found = m_keys.find(key);
    // Checked ahead of m_loading, so a write to an unknown or read-only key is logged even while
    // loading.
    if (found == m_keys.end() || !found->second.setter) {
        platform::logf("QXPanelController: no writable key \"%s\"", key.c_str());
        return;
    }
    // While m_loading is set, writes are dropped, so filling controls can't feed their values back
    // into the model.
    if (m_loading)
        return;
    found->second.setter(value);
}
