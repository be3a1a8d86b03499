/*
 * Builds, arranges, shows and saves the panels that hold the inspectors' views. One view is made
 * per subcontroller, then panels hands the views out to windows by the names stored in user
 * defaults, first writing a one-panel layout if no positive count is stored. close writes the
 * layout back under the same keys, so both sides must agree on prefixes, separator and numbering.
 * A view without a panel gets a new one when it is asked for.
 */
#include "inspectors/QXInspectorManager.h"

#include "inspectors/QXInspectorPanel.h"
#include "inspectors/QXInspectorPanelView.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/Window.h"

#include <sstream>

namespace {

// Panel 0 stores its views under "QXInspectorPanel[0].views", with its frame and visibility beside
// them.
std::string panelPrefix(size_t index) {
    return platform::format("QXInspectorPanel[%zu].", index);
}

// Keyed by view name, not by panel number, so the collapsed state follows a view that moves to
// another panel.
std::string collapsedKey(const std::string& name) {
    return "QXInspectorPanelView[" + name + "].collapsed";
}

// Empty parts are dropped: "A;;B" gives A and B, and an empty string gives no parts.
std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::stringstream stream(text);
    std::string part;
    while (std::getline(stream, part, separator))
        if (!part.empty())
            parts.push_back(part);
    return parts;
}

} // namespace

// Stacks panels downwards from the top right corner and starts a new column to the left when one
// would fall below zero. With maxX 1000, maxY 800 and three panels of 200 by 300, the origins are
// (796, 496), (796, 188) and (592, 496).
std::vector<platform::Point> QXInspectorManager::cascadeOrigins(const std::vector<platform::Size>& sizes,
                                                                platform::Rect visible) {
    std::vector<platform::Point> origins;
    float px = float(visible.maxX() - 4), py = float(visible.maxY() - 4);
    for (size_t i = 0; i < sizes.size(); ++i) {
        const double w = sizes[i].width, h = sizes[i].height;
        // The first panel is exempt: there is no earlier width to step past, so a panel taller
        // than the screen stays in the first column.
        if (i > 0 && py - h < 0) {
            py = float(visible.maxY() - 4);
            px -= float(sizes[i - 1].width + 4);
        }
        origins.push_back({px - w, py - h});
        py -= float(h + 8);
    }
    return origins;
}

const std::vector<std::shared_ptr<QXInspectorPanelView>>& QXInspectorManager::panelViews() {
    // With no subcontrollers yet the empty list is returned but not remembered as final, so a
    // later call tries again.
    if (!m_panelViews.empty() || subcontrollers().empty())
        return m_panelViews;
    auto& defaults = platform::UserDefaults::standardUserDefaults();
    for (size_t i = 0; i < m_controllers.size(); ++i) {
        auto view = std::make_shared<QXInspectorPanelView>();
        view->setController(m_controllers[i]);
        // m_controllers and m_controllerNames run in parallel, one name for each controller.
        view->setClassName(m_controllerNames[i]);
        // Without a stored value the view keeps its own initial state, which a plain boolForKey
        // could not tell from a stored false.
        if (!defaults.objectForKey(collapsedKey(view->name())).isNull())
            view->setCollapsed(defaults.boolForKey(collapsedKey(view->name())));
        m_panelViews.push_back(view);
    }
    return m_panelViews;
}

std::shared_ptr<QXInspectorPanelView>
QXInspectorManager::panelViewForInspector(const QXInspectorController* inspector) {
    for (const auto& view : panelViews())
        if (view->controller().get() == inspector)
            return view;
    return nullptr;
}

QXInspectorPanel* QXInspectorManager::panelOfView(const QXInspectorPanelView* view) const {
    // Null both for a view that is in no window and for one in a window of another kind.
    return view ? dynamic_cast<QXInspectorPanel*>(view->window()) : nullptr;
}

