#pragma once

#include "canvas/QXSelection.h"

#include <memory>
#include <string>
#include <vector>

namespace platform {
class View;
}

class QXInspectorController;
class QXWindowController;

// Fills the format bar with the compact bar views of five inspectors (map, branch, picture, connection, comment),
// side by side from the left in that order, and keeps them following the window controller and its selection. The
// inspectors are made by class name through the inspector manager's makers; a name without a maker is skipped.
class QXFormatBarManager {
public:
    static const std::vector<std::string>& inspectorClassNames();

    QXFormatBarManager();
    ~QXFormatBarManager();

    const std::shared_ptr<platform::View>& targetView() const { return m_targetView; }
    void setTargetView(std::shared_ptr<platform::View> view);
    const std::vector<std::shared_ptr<QXInspectorController>>& subcontrollers();
    QXWindowController* controller() const { return m_controller; }
    void setController(QXWindowController* controller);
    void selectionDidChange();
    void reloadSelection();
    // An inspector announced that its views changed.
    void inspectorViewUpdateNotification() { reloadViews(); }
    void reloadViews();

private:
    void colorPanelWillClose();

    std::shared_ptr<platform::View> m_targetView;
    std::vector<std::shared_ptr<QXInspectorController>> m_subcontrollers;
    bool m_made = false;
    QXWindowController* m_controller = nullptr;
};
