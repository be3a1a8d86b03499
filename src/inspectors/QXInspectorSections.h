#pragma once

#include "inspectors/QXInspectorController.h"
#include "inspectors/QXObjectController.h"
#include "model/QXObservedNodes.h"
#include "platform/graphics/GeometryTypes.h"

#include <algorithm>
#include <initializer_list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace platform {
class Control;
class Font;
class PopUpButton;
class TextField;
class View;
} // namespace platform

class QXInspectedWindow;
class QXNode;
class QXStyleNode;

// The named sections of an inspector built in code: each a flipped view of labelled rows whose controls are bound
// to the inspector's keys through its object controller. It also keeps the model nodes the inspector observes.
class QXInspectorSections {
public:
    using Kind = QXObjectController::Kind;
    static constexpr double Width = 272, RowHeight = 24;
    // The height of a row whose label and control show text in the font (measured as laid out), never less than
    // RowHeight.
    static double rowHeight(const platform::Font& font);
    // One row of a section at y: its label's and its control's frames and its height. The label column widens and
    // the row grows with the interface font, so that no label is cut.
    struct Row {
        platform::Rect label, control, check;
        double height = RowHeight;
    };
    static Row rowAt(double y, const platform::TextField* label);

    QXInspectorSections(QXInspectorController& owner, QXObjectController& binder) : m_owner(owner), m_binder(binder) {}
    ~QXInspectorSections();

    // A new empty section under the name (replacing one of the same name).
    std::shared_ptr<platform::View> make(const std::string& name);
    // A row of the section: the label and a control of the kind bound to the key (no binding for an empty key).
    std::shared_ptr<platform::Control> bind(platform::View& section, const std::string& label, const std::string& key,
                                            Kind kind);
    // A row with a push button sending the action to the inspector.
    std::shared_ptr<platform::Control> button(platform::View& section, const std::string& title,
                                              const std::string& action);
    // Items of a pop-up button: localized titles with their tags.
    static void addItems(platform::Control& popUp, std::initializer_list<std::pair<const char*, int64_t>> items);
    // A bar view: one colour well per key, side by side.
    std::shared_ptr<platform::View> colorBar(const std::string& name, const std::vector<std::string>& keys);
    // A new empty bar view under the name: bind() puts its labels and controls side by side in one row, each as
    // wide as its text asks.
    std::shared_ptr<platform::View> makeBar(const std::string& name);
    // The height of the format bar and its views: 27 at the usual interface font, grown with a larger one.
    static double barHeight();

    std::shared_ptr<platform::View> section(const std::string& name) const;
    // The name of a section; empty for another view.
    std::string nameOf(const platform::View* view) const;
    std::shared_ptr<platform::Control> controlForKey(const std::string& key) const;
    // Keeps a control that controlForKey finds under the key, without binding it.
    void keepControl(const std::string& key, std::shared_ptr<platform::Control> control) {
        m_controls[key] = std::move(control);
    }

    // The extensions of the picture files the application takes (the "IMAGE" list of "RefFileTypes.plist").
    static std::vector<std::string> imageFileTypes();

    // Observation of model nodes, each once, until stopObserving.
    void observe(QXNode* node);
    void stopObserving();
    bool isObserving(const QXNode* node) const;
    // Appends each node's style in the window's layout style sheet and in the document's style sheet (a missing
    // sheet or style is skipped), and observes the nodes and those styles.
    void observeNodesAndStyles(QXInspectedWindow& window, const std::vector<QXNode*>& nodes,
                               std::vector<std::shared_ptr<QXStyleNode>>& layoutStyles,
                               std::vector<std::shared_ptr<QXStyleNode>>& documentStyles);
    // The inspected nodes observed with their styles (as observeNodesAndStyles) and shown by the controls.
    template <typename Node>
    void show(QXInspectedWindow& window, const std::vector<std::shared_ptr<Node>>& nodes,
              std::vector<std::shared_ptr<QXStyleNode>>& layoutStyles,
              std::vector<std::shared_ptr<QXStyleNode>>& documentStyles) {
        observeNodesAndStyles(window, rawNodes(nodes), layoutStyles, documentStyles);
        m_binder.setContent(&m_owner);
    }
    // Nothing observed or shown; the lists of inspected nodes and styles emptied.
    template <typename... Lists> void clear(Lists&... lists) {
        stopObserving();
        (lists.clear(), ...);
        m_binder.setContent(nullptr);
    }
    // The controls read the inspector's values again.
    void reloadControls();
    // The inspector's end: no notification or pending update reaches it, nothing is observed or shown, and it
    // leaves its window.
    void invalidate();
    // Whether the node is one of the list's (an inspector lets its selection go when one of its nodes is detached).
    template <typename Node> static bool contains(const std::vector<std::shared_ptr<Node>>& nodes, const QXNode* node) {
        return std::any_of(nodes.begin(), nodes.end(), [node](const auto& each) { return each.get() == node; });
    }
    template <typename Node> static std::vector<QXNode*> rawNodes(const std::vector<std::shared_ptr<Node>>& nodes) {
        std::vector<QXNode*> raw;
        for (const auto& node : nodes)
            raw.push_back(node.get());
        return raw;
    }

private:
    // Puts a bar view's new label and control after its others, centred in the bar's height.
    static void placeInBar(platform::View& bar, platform::TextField* label, platform::Control& control, Kind kind);

    QXInspectorController& m_owner;
    QXObjectController& m_binder;
    std::map<std::string, std::shared_ptr<platform::View>> m_sections;
    std::map<std::string, std::shared_ptr<platform::Control>> m_controls;
    std::set<const platform::View*> m_bars;
    QXObservedNodes m_observed;
};

// A key read over a list of objects with the mixed-value read and written to all of them with the uniform write.
template <typename Element, typename Object, typename T>
void QXAddListKey(QXInspectorController& inspector, const std::string& key,
                  const std::vector<std::shared_ptr<Element>>* objects, QXGetter<Object, T> getter,
                  QXSetter<Object, T> setter) {
    inspector.addKey(
        key, [&inspector, objects, getter] { return inspector.mixedAttributeForObjects(objects, getter); },
        [&inspector, objects, setter](const QXInspectorValue& value) {
            inspector.setAttributeForObjects(*objects, setter, value);
        });
}

// The same read, except that differing values answer the last object's value.
template <typename Element, typename Object, typename T>
QXInspectorValue QXLastValueWhenMixed(const QXInspectorController& inspector,
                                      const std::vector<std::shared_ptr<Element>>& objects,
                                      const QXGetter<Object, T>& getter) {
    QXInspectorValue value = inspector.mixedAttributeForObjects(&objects, getter);
    if (value.marker() != QXInspectorValue::Marker::MultipleValues)
        return value;
    std::vector<std::shared_ptr<Element>> last{objects.back()};
    return inspector.mixedAttributeForObjects(&last, getter);
}

// The view's sub-views removed (for a container rebuilt from its sections).
void QXRemoveSubviews(platform::View& view);
