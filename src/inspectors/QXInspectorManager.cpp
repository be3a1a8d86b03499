/*
 * Builds a document window's sidebar from inspectors that are made by class name on first use and
 * kept until the manager is destroyed. A selection change is handed to the inspectors first, and
 * only then does reloadViews ask which of them apply and rebuild the tab bar and scroll view.
 * Choosing a type or tab just records it in m_selectedInspectorType and m_selectedTabs and asks
 * the window to lay out; the next reloadViews reads it back. The scroll position survives a
 * rebuild only while m_saveScrollPoint is set, and a change of type or tab clears it.
 */
#include "inspectors/QXInspectorManager.h"

#include "inspectors/QXAttributesInspector.h"
#include "inspectors/QXInspectorSegmented.h"
#include "inspectors/QXInspectorView.h"
#include "inspectors/QXMindMapInspector.h"
#include "inspectors/QXObjectListInspector.h"
#include "inspectors/QXSelectionInspectors.h"
#include "model/QXDocumentNode.h"
#include "platform/foundation/Bundle.h"
#include "platform/ui/ClipView.h"
#include "platform/ui/ControlDrawing.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Window.h"
#include "utilities/HSAdditions.h"

#include <map>

namespace {

std::map<std::string, QXInspectorManager::Maker>& makers() {
    static std::map<std::string, QXInspectorManager::Maker> registered = [] {
        std::map<std::string, QXInspectorManager::Maker> built;
        built["QXMindMapInspector"] = [] { return std::make_shared<QXMindMapInspector>(); };
        built["QXAttributesInspector"] = [] { return std::make_shared<QXAttributesInspector>(); };
        built["QXObjectListInspector"] = [] { return std::make_shared<QXObjectListInspector>(); };
        // Fills the local map directly: going through registerInspectorClass would re-enter
        // makers() while its static is still being initialized.
        QXRegisterSelectionInspectors(built);
        return built;
    }();
    return registered;
}

} // namespace

void QXInspectorManager::registerInspectorClass(const std::string& name, Maker maker) {
    makers()[name] = std::move(maker);
}

std::shared_ptr<QXInspectorController> QXInspectorManager::makeInspectorOfClass(const std::string& name) {
    auto found = makers().find(name);
    // An empty Maker counts as no maker, since calling an empty std::function throws.
    return found == makers().end() || !found->second ? nullptr : found->second();
}

const std::vector<std::string>& QXInspectorManager::inspectorClassNames() {
    // The order here is the order of subcontrollers(), and so the order in which reloadViews adds
    // tabs and merges views of equal title.
    static const std::vector<std::string> names{"QXBranchInspector",     "QXPictureInspector",    "QXCommentInspector",
                                                "QXConnectionInspector", "QXObjectListInspector", "QXMCMediaController",
                                                "QXIconsInspector",      "QXMindMapInspector",    "QXFilterInspector"};
    return names;
}

std::string QXInspectorManager::titleForInspectorType(int64_t type) {
    switch (type) {
    case 0:
        return platform::localizedString("Mind Map Inspector");
    case 1:
        return platform::localizedString("Pictures Inspector");
    case 2:
        return platform::localizedString("Format Inspector");
    case 3:
        return platform::localizedString("Document Inspector");
    case 100:
        return platform::localizedString("Debug Inspector");
    default:
        return "Not defined type";
    }
}

QXInspectorManager::QXInspectorManager() {
    notifyMeOnInspectorViewUpdates();
    // The name must match the action that reloadViews sets on the tab bar.
    setActionHandler("tabAction:", [this](platform::UserInterfaceItem* sender) { tabAction(sender); });
}

QXInspectorManager::~QXInspectorManager() {
    // inspectorForName hands out shared ownership, so an inspector can outlive the manager and has
    // to be invalidated explicitly.
    for (const auto& inspector : m_controllers)
        inspector->invalidate();
}

std::shared_ptr<QXInspectorManager> QXInspectorManager::sidebarForWindow(QXInspectedWindow& window) {
    auto manager = std::make_shared<QXInspectorManager>();
    manager->m_window = &window;
    manager->initWithController(&window);
    return manager;
}

const std::shared_ptr<QXInspectorManager>& QXInspectorManager::sharedInspectorManager() {
    static std::shared_ptr<QXInspectorManager> shared = [] {
        auto manager = std::make_shared<QXInspectorManager>();
        manager->setTracksActiveController(true);
        return manager;
    }();
    return shared;
}

