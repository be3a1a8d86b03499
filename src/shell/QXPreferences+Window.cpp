/*
 * Builds the preferences window, keeps its controls in step with the user defaults and handles the
 * actions of its buttons and fields. A single shared object is created by showPreferences(), and
 * window() then has makeWindow() lay out four sections behind a segmented control. Control actions
 * pass through m_actions to takeValues(), action() and the setters, which write the defaults; the
 * change notification leads back to update(), which reads them into the controls. m_updating marks
 * that refresh, so values set by the code are not taken for user input.
 */
#include "shell/QXPreferences.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/OpenPanel.h"
#include "platform/ui/Panel.h"
#include "platform/ui/PopUpButton.h"
#include "platform/ui/SavePanel.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"
#include "shell/QXTemplateController.h"
#include "window/QXSuggestionController.h"

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <langinfo.h>
#include <locale.h>

using platform::PropertyValue;
using platform::Rect;

namespace {

platform::UserDefaults& windowDefaults() {
    return platform::UserDefaults::standardUserDefaults();
}

// Ties a folder's tag to its texts and key. defaultFolder is the folder name below Documents,
// label stands before the path in the window, and dataKey is handed out by objectForKeyTag().
struct FolderRow {
    int64_t tag;
    const char* defaultFolder;
    const char* panelTitle;
    const char* dataKey;
    const char* label;
};

// The tag joins a row to its button and path field. A new row also needs a case in
// folderPathForTag() and a branch in action(), whose last else stores the path of any remaining
// tag as the audio notes folder.
const std::vector<FolderRow>& folderTable() {
    static const std::vector<FolderRow> rows{
        {QXPreferences::TemplatesFolderTag, "Plexmora Templates", "Choose User's Template Folder",
         "QXUserTemplatesFolderData", "Templates:"},
        {QXPreferences::StylesFolderTag, "Plexmora Styles", "Choose User's Styles Folder",
         "QXUserCustomStylesFolderData", "Custom styles:"},
        {QXPreferences::AudioNotesFolderTag, "Plexmora AudioNotes", "Choose User's Audio Notes Folder",
         "QXUserAudioNoteFolderDataKey", "Audio notes:"},
    };
    return rows;
}

// The pointer leads into a static table and stays valid for the whole run. Null means that the tag
// belongs to no folder.
const FolderRow* folderRow(int64_t tag) {
    for (const auto& row : folderTable())
        if (row.tag == tag)
            return &row;
    return nullptr;
}

// The check boxes of the General section: key and title.
const std::vector<std::pair<const char*, const char*>>& checkBoxKeys() {
    // The first string is the key in the user defaults. makeWindow() creates one box per entry,
    // and update() and takeValues() go through those boxes, so a further setting of this kind
    // needs only an entry here.
    static const std::vector<std::pair<const char*, const char*>> keys{
        {"QXShowTemplateChooserOnStart", "Show the template chooser at start"},
        {"QXConvertTimelineScale", "Open templates as Task Managment"},
        {"QXCheckForUpdateOnStart", "Check for updates at start"},
    };
    return keys;
}

// The current locale's currency symbol ("$" when the locale names none).
std::string localeCurrencySymbol() {
    std::string symbol;
    // The empty name takes the monetary locale from the environment. newlocale() returns a
    // separate object, so the locale of the process is not changed; if it fails, the symbol stays
    // empty and "$" is returned.
    if (locale_t locale = newlocale(LC_MONETARY_MASK, "", nullptr)) {
        // The text belongs to the locale object and is therefore copied into symbol before
        // freelocale(). "-$" gives "$", while a lone "-" has no symbol after the position sign and
        // ends in the fallback.
        const char* text = nl_langinfo_l(CRNCYSTR, locale);
        // The first character tells where the symbol goes.
        if (text && text[0] && text[1])
            symbol = text + 1;
        freelocale(locale);
    }
    return symbol.empty() ? "$" : symbol;
}

std::shared_ptr<platform::TextField> label(const std::string& text, Rect frame) {
    auto field = platform::TextField::labelWithString(text);
    field->setFrame(frame);
    return field;
}

// A plain pointer beside the owning one in showPreferences(), so that sharedPreferences() can look
// for the object without creating it.
QXPreferences*& sharedPreferencesSlot() {
    static QXPreferences* shared = nullptr;
    return shared;
}

} // namespace

