#pragma once

#include <memory>
#include <map>
#include <string>
#include <vector>

namespace platform {
class Control;
class UserInterfaceItem;
} // namespace platform

class QXInspectorController;
class QXInspectorValue;

// Binds an inspector's controls to its keys, as an object controller whose content is the inspector: with a
// content every bound control shows its key's value (a marker as the mixed or empty state); with none the
// controls let go. A control's action writes its value back through the key.
class QXObjectController {
public:
    enum class Kind {
        Text,    // a text field's string
        Check,   // a check box's state as a boolean
        Tag,     // a pop-up button's selected tag
        Segment, // a segmented control's selected segment tag
        Color,   // a colour well's colour
        Number,  // a slider's (or stepper's) value
        Title,   // a label showing the value, read only
    };
    // Each bound control sends this action to its inspector, which hands it to controlDidChange.
    static constexpr const char* BindingAction = "takeBoundValue:";

    explicit QXObjectController(QXInspectorController& owner) : m_owner(owner) {}
    ~QXObjectController();
    QXObjectController(const QXObjectController&) = delete;
    QXObjectController& operator=(const QXObjectController&) = delete;

    // The control reads `key`; with `enabledKey` its enabled state follows that key's boolean.
    void bind(const std::shared_ptr<platform::Control>& control, std::string key, Kind kind,
              std::string enabledKey = {});
    QXInspectorController* content() const { return m_content; }
    // Null lets every control go; the inspector makes every control read again.
    void setContent(QXInspectorController* content);
    // Re-reads every bound control from the content.
    void refresh();
    // Re-reads the controls bound to the key, but not a text field the user is typing into.
    void refreshKey(const std::string& key);
    // The action of a bound control: its value goes to its key. False for a control not bound here.
    bool controlDidChange(platform::UserInterfaceItem* sender);
    // The key a control is bound to; empty when it is not bound.
    std::string keyForControl(const platform::Control* control) const;
    size_t count() const { return m_bindings.size(); }

private:
    struct Binding {
        std::weak_ptr<platform::Control> control;
        std::string key;
        Kind kind;
        std::string enabledKey;
    };
    void show(const Binding& binding, platform::Control& control, const QXInspectorValue* value);

    QXInspectorController& m_owner;
    QXInspectorController* m_content = nullptr;
    std::vector<Binding> m_bindings;
    // The text of each bound field being edited as its edit began: leaving one whose text differs hands it over as
    // Return does.
    std::map<const platform::Control*, std::string> m_textAtBegin;
};