const std::vector<std::shared_ptr<QXInspectorController>>& QXInspectorManager::subcontrollers() {
    if (m_made)
        return m_controllers;
    // Set before the inspectors are made, so a nested call returns the list as it stands instead
    // of making a second set.
    m_made = true;
    for (const auto& name : inspectorClassNames()) {
        if (auto inspector = makeInspectorOfClass(name)) {
            // m_controllers and m_controllerNames are parallel: index i in one belongs to index i
            // in the other, so they must grow together.
            m_controllers.push_back(std::move(inspector));
            m_controllerNames.push_back(name);
        }
    }
    return m_controllers;
}

// Does not create the inspectors; an unknown or null pointer gives an empty string.
std::string QXInspectorManager::classNameOf(const QXInspectorController* inspector) const {
    for (size_t i = 0; i < m_controllers.size(); ++i)
        if (m_controllers[i].get() == inspector)
            return m_controllerNames[i];
    return {};
}

std::shared_ptr<QXInspectorController> QXInspectorManager::inspectorForName(const std::string& name) {
    subcontrollers();
    for (size_t i = 0; i < m_controllers.size(); ++i)
        if (m_controllerNames[i] == name)
            return m_controllers[i];
    return nullptr;
}

// ---- The window's slot ----

std::shared_ptr<platform::View> QXInspectorManager::targetView() {
    if (!m_targetView)
        m_targetView = std::make_shared<QXInspectorView>(platform::Rect{0, 0, 272, 100});
    return m_targetView;
}

void QXInspectorManager::setController(QXWindowController* controller) {
    setController(controller ? m_window : nullptr);
}

void QXInspectorManager::setController(QXInspectedWindow* controller) {
    QXInspectorController::setController(controller);
    for (const auto& inspector : subcontrollers())
        inspector->setController(this->controller());
}

void QXInspectorManager::selectionDidChange() {
    for (const auto& inspector : subcontrollers()) {
        inspector->setController(controller());
        // The selection just taken from the controller (asking again would reach a window being closed).
        inspector->setSelection(controller() ? selection() : nullptr);
    }
    // Comes after the loop because the rebuild asks every inspector whether it is applicable, and
    // that must reflect the new selection.
    reloadViews();
}

void QXInspectorManager::reloadSelection() {
    for (const auto& inspector : subcontrollers())
        inspector->reloadSelection();
    reloadViews();
}

// Without a window the layout counts as 0, so types 0, 1 and 2 are valid. With layout 9 those
// three are refused while 3 is still accepted, as is any number not listed, such as 7.
bool QXInspectorManager::isValidInspector(int64_t type) const {
    auto* window = controller();
    const int layout = window ? window->documentLayout() : 0;
    switch (type) {
    case 0:
    case 2:
        return layout != 9;
    case 1:
        return layout != 9 && !(window && window->isStyleTemplate());
    case 100:
        return false;
    default:
        return true;
    }
}

// The type is stored before the tab is compared, so the tab is filed under the new type. Going
// from type 0 to type 1 with an empty tab leaves the tab remembered for 1 untouched but drops the
// scroll position. The window is laid out even when nothing changed.
void QXInspectorManager::setActiveInspectorTypeTabSelection(int64_t type, const std::string& tab) {
    if (type != m_selectedInspectorType) {
        m_selectedInspectorType = type;
        m_saveScrollPoint = false;
    }
    if (!tab.empty() && tab != rememberedTabForType(m_selectedInspectorType)) {
        m_selectedTabs[m_selectedInspectorType] = tab;
        m_saveScrollPoint = false;
    }
    if (controller())
        controller()->layoutDocumentViews();
}

std::string QXInspectorManager::rememberedTabForType(int64_t type) const {
    auto found = m_selectedTabs.find(type);
    return found == m_selectedTabs.end() ? std::string() : found->second;
}

void QXInspectorManager::tabAction(platform::UserInterfaceItem* sender) {
    auto* bar = dynamic_cast<platform::SegmentedControl*>(sender);
    if (!bar || bar->selectedSegment() < 0)
        return;
    // The tab is remembered by title, not index, because the set of tabs changes with the
    // applicable inspectors.
    setActiveInspectorTypeTabSelection(m_selectedInspectorType, bar->labelForSegment(bar->selectedSegment()));
}

// The result belongs to the target view and is replaced by the next rebuild, so don't keep it
// across reloadViews.
QXInspectorSegmented* QXInspectorManager::tabBar() const {
    if (m_targetView)
        for (const auto& view : m_targetView->subviews())
            if (auto* bar = dynamic_cast<QXInspectorSegmented*>(view.get()))
                return bar;
    return nullptr;
}

platform::ScrollView* QXInspectorManager::scrollView() const {
    if (m_targetView)
        for (const auto& view : m_targetView->subviews())
            if (auto* scroll = dynamic_cast<platform::ScrollView*>(view.get()))
                return scroll;
    return nullptr;
}

