#pragma once

#include "canvas/QXSelection.h"
#include "inspectors/QXInspectedWindow.h"
#include "inspectors/QXInspectorAccessors.h"
#include "inspectors/QXInspectorValue.h"
#include "platform/foundation/Exception.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Binding.h"
#include "platform/ui/WindowController.h"
#include "utilities/HSObserver.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace platform {
class UndoManager;
class View;
class Window;
} // namespace platform

inline constexpr const char QXActiveControllerChangedNotification[] = "QXActiveControllerChangedNotification";
inline constexpr const char QXSelectionChangedNotificationName[] = "QXSelectionChanged";
inline constexpr const char QXInspectorViewUpdateNotification[] = "QXInspectorViewUpdateNotification";

// The base of every inspector: it follows one document window controller and its selection (with hooks before
// and after each change), coalesces refreshes into one updateControls per pass of the run loop, reads one
// property over many model objects as a common value or a marker and writes one value to all of them, and
// serves its controls through a map of keys to getters and setters. The class side follows the active
// document window.
//
// Inspectors are held by std::shared_ptr (they observe model nodes and receive their controls' actions).
class QXInspectorController : public platform::WindowController, public platform::KeyValueCoding, public HSObserver {
public:
    QXInspectorController();
    ~QXInspectorController() override;

    // ---- Controller and selection ----
    // A plain inspector follows nothing until told; this one follows the controller's selection.
    void initWithController(QXInspectedWindow* controller);
    void setTracksActiveController(bool tracks);
    virtual void setController(QXInspectedWindow* controller);
    QXInspectedWindow* controller() const { return m_controller; }
    virtual void controllerWillChange() {}
    virtual void controllerDidChange() {}
    void setTracksControllerSelection(bool tracks);
    bool tracksControllerSelection() const { return m_tracksSelection; }
    void setSelection(const QXSelection::Ptr& selection);
    const QXSelection::Ptr& selection() const { return m_selection; }
    virtual void selectionWillChange() {}
    virtual void selectionDidChange() {}
    virtual void reloadSelection();

    // ---- Refreshing ----
    void postUpdateControls();
    bool isUpdatePosted() const { return m_updatePosted; }
    virtual void updateControls() {}
    // Sent by the owner before it lets the inspector go.
    virtual void invalidate() {}
    void notifyMeOnInspectorViewUpdates();
    void notifyInspectorViewUpdate();
    virtual void inspectorViewUpdateNotification(QXInspectorController* /*inspector*/) { updateControls(); }

    // ---- What the inspector shows ----
    virtual bool isApplicable() { return false; }
    virtual std::string inspectorTitle() { return {}; }
    virtual std::shared_ptr<platform::View> inspectorView() { return nullptr; }
    virtual std::shared_ptr<platform::View> popoverView() { return inspectorView(); }
    // Parallel lists; empty when the inspector has no title.
    virtual std::vector<std::string> inspectorTitles();
    virtual std::vector<std::shared_ptr<platform::View>> inspectorViews();
    virtual bool isApplicableForBar() { return false; }
    std::shared_ptr<platform::View> barView();
    virtual std::vector<std::shared_ptr<platform::View>> barViews() { return {}; }

    // ---- Keys ----
    using KeyGetter = std::function<QXInspectorValue()>;
    using KeySetter = std::function<void(const QXInspectorValue&)>;
    // A key the controls read and write; a read-only key has no setter.
    void addKey(const std::string& key, KeyGetter getter, KeySetter setter = nullptr);
    bool hasKey(const std::string& key) const { return m_keys.count(key) != 0; }
    bool isReadOnlyKey(const std::string& key) const;
    std::vector<std::string> keys() const;
    // Nil for a key the inspector does not know (as a binding to an absent key reads).
    virtual QXInspectorValue valueForKey(const std::string& key);
    // A write to an unknown or read-only key is logged and ignored.
    virtual void setValueForKey(const QXInspectorValue& value, const std::string& key);
    // Bindings: the same keys as property values (colours as their text form, markers as null).
    platform::PropertyValue valueForKeyPath(const std::string& keyPath) const override;
    void setValueForKeyPath(const platform::PropertyValue& value, const std::string& keyPath) override;

    // ---- Reading and writing many objects ----
    bool isLoading() const { return m_loading; }
    void setLoading(bool loading) { m_loading = loading; }
    template <typename Element, typename Object, typename T>
    QXInspectorValue mixedAttributeForObjects(const std::vector<std::shared_ptr<Element>>* objects,
                                              const QXGetter<Object, T>& getter) const;
    template <typename Element, typename Object, typename T>
    void setAttributeForObjects(const std::vector<std::shared_ptr<Element>>& objects, const QXSetter<Object, T>& setter,
                                const QXInspectorValue& value) const;

    // Stacks the container's sub-views from the top (the first at the top of an unflipped container) and sizes
    // the container to them.
    static void arrangeSubviewsInContainerView(platform::View& container);
    platform::UndoManager* undoManager() const;
    // The names of the hatch patterns, for the hatch-pattern menus.
    static const std::vector<std::string>& hatchPatternList();