// Null until showPreferences() has run for the first time, so callers have to check the result.
QXPreferences* QXPreferences::sharedPreferences() {
    return sharedPreferencesSlot();
}

// The static shared_ptr keeps the object after the first call, so closing the window does not lose
// it. The object must be fully made before window() is called, because makeWindow() uses
// shared_from_this().
QXPreferences& QXPreferences::showPreferences() {
    static std::shared_ptr<QXPreferences> shared;
    if (!shared) {
        shared = std::make_shared<QXPreferences>();
        sharedPreferencesSlot() = shared.get();
    }
    auto window = shared->window();
    // Only a hidden window is centred; one already on screen stays where the user put it.
    if (!window->isVisible())
        window->center();
    shared->update();
    window->makeKeyAndOrderFront();
    return *shared;
}

// An empty identifier leaves the section that was shown last.
QXPreferences& QXPreferences::showPreferencesSection(const std::string& identifier) {
    auto& preferences = showPreferences();
    if (!identifier.empty())
        preferences.selectSection(identifier);
    return preferences;
}

// The handlers capture a plain this, so the destructor has to remove the observer before the
// object goes.
QXPreferences::QXPreferences() {
    auto& center = platform::NotificationCenter::defaultCenter();
    center.addObserver(this, platform::UserDefaultsDidChangeNotification, nullptr,
                       [this](const platform::Notification&) { update(); });
    // isWindowLoaded() is asked first, so that some other window becoming key does not lead to
    // window() being called before this one is loaded.
    center.addObserver(this, platform::WindowDidBecomeKeyNotification, nullptr,
                       [this](const platform::Notification& notification) {
                           if (isWindowLoaded() && notification.object == window().get())
                               update();
                       });
    center.addObserver(this, platform::ControlTextDidEndEditingNotification, nullptr,
                       [this](const platform::Notification& notification) {
                           // Leaving one of these fields stores its value even when its own action
                           // was not sent. The null check matters before the window is built: the
                           // field pointers are null then and would equal a notification without
                           // an object.
                           if (!m_updating && notification.object &&
                               (notification.object == m_hoursPerDay.get() ||
                                notification.object == m_hoursPerWeek.get() || notification.object == m_currency.get()))
                               takeValues();
                       });
    center.addObserver(this, QXSuggestionSourcesDidChangeNotification, nullptr,
                       [this](const platform::Notification&) { reloadSuggestionSources(); });
}

QXPreferences::~QXPreferences() {
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    // The slot is cleared only if it still points here, so destroying another instance leaves the
    // shared one reachable.
    if (sharedPreferencesSlot() == this)
        sharedPreferencesSlot() = nullptr;
}

