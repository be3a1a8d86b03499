#pragma once

#include "canvas/QXSelection.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace platform {
class View;
}

class QXWindowController;

// What the format bar takes of an inspector: its compact bar views, when it applies to the selection.
class QXBarInspector {
public:
    virtual ~QXBarInspector() = default;
    virtual bool isApplicableForBar() const = 0;
    virtual std::vector<std::shared_ptr<platform::View>> barViews() = 0;
    virtual void setController(QXWindowController*) {}
    virtual void setSelection(const QXSelection::Ptr&) {}
    virtual void reloadSelection() {}
    virtual void invalidate() {}
};

// Fills the format bar with the bar views of five inspectors, side by side from the left in a fixed order, and
// keeps them following the window controller and its selection. Inspectors are made by class name from makers
// the inspector subsystem registers; a name without a maker is skipped.
class QXFormatBarManager {
public:
    using Maker = std::function<std::shared_ptr<QXBarInspector>()>;
    static void registerInspectorClass(const std::string& name, Maker maker);
    static const std::vector<std::string>& inspectorClassNames();

    QXFormatBarManager();
    ~QXFormatBarManager();

    const std::shared_ptr<platform::View>& targetView() const { return m_targetView; }
    void setTargetView(std::shared_ptr<platform::View> view);
    const std::vector<std::shared_ptr<QXBarInspector>>& subcontrollers();
    QXWindowController* controller() const { return m_controller; }
    void setController(QXWindowController* controller);
    void selectionDidChange();
    void reloadSelection();
    // An inspector announced that its views changed.
    void inspectorViewUpdateNotification() { reloadViews(); }
    void reloadViews();

private:
    std::shared_ptr<platform::View> m_targetView;
    std::vector<std::shared_ptr<QXBarInspector>> m_subcontrollers;
    bool m_made = false;
    QXWindowController* m_controller = nullptr;
};