const std::vector<std::shared_ptr<QXInspectorPanel>>& QXInspectorManager::panels() {
    if (m_panelsMade)
        return m_panels;
    // Set before building, so a nested call gets the list so far instead of starting a second
    // build.
    m_panelsMade = true;
    subcontrollers();
    auto& defaults = platform::UserDefaults::standardUserDefaults();
    const int64_t count = defaults.integerForKey("QXInspectorPanelCount");
    // setDefaultsInspectorPanels stores a count of 1, clears m_panelsMade and calls back here;
    // that inner call builds the panel. The recursion ends because the count is then positive.
    if (count <= 0) {
        setDefaultsInspectorPanels();
        for (const auto& view : panelViews())
            view->updateInspectorView();
        return m_panels;
    }
    panelViews();
    // Runs parallel to m_panels: null marks a panel whose saved frame was restored.
    std::vector<std::shared_ptr<QXInspectorPanel>> unplaced;
    for (size_t i = 0; i < size_t(count); ++i) {
        const std::string prefix = panelPrefix(i);
        auto panel = std::make_shared<QXInspectorPanel>();
        m_panels.push_back(panel);
        if (auto visible = defaults.objectForKey(prefix + "visible"); !visible.isNull())
            panel->setInspectorVisible(visible.boolValue());
        for (const auto& name : split(defaults.stringForKey(prefix + "views"), ';'))
            for (const auto& view : m_panelViews)
                if (view->name() == name && !view->window())
                    panel->contentView()->addSubview(view);
        if (!panel->setFrameUsingName(prefix + "frame")) {
            // These views are updated before the panel joins the cascade, which reads its frame
            // size.
            for (const auto& view : panel->contentView()->subviews())
                if (auto* panelView = dynamic_cast<QXInspectorPanelView*>(view.get()))
                    panelView->updateInspectorView();
            unplaced.push_back(panel);
        } else {
            unplaced.push_back(nullptr);
        }
    }
    // Every panel takes part so that the indexes match, but only those without a saved frame are
    // moved. A restored panel therefore still uses up a place in the cascade.
    std::vector<platform::Size> sizes;
    for (const auto& panel : m_panels)
        sizes.push_back(panel->frame().size);
    auto origins = cascadeOrigins(sizes, platform::Screen::mainScreen().visibleFrame());
    for (size_t i = 0; i < m_panels.size(); ++i)
        if (unplaced[i])
            m_panels[i]->setFrameOrigin(origins[i]);
    for (const auto& view : m_panelViews)
        view->updateInspectorView();
    return m_panels;
}

void QXInspectorManager::setDefaultsInspectorPanels() {
    for (const auto& panel : m_panels)
        panel->close();
    m_panels.clear();
    // The stored layout is overwritten at once, not at close: one panel with all the inspector
    // class names, joined by semicolons.
    auto& defaults = platform::UserDefaults::standardUserDefaults();
    defaults.setIntegerForKey(1, "QXInspectorPanelCount");
    std::string names;
    for (const auto& name : inspectorClassNames())
        names += (names.empty() ? "" : ";") + name;
    defaults.setObjectForKey(names, panelPrefix(0) + "views");
    // With no saved frame, the rebuilt panel is placed by the cascade.
    defaults.removeObjectForKey(panelPrefix(0) + "frame");
    for (const auto& view : panelViews())
        view->setCollapsed(view->name() != "QXAttributesInspector");
    // Must be cleared before the call, or panels would return the list just emptied.
    m_panelsMade = false;
    panels();
}

std::shared_ptr<QXInspectorPanel>
QXInspectorManager::makeWindowForPanelView(const std::shared_ptr<QXInspectorPanelView>& view) {
    // The stored panels have to exist first; otherwise a later build would append them after this
    // one.
    panels();
    auto panel = std::make_shared<QXInspectorPanel>();
    m_panels.push_back(panel);
    // Taken out of its old parent first, since a view belongs to one superview at a time. The new
    // panel is returned without being shown.
    view->removeFromSuperview();
    panel->contentView()->addSubview(view);
    return panel;
}

void QXInspectorManager::closeWindow(QXInspectorPanel* panel) {
    for (auto it = m_panels.begin(); it != m_panels.end(); ++it)
        if (it->get() == panel) {
            // This copy keeps the panel alive once the list lets go of it. The panel has already
            // left the list when close runs, so a nested closeWindow for it finds nothing.
            auto keep = *it;
            m_panels.erase(it);
            keep->close();
            return;
        }
}

bool QXInspectorManager::areInspectorsVisible() const {
    // Reads the member rather than calling panels, so asking does not build any windows; hide does
    // the same.
    for (const auto& panel : m_panels)
        if (panel->isVisible())
            return true;
    return false;
}

void QXInspectorManager::show() {
    for (const auto& panel : panels())
        panel->show();
}

void QXInspectorManager::hide() {
    for (const auto& panel : m_panels)
        panel->hide();
}

void QXInspectorManager::toggleInspectorPanels() {
    // The list can be empty even after building, once each panel has been closed.
    if (panels().empty())
        setDefaultsInspectorPanels();
    if (areInspectorsVisible()) {
        for (const auto& panel : m_panels) {
            // Records which panels were on screen before hiding them. If two of three were
            // visible, only those two stay marked for the next toggle.
            panel->setInspectorVisible(panel->isVisible());
            panel->hide();
        }
        return;
    }
    bool any = false;
    for (const auto& panel : m_panels)
        any = any || panel->inspectorVisible();
    // With no panel marked, all are marked, so that the toggle has something to bring back.
    if (!any)
        for (const auto& panel : m_panels)
            panel->setInspectorVisible(true);
    show();
}