// The order of steps counts: m_actions must exist before controls take it as their target, and
// m_sectionViews must be filled before the sections are reached by number.
std::shared_ptr<platform::Window> QXPreferences::makeWindow() {
    constexpr double Width = 580, Height = 360;
    auto panel = std::make_shared<platform::Panel>(Rect{0, 0, Width, Height},
                                                   platform::Window::Titled | platform::Window::Closable);
    panel->setTitle(platform::localizedString("Preferences"));
    panel->setFrameAutosaveName("Preferences");
    auto content = std::make_shared<platform::View>(Rect{0, 0, Width, Height});
    content->setFlipped(true);
    panel->setContentView(content);

    std::weak_ptr<WindowController> weak = shared_from_this();
    m_actions = std::make_shared<platform::Responder>();
    // Wraps the work so that it runs only while the preferences object lives. The weak pointer and
    // the work are captured by value, because the stored handler outlives this function.
    auto handle = [&](const std::string& name, std::function<void(QXPreferences&, platform::UserInterfaceItem*)> work) {
        m_actions->setActionHandler(name, [weak, work](platform::UserInterfaceItem* sender) {
            if (auto preferences = std::static_pointer_cast<QXPreferences>(weak.lock()))
                work(*preferences, sender);
        });
    };
    // Shared by the folder buttons and the default template button; the tag of the sender tells
    // them apart.
    handle("action:", [](QXPreferences& p, platform::UserInterfaceItem* sender) {
        if (sender)
            p.action(sender->tag());
    });
    handle("resetPreferences:", [](QXPreferences& p, platform::UserInterfaceItem*) { p.resetPreferences(); });
    handle("sectionAction:", [](QXPreferences& p, platform::UserInterfaceItem*) {
        const int64_t index = p.m_sections->selectedSegment();
        // The index may be negative when no segment is selected, so it is checked before it picks
        // the section's identifier.
        if (index >= 0 && size_t(index) < p.m_sectionViews.size())
            p.selectSection(p.m_sectionViews[size_t(index)].first);
    });
    handle("checkBoxAction:", [](QXPreferences& p, platform::UserInterfaceItem*) { p.takeValues(); });
    handle("showTemplateAction:", [](QXPreferences& p, platform::UserInterfaceItem*) {
        setShowTemplateIndex(p.m_newDocumentPopUp->indexOfSelectedItem());
    });
    handle("textAction:", [](QXPreferences& p, platform::UserInterfaceItem*) { p.takeValues(); });

    m_sections = std::make_shared<platform::SegmentedControl>(Rect{Width / 2 - 200, 12, 400, 24});
    // This order sets both the segment numbers and the positions in m_sectionViews. The code below
    // takes 0 to 3 as General, Folders, Project and Suggestions, so moving an entry means changing
    // those numbers too.
    const std::pair<const char*, const char*> sections[] = {
        {"general", "General"}, {"folders", "Folders"}, {"project", "Project"}, {"suggestions", "Suggestions"}};
    m_sections->setSegmentCount(int64_t(std::size(sections)));
    // Leaves 48 points above for the segmented control and 48 below for the Reset button, so a
    // section is 360 - 96 = 264 high.
    const Rect sectionFrame{0, 48, Width, Height - 96};
    for (int64_t i = 0; i < int64_t(std::size(sections)); ++i) {
        m_sections->setLabelForSegment(platform::localizedString(sections[i].second), i);
        auto view = std::make_shared<platform::View>(sectionFrame);
        view->setFlipped(true);
        // Only the first view starts visible, which agrees with segment 0 being selected below.
        view->setHidden(i != 0);
        content->addSubview(view);
        m_sectionViews.emplace_back(sections[i].first, view);
    }
    m_sections->setSelectedSegment(0);
    m_sections->setAction("sectionAction:");
    m_sections->setTarget(m_actions);
    content->addSubview(m_sections);

    // General: what New does, the start, the default template.
    auto& general = *m_sectionViews[0].second;
    general.addSubview(label(platform::localizedString("New document:"), {20, 14, 150, 22}));
    m_newDocumentPopUp = std::make_shared<platform::PopUpButton>(Rect{176, 12, 280, 26});
    // The order of the titles is the meaning of showTemplateIndex(): 0 shows the chooser, 1 opens
    // the default template.
    m_newDocumentPopUp->addItemsWithTitles({platform::localizedString("Shows the template chooser"),
                                            platform::localizedString("Opens the default template")});
    m_newDocumentPopUp->setAction("showTemplateAction:");
    m_newDocumentPopUp->setTarget(m_actions);
    general.addSubview(m_newDocumentPopUp);
    // The three boxes land at 54, 84 and 114 and leave y at 144, which puts the template label at
    // 156. The row below moves down by itself when a box is added.
    double y = 54;
    for (const auto& [key, title] : checkBoxKeys()) {
        auto box = platform::Button::checkboxWithTitle(platform::localizedString(title), "checkBoxAction:");
        box->setFrame({176, y, 360, 22});
        box->setTarget(m_actions);
        general.addSubview(box);
        m_checkBoxes.emplace_back(key, box);
        y += 30;
    }
    general.addSubview(label(platform::localizedString("Default template:"), {20, y + 12, 150, 22}));
    m_defaultTemplateField = label("", {176, y + 12, 250, 22});
    general.addSubview(m_defaultTemplateField);
    auto chooseTemplate = platform::Button::buttonWithTitle(platform::localizedString("Choose..."), "action:");
    chooseTemplate->setFrame({436, y + 8, 110, 28});
    chooseTemplate->setTag(DefaultTemplateTag);
    chooseTemplate->setTarget(m_actions);
    general.addSubview(chooseTemplate);

    // Folders: one row each, the path and its button.
    auto& folders = *m_sectionViews[1].second;
    y = 14;
    for (const auto& row : folderTable()) {
        folders.addSubview(label(platform::localizedString(row.label), {20, y + 2, 120, 22}));
        auto field = label("", {146, y + 2, 300, 22});
        folders.addSubview(field);
        // The field is kept with its tag, so that update() can ask for the matching path.
        m_folderFields.emplace_back(row.tag, field);
        auto button = platform::Button::buttonWithTitle(platform::localizedString("Change..."), "action:");
        button->setFrame({456, y - 2, 104, 28});
        button->setTag(row.tag);
        button->setTarget(m_actions);
        folders.addSubview(button);
        y += 40;
    }

    // Project: hours and currency.
    auto& project = *m_sectionViews[2].second;
    // Makes a label and an editable field on the same line and returns the field, which the
    // members keep for reading and refreshing.
    auto field = [&](double top, const std::string& title) {
        project.addSubview(label(platform::localizedString(title), {20, top + 2, 170, 22}));
        auto text = platform::TextField::textFieldWithString("");
        text->setFrame({196, top, 120, 24});
        text->setAction("textAction:");
        text->setTarget(m_actions);
        project.addSubview(text);
        return text;
    };
    m_hoursPerDay = field(14, "Hours per day:");
    m_hoursPerWeek = field(48, "Hours per week:");
    m_currency = field(82, "Currency symbol:");
    project.addSubview(label(platform::localizedString("Placement:"), {20, 120, 170, 22}));
    m_placements = std::make_shared<platform::PopUpButton>(Rect{196, 116, 160, 26});
    project.addSubview(m_placements);

    makeSuggestionsSection(*m_sectionViews[3].second);

    auto reset = platform::Button::buttonWithTitle(platform::localizedString("Reset"), "resetPreferences:");
    reset->setFrame({Width - 130, Height - 44, 110, 28});
    reset->setTarget(m_actions);
    content->addSubview(reset);
    return panel;
}

