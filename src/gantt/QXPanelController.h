#pragma once

#include "canvas/QXSelection.h"
#include "platform/foundation/Geometry.h"
#include "gantt/QXPanelValue.h"
#include "platform/ui/Responder.h"
#include "utilities/HSDateTimePicker.h"
#include "utilities/HSObserver.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class QXCalendarNode;
class QXDocumentNode;
class QXWindowControlling;
class HSDateTimeField;
class QXPanelTable;
namespace platform {
class Button;
class ComboBox;
class Control;
class PopUpButton;
class SegmentedControl;
class TextField;
class UserInterfaceItem;
class View;
class Window;
} // namespace platform

// The base of the project panels (task and project information sheets): it follows one document window (its
// document and selection, refreshing on every selection change), serves the panel's controls through a map of
// keys to getters and setters, reads one property over many model objects as a common value or a marker, and
// keeps itself alive while its sheet is open.
class QXPanelController : public platform::Responder,
                          public HSObserver,
                          public HSDateTimePickerDelegate,
                          public std::enable_shared_from_this<QXPanelController> {
public:
    QXPanelController();
    ~QXPanelController() override;

    // The window the panel edits; null detaches. Not owned: the window outlives its sheet.
    void setController(QXWindowControlling* controller, platform::Window* window = nullptr);
    QXWindowControlling* controller() const { return m_controller; }
    platform::Window* parentWindow() const { return m_parentWindow; }
    QXDocumentNode* documentNode() const;
    const QXSelection::Ptr& selection() const { return m_selection; }
    // Rereads the window's selection, with the hooks around the change.
    void reloadSelection();
    virtual void controllerWillChange() {}
    virtual void controllerDidChange() {}
    virtual void selectionWillChange() {}
    virtual void selectionDidChange() {}
    virtual void updateControls() {}
    // Detaches from window, selection and model; the sheet's end calls it.
    virtual void invalidate();

    // Keys.
    using Getter = std::function<QXPanelValue()>;
    using Setter = std::function<void(const QXPanelValue&)>;
    void addKey(const std::string& key, Getter getter, Setter setter = nullptr);
    bool hasKey(const std::string& key) const { return m_keys.count(key) != 0; }
    bool isReadOnlyKey(const std::string& key) const;
    // Nil for an unknown key.
    QXPanelValue valueForKey(const std::string& key) const;
    // Unknown and read-only keys are logged and ignored, as is every write while loading.
    void setValueForKey(const QXPanelValue& value, const std::string& key);
    bool isLoading() const { return m_loading; }
    void setLoading(bool loading) { m_loading = loading; }

    // A property read over objects: no selection for none, the common value, or several values.
    template <typename T, typename Read>
    static QXPanelValue mixedValue(const std::vector<std::shared_ptr<T>>& objects, Read read) {
        if (objects.empty())
            return QXPanelValue::noSelection();
        QXPanelValue first = QXPanelValue(read(*objects.front()));
        for (size_t i = 1; i < objects.size(); ++i)
            if (!(QXPanelValue(read(*objects[i])) == first))
                return QXPanelValue::multipleValues();
        return first;
    }

    // The day of the date at its end of work in the calendar (midnight for a day without work): what a date
    // picked with the picker's end-time option means.
    static std::optional<HSDateTime> endOfWorkOfDay(const QXCalendarNode& calendar, const HSDateTime& date);

    // The sheet: a window with a Done button on the parent window, its sections shown one at a time under a
    // tab bar, each a form of labelled rows in two columns. Controls added with a key show the key's value (a
    // marker as the mixed or empty state) and write what the user enters. The controller keeps itself alive from
    // `runSheet` until the sheet ends, then invalidates itself; without a parent window nothing is shown.
    platform::Window& makeSheet(const std::string& title, platform::Size size);
    // The width of a sheet whose labelled pop-up rows show each of the (not localized) titles whole, at least `least`.
    static double sheetWidthHolding(const std::vector<const char*>& titles, double least);
    platform::View& addSection(const std::string& identifier, const std::string& title);
    // Shows the section; an unknown identifier leaves the current one.
    void selectSection(const std::string& identifier);
    const std::string& selectedSection() const { return m_selectedSection; }
    platform::View* sectionView(const std::string& identifier) const;
    using MenuItems = std::vector<std::pair<std::string, int64_t>>;
    std::shared_ptr<platform::TextField> addTextRow(platform::View& section, int column, const std::string& title,
                                                    const std::string& key);
    std::shared_ptr<platform::Button> addCheckRow(platform::View& section, int column, const std::string& title,
                                                  const std::string& key);
    // Items by title and tag; the key's value is the chosen tag.
    std::shared_ptr<platform::PopUpButton> addPopUpRow(platform::View& section, int column, const std::string& title,
                                                       const std::string& key, const MenuItems& items);
    std::shared_ptr<platform::ComboBox> addComboRow(platform::View& section, int column, const std::string& title,
                                                    const std::string& key, const std::vector<std::string>& items);
    // A control of the form that acts through its own function.
    std::shared_ptr<HSDateTimeField> addDateRow(platform::View& section, int column, const std::string& title,
                                                std::function<void(const std::optional<HSDateTime>&)> action);
    std::shared_ptr<platform::TextField> addFieldRow(platform::View& section, int column, const std::string& title,
                                                     std::function<void(platform::TextField&)> action);
    std::shared_ptr<platform::Button> addButton(platform::View& section, int column, const std::string& title,
                                                std::function<void()> action);
    // A table (columns by identifier and title) across the section (column -1) or in one column, under the rows
    // placed so far.
    std::shared_ptr<QXPanelTable> addTable(platform::View& section, int column,
                                           const std::vector<std::pair<std::string, std::string>>& columns,
                                           double height);
    // Places a control of its own under a label; the height is the control's.
    void addControlRow(platform::View& section, int column, const std::string& title,
                       const std::shared_ptr<platform::View>& control, double height = 22);
    // The next row's top in a column of a section (flipped: from the section's top).
    double nextRowTop(platform::View& section, int column) const;
    double columnWidth() const;
    double columnLeft(int column) const { return 12 + double(column) * columnWidth(); }
    // Makes a control enabled exactly when the key reads true.
    void setEnabledKey(const platform::Control& control, const std::string& key);
    void runSheet();
    platform::Control* controlForKey(const std::string& key) const;
    // The text field of a key in the sheet; null when the sheet has none.
    platform::TextField* fieldForKey(const std::string& key) const;
    // Every bound control reads its key again.
    virtual void refreshKeyFields();
    platform::Window* sheet() const { return m_sheet.get(); }
    // Ends the sheet (or, without one, the controller's showing).
    void done();
    bool isSheetOpen() const { return bool(m_selfRetain); }
    void retainWhileOpen() { m_selfRetain = shared_from_this(); }
    void releaseAfterClose();

    // Date fields: the end-date field asks the picker for its end-time option, and remembers whether the last
    // edit used it.
    void dateTimePickerWillBeginEditingForCell(HSDateTimePicker& picker, HSDateTimeCell& cell) override;
    void dateTimePickerDidEndEditingForCell(HSDateTimePicker& picker, HSDateTimeCell& cell) override;
    void setEndDateField(HSDateTimeField* field) { m_endDateField = field; }
    // Whether the last edit of the end-date field used the picker's end-time option; cleared when read.
    bool takeEndTimeOption() { return std::exchange(m_pickerEndTime, false); }
    // The date formats of the date fields follow the document's time scale.
    void setupTimescale();
    static std::optional<HSDateTime> dateOfField(HSDateTimeField& field);
    static void showDateInField(HSDateTimeField& field, const std::optional<HSDateTime>& date,
                                const std::string& placeholder, bool editable, bool enabled);

private:
    struct Key {
        Getter getter;
        Setter setter;
    };
    enum class Kind { Text, Check, PopUp, Combo, Enabling };
    struct Binding {
        std::string key;
        Kind kind;
        std::shared_ptr<platform::Control> control;
    };
    struct Section {
        std::string identifier;
        std::shared_ptr<platform::View> view;
        double top[2] = {8, 8};
    };
    platform::Responder* asTarget();
    std::weak_ptr<platform::Responder> weakTarget();
    void bind(const std::string& key, Kind kind, const std::shared_ptr<platform::Control>& control);
    std::shared_ptr<platform::TextField> placeLabel(platform::View& section, int column, const std::string& title,
                                                    double height);
    Section* sectionFor(const platform::View& view);
    void controlAction(platform::UserInterfaceItem* sender);
    void fieldDidEndEditing(const void* field);
    QXWindowControlling* m_controller = nullptr;
    platform::Window* m_parentWindow = nullptr;
    QXSelection::Ptr m_selection;
    std::map<std::string, Key> m_keys;
    bool m_loading = false;
    std::shared_ptr<QXPanelController> m_selfRetain;
    std::shared_ptr<platform::Window> m_sheet;
    std::shared_ptr<platform::SegmentedControl> m_tabs;
    std::vector<Section> m_sections;
    std::string m_selectedSection;
    std::vector<Binding> m_bindings;
    std::vector<std::function<void()>> m_actions;
    HSDateTimeField* m_endDateField = nullptr;
    std::vector<HSDateTimeField*> m_dateFields;
    // Plain fields that act through their own function (not the date fields, whose edit their action commits).
    std::vector<platform::TextField*> m_actionFields;
    bool m_pickerEndTime = false;
};