void QXInspectorManager::bringToFrontPaneForName(const std::string& name) {
    subcontrollers();
    // With a target view set, no panel is opened here, and close skips saving the panel layout as
    // well.
    if (m_targetView)
        return;
    auto inspector = inspectorForName(name);
    auto view = inspector ? panelViewForInspector(inspector.get()) : nullptr;
    if (!view)
        return;
    auto* panel = panelOfView(view.get());
    // A view without a panel gets a new window, a hidden panel is marked and shown, and in a
    // visible panel the view is only expanded.
    if (!panel) {
        view->setCollapsed(false);
        makeWindowForPanelView(view)->show();
        return;
    }
    if (!panel->isVisible()) {
        view->setCollapsed(false);
        panel->setInspectorVisible(true);
        panel->show();
    }
    view->setCollapsed(false);
}

void QXInspectorManager::toggleInspector(platform::MenuItem* item) {
    if (!item)
        return;
    std::shared_ptr<QXInspectorPanelView> view;
    // Tag 1 selects index 0. Zero, negative and too large tags do nothing. The panelViews call
    // also fills m_panelViews before it is indexed.
    if (item->tag() > 0 && size_t(item->tag()) <= panelViews().size())
        view = m_panelViews[size_t(item->tag() - 1)];
    if (!view)
        return;
    auto* panel = panelOfView(view.get());
    if (!panel) {
        view->setCollapsed(false);
        makeWindowForPanelView(view)->show();
    } else if (panel->isVisible()) {
        // Only a view in a visible panel is toggled; in the other cases it is expanded, so that
        // choosing it reveals its contents.
        view->setCollapsed(!view->isCollapsed());
    } else {
        view->setCollapsed(false);
        panel->setInspectorVisible(true);
        panel->show();
    }
}

void QXInspectorManager::resetInspectors() {
    setDefaultsInspectorPanels();
    show();
}

void QXInspectorManager::menuNeedsUpdate(platform::Menu& menu) {
    // The first call counts the menu's own items, before any inspector item has been inserted.
    if (!m_menuCounted) {
        m_menuCounted = true;
        m_fixedMenuItemsCount = uint64_t(menu.numberOfItems());
    }
    // Generated items sit above the fixed ones, so removing from the top leaves the fixed ones.
    // With 3 fixed items, 5 inspector items and a separator, six are removed.
    while (uint64_t(menu.numberOfItems()) > m_fixedMenuItemsCount)
        menu.removeItemAtIndex(0);
    int64_t position = 0;
    for (const auto& view : panelViews()) {
        std::string title = view->controller() ? view->controller()->inspectorTitle() : std::string();
        if (title.empty())
            continue;
        auto item = std::make_shared<platform::MenuItem>(title, "toggleInspector:");
        item->setTag(position + 1);
        // shared_from_this requires the manager to be held by a shared_ptr.
        item->setTarget(std::static_pointer_cast<platform::Responder>(shared_from_this()));
        menu.insertItemAtIndex(item, position++);
    }
    if (position > 0)
        menu.insertItemAtIndex(platform::MenuItem::separatorItem(), position);
}

bool QXInspectorManager::validateMenuItem(platform::MenuItem& item) {
    if (item.action() != "toggleInspector:")
        return true;
    // Tag 0 is the item for the panels as a whole; its title follows whether any panel is visible.
    if (item.tag() == 0) {
        item.setTitle(platform::localizedString(areInspectorsVisible() ? "Hide inspector" : "Show inspector"));
        return true;
    }
    if (item.tag() < 0 || size_t(item.tag()) > panelViews().size())
        return false;
    const auto& view = m_panelViews[size_t(item.tag() - 1)];
    const bool applicable = view->controller() && view->controller()->isApplicable();
    auto* panel = panelOfView(view.get());
    // The check mark needs all of these: an applicable inspector, a visible panel and an expanded
    // view.
    item.setState(applicable && panel && panel->isVisible() && !view->isCollapsed() ? platform::ControlStateValue::On
                                                                                    : platform::ControlStateValue::Off);
    return applicable;
}

void QXInspectorManager::close() {
    if (!m_targetView) {
        auto& defaults = platform::UserDefaults::standardUserDefaults();
        defaults.setIntegerForKey(int64_t(m_panels.size()), "QXInspectorPanelCount");
        // Numbers run from 0 without gaps, so after one panel closes the later ones move down.
        // Entries left beyond the count are not read back, as panels stops at the count.
        for (size_t i = 0; i < m_panels.size(); ++i) {
            const std::string prefix = panelPrefix(i);
            m_panels[i]->saveFrameUsingName(prefix + "frame");
            std::string names;
            // Names are saved in subview order, and panels adds the views back in that order.
            for (const auto& view : m_panels[i]->contentView()->subviews())
                if (auto* panelView = dynamic_cast<QXInspectorPanelView*>(view.get()))
                    names += (names.empty() ? "" : ";") + panelView->name();
            defaults.setObjectForKey(names, prefix + "views");
            defaults.setIntegerForKey(m_panels[i]->inspectorVisible() ? 1 : 0, prefix + "visible");
        }
        for (const auto& view : m_panelViews)
            defaults.setBoolForKey(view->isCollapsed(), collapsedKey(view->name()));
    }
    QXInspectorController::close();
}