// window() is called for its effect: it has the views built if they are not there yet. The
// identifier must be one of the keys from makeWindow(), because each view that does not match is
// hidden.
void QXPreferences::selectSection(const std::string& identifier) {
    window();
    for (size_t i = 0; i < m_sectionViews.size(); ++i) {
        const bool shown = m_sectionViews[i].first == identifier;
        m_sectionViews[i].second->setHidden(!shown);
        if (shown) {
            m_section = identifier;
            m_sections->setSelectedSegment(int64_t(i));
        }
    }
}

// Copies the stored values into the controls. While m_updating is set, a nested call and
// takeValues() return at once, so notifications raised in between cannot loop. A return added
// before the last line would leave the flag set and stop all later refreshes.
void QXPreferences::update() {
    if (!isWindowLoaded() || m_updating)
        return;
    m_updating = true;
    m_newDocumentPopUp->selectItemAtIndex(showTemplateIndex());
    for (const auto& [key, box] : m_checkBoxes)
        box->setState(windowDefaults().boolForKey(key) ? platform::ControlStateValue::On
                                                       : platform::ControlStateValue::Off);
    for (const auto& [tag, text] : m_folderFields)
        text->setStringValue(folderPathForTag(tag));
    m_defaultTemplateField->setStringValue(defaultUserTemplateName());
    // "%g" drops needless zeros: 8.0 is shown as "8" and 7.5 as "7.5".
    auto number = [](float value) { return platform::format("%g", double(value)); };
    // update() runs whenever the defaults change, so a field with an open editor is left alone;
    // otherwise half-typed text would be overwritten.
    if (!m_hoursPerDay->currentEditor())
        m_hoursPerDay->setStringValue(number(hoursPerDay()));
    if (!m_hoursPerWeek->currentEditor())
        m_hoursPerWeek->setStringValue(number(hoursPerWeek()));
    if (!m_currency->currentEditor())
        m_currency->setStringValue(currencySymbol());
    // The entries contain the symbol and the number of digits, so they are built anew on each
    // refresh.
    m_placements->removeAllItems();
    m_placements->addItemsWithTitles(currencyPlacements());
    m_placements->selectItemAtIndex(0);
    reloadSuggestionSources();
    m_updating = false;
}