    // ---- Class side: the active document window ----
    static void setCurrentWindow(platform::Window* window);
    static platform::Window* currentWindow();
    static QXInspectedWindow* activeController();
    // The document window controller of a window, or null.
    static QXInspectedWindow* inspectedWindowOf(platform::Window* window);

protected:
    bool m_invalidatedController = false;
    // An aliasing pointer to this inspector as a model observer.
    std::shared_ptr<HSObserver> observerSelf();

private:
    static void initializeClass();
    void observeSelectionOf(QXInspectedWindow* controller);
    void stopObservingSelectionOf(QXInspectedWindow* controller);
    template <typename T> static QXInspectorValue wrapped(const T& value);
    template <typename T> static T unwrapped(const QXInspectorValue& value);

    struct Key {
        KeyGetter getter;
        KeySetter setter;
    };
    QXInspectedWindow* m_controller = nullptr;
    QXSelection::Ptr m_selection;
    bool m_tracksSelection = false;
    bool m_updatePosted = false;
    bool m_loading = false;
    bool m_tracksActive = false;
    std::map<std::string, Key> m_keys;
};

template <typename T> QXInspectorValue QXInspectorController::wrapped(const T& value) {
    using V = std::remove_cvref_t<T>;
    if constexpr (std::is_same_v<V, bool>)
        return value;
    else if constexpr (std::is_same_v<V, char> || std::is_same_v<V, signed char>)
        return value != 0;
    else if constexpr (std::is_integral_v<V>)
        return int64_t(value);
    else if constexpr (std::is_same_v<V, float>)
        return value;
    else if constexpr (QXIsOptional<V>::value)
        return value ? wrapped(*value) : QXInspectorValue();
    else
        return QXInspectorValue(value);
}

template <typename T> T QXInspectorController::unwrapped(const QXInspectorValue& value) {
    using V = std::remove_cvref_t<T>;
    if constexpr (std::is_same_v<V, bool> || std::is_same_v<V, char> || std::is_same_v<V, signed char>)
        return V(value.boolValue());
    else if constexpr (std::is_integral_v<V>)
        return V(value.integerValue());
    else if constexpr (std::is_same_v<V, float>)
        return value.floatValue();
    else if constexpr (std::is_same_v<V, double>)
        return value.doubleValue();
    else if constexpr (std::is_same_v<V, std::string>)
        return value.isNil() ? std::string() : value.stringValue();
    else if constexpr (std::is_same_v<V, platform::Color>)
        return value.colorValue().value_or(platform::Color());
    else if constexpr (std::is_same_v<V, platform::PropertyValue>)
        return value.propertyValue();
    else if constexpr (QXIsOptional<V>::value) {
        if (value.isNil() || value.isMarker())
            return std::nullopt;
        return unwrapped<typename V::value_type>(value);
    } else
        return V{};
}

template <typename Element, typename Object, typename T>
QXInspectorValue QXInspectorController::mixedAttributeForObjects(const std::vector<std::shared_ptr<Element>>* objects,
                                                                 const QXGetter<Object, T>& getter) const {
    if (!objects)
        return {};
    if (!getter.call)
        platform::assertionFailure(platform::format("Invalid parameter not satisfying: %s", "sel"));
    if (objects->empty())
        return QXInspectorValue::noSelection();
    auto objectAt = [&](size_t index) -> Object* {
        return dynamic_cast<Object*>(static_cast<Element*>((*objects)[index].get()));
    };
    if (!objectAt(0)) {
        platform::logf("objects does not respond to %s", getter.name.c_str());
        return QXInspectorValue::notApplicable();
    }
    const char* type = QXTypeEncoding<T>();
    if (std::strlen(type) != 1 || !std::strchr("@IiQqfcB", type[0])) {
        platform::logf("invalid method return type %s for %s", type, getter.name.c_str());
        return QXInspectorValue::notApplicable();
    }
    if constexpr (std::is_same_v<std::remove_cvref_t<T>, double> || std::is_void_v<T>) {
        return QXInspectorValue::notApplicable();
    } else {
        std::optional<T> previous;
        for (size_t index = 0; index < objects->size(); ++index) {
            Object* object = objectAt(index);
            if (!object) {
                platform::logf("objects does not respond to %s", getter.name.c_str());
                return QXInspectorValue::notApplicable();
            }
            T value = getter.call(*object);
            if (previous && !(*previous == value))
                return QXInspectorValue::multipleValues();
            previous = std::move(value);
        }
        return wrapped(*previous);
    }
}

template <typename Element, typename Object, typename T>
void QXInspectorController::setAttributeForObjects(const std::vector<std::shared_ptr<Element>>& objects,
                                                   const QXSetter<Object, T>& setter,
                                                   const QXInspectorValue& value) const {
    if (m_loading)
        return;
    if (!setter.call)
        platform::assertionFailure(platform::format("Invalid parameter not satisfying: %s", "sel != nil"));
    if (objects.empty())
        return;
    if (!dynamic_cast<Object*>(static_cast<Element*>(objects.front().get()))) {
        platform::logf("objects does not respond to %s", setter.name.c_str());
        return;
    }
    const char* type = QXTypeEncoding<T>();
    if (std::strlen(type) != 1 || !std::strchr("@IiQqfcBd", type[0])) {
        platform::logf("invalid method argument type %s for %s", type, setter.name.c_str());
        return;
    }
    const auto argument = unwrapped<std::remove_cvref_t<T>>(value);
    for (const auto& element : objects)
        if (auto* object = dynamic_cast<Object*>(static_cast<Element*>(element.get())))
            setter.call(*object, argument);
}
