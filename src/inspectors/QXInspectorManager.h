#pragma once

#include "inspectors/QXInspectorController.h"
#include "inspectors/QXWindowSlots.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class QXInspectorPanel;
class QXInspectorPanelView;
class QXInspectorSegmented;
class QXInspectorView;

namespace platform {
class Menu;
class MenuItem;
class ScrollView;
} // namespace platform

// Owns one inspector of every registered class, decides which of them have something to show for the active
// inspector type, and builds a document window's sidebar: a tab bar of the applicable inspectors' titles above a
// scroll view showing the chosen tab. Inspectors that share a tab title share one tab. The application-wide
// manager (sharedInspectorManager) arranges the same inspectors in floating panels instead.
class QXInspectorManager : public QXInspectorController, public QXInspectorManaging {
public:
    using Maker = std::function<std::shared_ptr<QXInspectorController>()>;
    // Inspector classes are made by name; a listed name without a maker is skipped.
    static void registerInspectorClass(const std::string& name, Maker maker);
    static const std::vector<std::string>& inspectorClassNames();
    // A new inspector of a registered class; null for a name without a maker.
    static std::shared_ptr<QXInspectorController> makeInspectorOfClass(const std::string& name);
    static std::string titleForInspectorType(int64_t type);
    static constexpr double TabBarHeight = 29;

    QXInspectorManager();
    ~QXInspectorManager() override;
    // The sidebar of one document window: it follows that window's selection.
    static std::shared_ptr<QXInspectorManager> sidebarForWindow(QXInspectedWindow& window);
    // The floating arrangement's manager, following the active window.
    static const std::shared_ptr<QXInspectorManager>& sharedInspectorManager();

    const std::vector<std::shared_ptr<QXInspectorController>>& subcontrollers();
    // The class name an inspector was made under.
    std::string classNameOf(const QXInspectorController* inspector) const;
    std::shared_ptr<QXInspectorController> inspectorForName(const std::string& name);
    template <typename T> std::shared_ptr<T> inspectorOfClass() {
        for (const auto& inspector : subcontrollers())
            if (auto found = std::dynamic_pointer_cast<T>(inspector))
                return found;
        return nullptr;
    }

    // ---- The window's slot ----
    std::shared_ptr<platform::View> targetView() override;
    void setTargetView(std::shared_ptr<QXInspectorView> view) { m_targetView = std::move(view); }
    int64_t activeInspectorType() const override { return m_selectedInspectorType; }
    void setActiveInspectorType(int64_t type) override { setActiveInspectorTypeTabSelection(type, {}); }
    void setActiveInspectorTypeTabSelection(int64_t type, const std::string& tab);
    bool isValidInspector(int64_t type) const override;
    void reloadSelection() override;
    // Null detaches; any other controller attaches the window the sidebar was made for.
    void setController(QXWindowController* controller) override;
    void setController(QXInspectedWindow* controller) override;
    void selectionDidChange() override;
    void inspectorViewUpdateNotification(QXInspectorController*) override { reloadViews(); }
    void tabAction(platform::UserInterfaceItem* sender);
    void reloadViews();
    // The tab last chosen while the type was active.
    std::string rememberedTabForType(int64_t type) const;
    QXInspectorSegmented* tabBar() const;
    platform::ScrollView* scrollView() const;

    // ---- Floating panels (QXInspectorManager+Panels.cpp) ----
    const std::vector<std::shared_ptr<QXInspectorPanelView>>& panelViews();
    const std::vector<std::shared_ptr<QXInspectorPanel>>& panels();
    void setDefaultsInspectorPanels();
    std::shared_ptr<QXInspectorPanel> makeWindowForPanelView(const std::shared_ptr<QXInspectorPanelView>& view);
    void closeWindow(QXInspectorPanel* panel);
    bool areInspectorsVisible() const;
    void show();
    void hide();
    void toggleInspectorPanels();
    void bringToFrontPaneForName(const std::string& name);
    void toggleInspector(platform::MenuItem* item);
    void resetInspectors();
    void menuNeedsUpdate(platform::Menu& menu);
    bool validateMenuItem(platform::MenuItem& item) override;
    // Saves the floating layout (without a target view).
    void close();
    // The panel view of an inspector, or null.
    std::shared_ptr<QXInspectorPanelView> panelViewForInspector(const QXInspectorController* inspector);
    QXInspectorPanel* panelOfView(const QXInspectorPanelView* view) const;
    // The cascade of panels without saved frames from the top right of the visible frame: each panel's origin.
    static std::vector<platform::Point> cascadeOrigins(const std::vector<platform::Size>& sizes,
                                                       platform::Rect visibleFrame);

private:
    QXInspectedWindow* m_window = nullptr;
    uint64_t m_fixedMenuItemsCount = 0;
    bool m_menuCounted = false;
    std::shared_ptr<QXInspectorView> m_targetView;
    std::vector<std::shared_ptr<QXInspectorController>> m_controllers;
    std::vector<std::string> m_controllerNames;
    bool m_made = false;
    std::vector<std::shared_ptr<QXInspectorPanelView>> m_panelViews;
    std::vector<std::shared_ptr<QXInspectorPanel>> m_panels;
    bool m_panelsMade = false;
    int64_t m_selectedInspectorType = 0;
    std::map<int64_t, std::string> m_selectedTabs;
    bool m_saveScrollPoint = false;
};