// Reads all boxes and fields whichever control sent the action. Only values that differ from the
// current ones are written, so a pass without changes stores nothing and sets off no further
// refresh.
void QXPreferences::takeValues() {
    if (!isWindowLoaded() || m_updating)
        return;
    for (const auto& [key, box] : m_checkBoxes) {
        const bool on = box->state() == platform::ControlStateValue::On;
        if (on != windowDefaults().boolForKey(key))
            windowDefaults().setBoolForKey(on, key);
    }
    // Keeps the current value unless the text starts with a number above 0 and up to 168. "7.5"
    // gives 7.5 and "8h" gives 8, since strtod() stops at the letter; "abc", "0", "-3" and "200"
    // all return the fallback.
    auto hours = [](const std::string& text, float fallback) {
        char* end = nullptr;
        const double value = std::strtod(text.c_str(), &end);
        return end != text.c_str() && value > 0 && value <= 168 ? float(value) : fallback;
    };
    setHoursPerDay(hours(m_hoursPerDay->stringValue(), hoursPerDay()));
    setHoursPerWeek(hours(m_hoursPerWeek->stringValue(), hoursPerWeek()));
    // An empty field is not stored, so the symbol in use stays as it is.
    if (!m_currency->stringValue().empty())
        setCurrencySymbol(m_currency->stringValue());
}

void QXPreferences::action(int64_t tag) {
    // The default template is chosen in a sheet, not a folder panel, so its tag is handled before
    // the folder table is searched. The template controller is made on first use and kept for
    // later calls.
    if (tag == DefaultTemplateTag) {
        if (!m_templateController)
            m_templateController = QXTemplateController::templateController();
        m_templateController->showDefaultTemplateSheetForWindow(*window());
        return;
    }
    const FolderRow* row = folderRow(tag);
    if (!row)
        return;
    std::string start = folderPathForTag(tag);
    if (start.empty()) {
        const char* home = std::getenv("HOME");
        start = (std::filesystem::path(home ? home : "") / "Documents" / row->defaultFolder).string();
    }
    auto panel = std::make_shared<platform::OpenPanel>();
    // The panel accepts one folder, existing or newly created in it, so the first URL is the whole
    // answer. Cancelling leaves the stored folder unchanged.
    panel->setCanChooseFiles(false);
    panel->setCanChooseDirectories(true);
    panel->setAllowsMultipleSelection(false);
    panel->setCanCreateDirectories(true);
    panel->setPrompt(platform::localizedString("Choose"));
    panel->setMessage(platform::localizedString(row->panelTitle));
    panel->setDirectoryURL(start);
    if (panel->runModal() == platform::ModalResponseOK && !panel->URLs().empty()) {
        const std::string& chosen = panel->URLs().front();
        if (tag == TemplatesFolderTag)
            setUserTemplatesFolder(chosen);
        else if (tag == StylesFolderTag)
            setUserStylesFolder(chosen);
        else
            setUserAudioNotesFolder(chosen);
        windowDefaults().synchronize();
    }
    update();
}

