#pragma once

#include "canvas/QXSelection.h"
#include "platform/foundation/Geometry.h"
#include "gantt/QXPanelValue.h"
#include "platform/ui/Responder.h"
#include "utilities/HSObserver.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class QXCalendarNode;
class QXDocumentNode;
class QXWindowControlling;
namespace platform {
class TextField;
class Window;
} // namespace platform

// The base of the project panels (task and project information sheets): it follows one document window (its
// document and selection, refreshing on every selection change), serves the panel's controls through a map of
// keys to getters and setters, reads one property over many model objects as a common value or a marker, and
// keeps itself alive while its sheet is open.
class QXPanelController : public platform::Responder,
                          public HSObserver,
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

    // The sheet: a window with a Done button on the parent window; the controller keeps itself alive from its
    // showing until the sheet ends, then invalidates itself. Without a parent window nothing is shown.
    // Each row is a labelled text field bound to a key: it shows the key's value (the marker's text as its
    // placeholder) and writes what is typed.
    struct KeyRow {
        std::string title;
        std::string key;
    };
    void beginSheet(const std::string& title, platform::Size size, const std::vector<KeyRow>& rows = {});
    // The text field of a key in the sheet; null when the sheet has none.
    platform::TextField* fieldForKey(const std::string& key) const;
    void refreshKeyFields();
    platform::Window* sheet() const { return m_sheet.get(); }
    // Ends the sheet (or, without one, the controller's showing).
    void done();
    bool isSheetOpen() const { return bool(m_selfRetain); }
    void retainWhileOpen() { m_selfRetain = shared_from_this(); }
    void releaseAfterClose();

private:
    struct Key {
        Getter getter;
        Setter setter;
    };
    QXWindowControlling* m_controller = nullptr;
    platform::Window* m_parentWindow = nullptr;
    QXSelection::Ptr m_selection;
    std::map<std::string, Key> m_keys;
    bool m_loading = false;
    std::shared_ptr<QXPanelController> m_selfRetain;
    std::shared_ptr<platform::Window> m_sheet;
    std::vector<std::pair<std::string, std::shared_ptr<platform::TextField>>> m_keyFields;
};