void QXInspectorManager::reloadViews() {
    // Must be read before the subviews are removed, since it comes from the old scroll view.
    platform::Point saved{0, 0};
    if (m_saveScrollPoint)
        if (auto* scroll = scrollView())
            saved = scroll->documentVisibleRect().origin;
    if (!m_targetView)
        return;
    const std::string remembered = rememberedTabForType(m_selectedInspectorType);
    removeAllSubviews(*m_targetView);

    std::vector<std::string> titles;
    std::vector<std::shared_ptr<platform::View>> views;
    for (const auto& inspector : subcontrollers()) {
        if (!inspector->isApplicable())
            continue;
        auto inspectorTitles = inspector->inspectorTitles();
        auto inspectorViews = inspector->inspectorViews();
        // A title without a view, or a view without a title, is ignored.
        for (size_t i = 0; i < inspectorTitles.size() && i < inspectorViews.size(); ++i) {
            auto listed = std::find(titles.begin(), titles.end(), inspectorTitles[i]);
            if (listed == titles.end()) {
                titles.push_back(inspectorTitles[i]);
                views.push_back(inspectorViews[i]);
                continue;
            }
            // A tab of the same title: this inspector's groups go below those already there.
            auto& into = views[size_t(listed - titles.begin())];
            // Iterates over a copy, because removeFromSuperview changes the list being walked; the
            // copy also keeps each group alive until it is added to its new parent.
            const auto moving = inspectorViews[i]->subviews();
            for (const auto& subview : moving) {
                subview->removeFromSuperview();
                into->addSubview(subview);
            }
        }
    }
    // With no applicable inspector the sidebar stays empty, as its old contents are already gone.
    if (views.empty() || titles.size() != views.size())
        return;

    const double width = m_targetView->frame().width(), height = m_targetView->frame().height();
    auto bar = std::make_shared<QXInspectorSegmented>(platform::Rect{0, 0, width, TabBarHeight});
    bar->setSegmentCount(int64_t(titles.size()));
    for (size_t i = 0; i < titles.size(); ++i) {
        bar->setLabelForSegment(titles[i], int64_t(i));
        // The tabs share the width equally: four tabs in a sidebar 272 wide get 68 each.
        bar->setWidthForSegment(width / double(titles.size()), int64_t(i));
    }
    bar->setAutoresizingMask(platform::View::WidthSizable);
    m_targetView->addSubview(bar);

    // Falls back to the first tab when the remembered title is not on offer. The memory itself is
    // not changed, so that tab is chosen again once a later selection offers it.
    size_t selected = 0;
    for (size_t i = 0; i < titles.size(); ++i)
        if (titles[i] == remembered) {
            selected = i;
            break;
        }
    auto view = views[selected];
    // Runs after the merge above, so that groups moved in from other inspectors are included.
    if (auto* inspectorView = dynamic_cast<QXInspectorView*>(view.get()))
        inspectorView->tile();
    // In a target view of 272 by 600 the bar takes the first 29 and the scroll view starts at 29
    // with height 571.
    auto scroll = std::make_shared<platform::ScrollView>(platform::Rect{0, TabBarHeight, width, height - TabBarHeight});
    // The media library fills the sidebar below the tabs, whole and from its top: its own lists scroll.
    if (m_selectedInspectorType == 1)
        view->setFrame({{0, 0}, scroll->contentSize()});
    // The view belongs to its inspector and may still sit in the scroll view of an earlier
    // rebuild.
    view->removeFromSuperview();
    scroll->setDocumentView(view);
    scroll->setHasVerticalScroller(true);
    scroll->setAutohidesScrollers(true);
    scroll->contentView().setBackgroundColor(platform::controlLook::windowBackground());
    scroll->setAutoresizingMask(platform::View::HeightSizable | platform::View::WidthSizable);
    m_targetView->addSubview(scroll);

    // Selected before the target and action are attached, so this cannot lead back into tabAction.
    bar->setSelectedSegmentWithName(titles[selected]);
    bar->setTarget(std::static_pointer_cast<platform::Responder>(shared_from_this()));
    bar->setAction("tabAction:");

    // An offset that no longer fits goes back to the top rather than to the nearest valid one.
    // With a document of 900 and a clip of 571 the limit is 329: a saved 300 is kept, a saved 400
    // becomes 0.
    const double documentHeight = view->bounds().height();
    const double clipHeight = scroll->contentView().bounds().height();
    if (documentHeight - clipHeight < saved.y)
        saved.y = 0;
    scroll->contentView().scrollToPoint(saved);
    scroll->reflectScrolledClipView(scroll->contentView());
    // From here on a rebuild for the same type and tab keeps the position.
    m_saveScrollPoint = true;
    // The controls were replaced, so the keyboard focus order has to be worked out again; there is
    // no window while the target view is not installed in one.
    if (auto* window = m_targetView->window())
        window->recalculateKeyViewLoop();
}