// Removes stored values instead of writing new ones, so the registered defaults show through
// again. The currency symbol is removed by name because its fallback is the locale and not a
// registered value. Other keys missing from initialUserDefaults() keep what the user set.
void QXPreferences::resetPreferences() {
    windowDefaults().removeObjectForKey("QXCurrencySymbol");
    for (const auto& [key, value] : initialUserDefaults())
        windowDefaults().removeObjectForKey(key);
    // The suggestion sources are held by their own controller, so it has to reload before update()
    // fills the table from it.
    QXSuggestionController::sharedInstance().reload();
    update();
}

// Null for an unknown key, and also before the window is built, since makeWindow() fills the list.
platform::Button* QXPreferences::checkBoxForKey(const std::string& key) const {
    for (const auto& [name, box] : m_checkBoxes)
        if (name == key)
            return box.get();
    return nullptr;
}

// Needs a built window: the list is empty before that and front() would have no element. An
// unknown tag gets the first field, the one for templates.
platform::TextField& QXPreferences::folderField(int64_t tag) const {
    for (const auto& [folderTag, field] : m_folderFields)
        if (folderTag == tag)
            return *field;
    return *m_folderFields.front().second;
}

// Compared with the value in effect, which may be only a fallback. Passing 8 with nothing stored
// writes nothing, so the setting is not fixed as the user's own choice.
void QXPreferences::setHoursPerDay(float hours) {
    if (hours != hoursPerDay())
        windowDefaults().setObjectForKey(PropertyValue(double(hours)), "QXProjectHoursPerDay");
}

void QXPreferences::setHoursPerWeek(float hours) {
    if (hours != hoursPerWeek())
        windowDefaults().setObjectForKey(PropertyValue(double(hours)), "QXProjectHoursPerWeek");
}

std::string QXPreferences::currencySymbol() {
    const std::string symbol = windowDefaults().stringForKey("QXCurrencySymbol");
    return symbol.empty() ? localeCurrencySymbol() : symbol;
}

// The comparison includes the locale's symbol. Entering that same symbol with nothing stored keeps
// the setting tied to the locale.
void QXPreferences::setCurrencySymbol(const std::string& symbol) {
    if (symbol != currencySymbol())
        windowDefaults().setObjectForKey(PropertyValue(symbol), "QXCurrencySymbol");
}

std::vector<std::string> QXPreferences::currencyPlacements() {
    // The clamp keeps a stray stored number from producing an invalid or endless format. With 2
    // digits and "$" the list reads "$1.00", "1.00$", "$ 1.00" and "1.00 $".
    const int64_t digits = std::clamp<int64_t>(windowDefaults().integerForKey("QXCurrencyDecimalDigits"), 0, 10);
    const std::string value = platform::format("%.*f", int(digits), 1.0);
    const std::string symbol = currencySymbol();
    return {symbol + value, value + symbol, symbol + " " + value, value + " " + symbol};
}

// The key is worded in the negative, so true means index 1, opening the default template, and an
// unset key means showing the chooser.
int64_t QXPreferences::showTemplateIndex() {
    return windowDefaults().boolForKey("QXDontShowTemplateChooser") ? 1 : 0;
}

void QXPreferences::setShowTemplateIndex(int64_t index) {
    windowDefaults().setBoolForKey(index > 0, "QXDontShowTemplateChooser");
}

std::string QXPreferences::defaultUserTemplateName() {
    return QXTemplateController::sharedController().defaultTemplateName();
}

// The key names must match exactly, including the space in "panel title". An unknown key or tag
// gives an empty string.
std::string QXPreferences::objectForKeyTag(const std::string& key, int64_t tag) {
    const FolderRow* row = folderRow(tag);
    if (!row)
        return {};
    if (key == "defFolder")
        return row->defaultFolder;
    if (key == "panel title")
        return row->panelTitle;
    if (key == "datakey")
        return row->dataKey;
    return {};
}

// The getters do more than read: with no path stored they create the default folder, so merely
// refreshing the window can make folders on disk.
std::string QXPreferences::folderPathForTag(int64_t tag) {
    switch (tag) {
    case TemplatesFolderTag:
        return userTemplatesFolder();
    case StylesFolderTag:
        return userStylesFolder();
    case AudioNotesFolderTag:
        return userAudioNotesFolder();
    default:
        return {};
    }
}
