/*
 * Builds the media library's window, an outline of categories above a gallery of their items, and
 * keeps both in step with the storage and with two worker threads. Selecting a category fills
 * m_activeItems, and the gallery, the property pane and the thumbnail loader reach items by index
 * into that list. One worker loads queued thumbnails and the other runs a search step by step;
 * both hand their results to the main thread through postToMain. windowDidLoad starts the workers
 * once the views exist, and the destructor lowers the alive flag and joins them before the members
 * go.
 */
#include "media/QXMCMediaController.h"

#include "media/QXMCContextMenu.h"
#include "media/QXMCFolder.h"
#include "media/QXMCLink.h"
#include "media/QXMCOutlineView.h"
#include "media/QXMCPictureGalleryView.h"
#include "media/QXMCSmartFolder.h"
#include "media/QXMCSystemFolder.h"
#include "media/QXThumbnailCell.h"
#include "model/QXDocumentNode.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Geometry.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/text/TextUtilities.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/ControlDrawing.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/ProgressIndicator.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Slider.h"
#include "platform/ui/SplitView.h"
#include "platform/ui/TableColumn.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"
#include "utilities/QXQuickViewController.h"

#include <algorithm>
#include <chrono>
#include <cmath>

using platform::Rect;
using platform::UserDefaults;

namespace {

constexpr double WindowWidth = 270, WindowHeight = 800;
constexpr double StripHeight = 58, PropertyHeight = 84;
constexpr const char* ThumbnailColumnsKey = "QXMCUserThumbnailColumnsIB";

std::string controllerLocalized(const std::string& key, const std::string& table = {}) {
    return platform::Bundle::main().localizedString(key, {}, table);
}

} // namespace

QXMCMediaController::QXMCMediaController() : m_storage(QXMCStorage::sharedInstance()) {
    registerActions();
}

// The flag goes down first, so that work still queued for the main thread turns into nothing. The
// workers are joined next, because they use this object's members, and the views lose their raw
// pointers to this object last, since others may still hold the views.
QXMCMediaController::~QXMCMediaController() {
    *m_alive = false;
    stopWorkers();
    for (auto token : m_observers)
        platform::NotificationCenter::defaultCenter().removeObserverWithToken(token);
    if (m_mediaOutline) {
        m_mediaOutline->setOutlineDataSource(nullptr);
        m_mediaOutline->setOutlineDelegate(nullptr);
    }
    if (m_mediaView) {
        m_mediaView->setDataSource(nullptr);
        m_mediaView->setDelegate(nullptr);
    }
}

std::string QXMCMediaController::inspectorTitle() const {
    return controllerLocalized("Pictures");
}

// Made once, so that the library can be put into another window. An empty placeholder takes the
// window's content place before the real content moves into the container, so the content view has
// one parent at a time.
std::shared_ptr<platform::View> QXMCMediaController::containerView() {
    if (!m_containerView) {
        auto content = window()->contentView();
        content->setAutoresizingMask(platform::View::HeightSizable | platform::View::WidthSizable);
        m_containerView = std::make_shared<platform::View>(content->frame());
        m_containerView->setAutoresizingMask(platform::View::HeightSizable | platform::View::WidthSizable);
        auto placeholder = std::make_shared<platform::View>(content->frame());
        window()->setContentView(placeholder);
        m_containerView->addSubview(content);
    }
    return m_containerView;
}

// The window, built in code: a strip (search field, area menu, progress, status, column slider) at the top,
// the outline above the gallery in a split view, and the property pane at the bottom.
std::shared_ptr<platform::Window> QXMCMediaController::makeWindow() {
    using platform::View;
    auto window = std::make_shared<platform::Window>(Rect(0, 0, WindowWidth, WindowHeight),
                                                     platform::Window::Titled | platform::Window::Closable |
                                                         platform::Window::Resizable);
    window->setTitle(controllerLocalized("Media Library"));
    auto content = std::make_shared<View>(Rect(0, 0, WindowWidth, WindowHeight));
    window->setContentView(content);
    // Gives the controls their target; shared_from_this requires that a shared_ptr already owns
    // the controller, so the window can't be made from the constructor.
    auto self = std::static_pointer_cast<platform::Responder>(shared_from_this());
    // The y axis runs upwards, so the strip is placed by its distance from the top, 800 - 30 = 770
    // for the search field, and MinYMargin keeps that distance when the window grows.
    const double top = WindowHeight;

    m_searchControl = std::make_shared<platform::TextField>(Rect(8, top - 30, WindowWidth - 70, 22));
    m_searchControl->setEditable(true);
    m_searchControl->setAction("onSearch:");
    m_searchControl->setTarget(self);
    m_searchControl->setAutoresizingMask(View::WidthSizable | View::MinYMargin);
    content->addSubview(m_searchControl);
    m_searchAreaButton = platform::Button::buttonWithTitle("▾", "showSearchMenu:");
    m_searchAreaButton->setFrame(Rect(WindowWidth - 60, top - 30, 26, 22));
    m_searchAreaButton->setTarget(self);
    m_searchAreaButton->setAutoresizingMask(View::MinXMargin | View::MinYMargin);
    content->addSubview(m_searchAreaButton);
    m_progressIndicator = std::make_shared<platform::ProgressIndicator>(Rect(WindowWidth - 28, top - 28, 18, 18));
    m_progressIndicator->setStyle(platform::ProgressIndicatorStyle::Spinning);
    m_progressIndicator->setDisplayedWhenStopped(false);
    m_progressIndicator->setAutoresizingMask(View::MinXMargin | View::MinYMargin);
    content->addSubview(m_progressIndicator);
    m_statusText = platform::TextField::labelWithString("");
    m_statusText->setFrame(Rect(8, top - 54, 110, 18));
    m_statusText->setAutoresizingMask(View::MinYMargin);
    content->addSubview(m_statusText);
    m_scaleSlider = std::make_shared<platform::Slider>(Rect(WindowWidth - 140, top - 54, 132, 18));
    m_scaleSlider->setMinValue(1);
    m_scaleSlider->setMaxValue(8);
    m_scaleSlider->setNumberOfTickMarks(8);
    m_scaleSlider->setAllowsTickMarkValuesOnly(true);
    m_scaleSlider->setAction("onChangeScale:");
    m_scaleSlider->setTarget(self);
    m_scaleSlider->setAutoresizingMask(View::MinXMargin | View::MinYMargin);
    content->addSubview(m_scaleSlider);

    // The pane above the property pane: the split view of outline and gallery.
    m_mainView = std::make_shared<View>(Rect(0, PropertyHeight, WindowWidth, top - StripHeight - PropertyHeight));
    // The frame starts at 84 and is 800 - 58 - 84 = 658 high, ending where the strip begins at
    // 742. sizePropertyPane and showPropertyView have to keep the top at that line.
    m_mainView->setAutoresizingMask(View::WidthSizable | View::HeightSizable);
    content->addSubview(m_mainView);
    auto split = std::make_shared<platform::SplitView>(m_mainView->bounds());
    split->setVertical(false);
    split->setAutoresizingMask(View::WidthSizable | View::HeightSizable);
    m_mainView->addSubview(split);
    m_outlineScroll = std::make_shared<platform::ScrollView>(Rect(0, 0, WindowWidth, 220));
    m_outlineScroll->setHasVerticalScroller(true);
    m_mediaOutline = std::make_shared<QXMCOutlineView>(Rect(0, 0, WindowWidth, 220));
    auto column = std::make_shared<platform::TableColumn>("name", WindowWidth - 20);
    column->setEditable(true);
    column->setDataCell(QXMCOutlineView::makeImageTextCell());
    m_mediaOutline->addTableColumn(column);
    m_mediaOutline->setOutlineTableColumn(column.get());
    m_mediaOutline->setOutlineDataSource(this);
    m_mediaOutline->setOutlineDelegate(this);
    m_mediaOutline->setContextMenuSource(
        [this](platform::OutlineItem item) { return outlineViewContextMenuForItem(item); });
    m_mediaOutline->registerForDraggedTypes({QXMCItemPboardType, platform::PasteboardTypeFileNames});
    m_outlineScroll->setDocumentView(m_mediaOutline);
    split->addSubview(m_outlineScroll);
    m_galleryScroll = std::make_shared<platform::ScrollView>(Rect(0, 0, WindowWidth, 400));
    m_galleryScroll->setHasVerticalScroller(true);
    m_mediaView = std::make_shared<QXMCPictureGalleryView>(Rect(0, 0, WindowWidth, 400));
    auto cell = std::make_shared<QXThumbnailCell>();
    cell->setHiQuality(true);
    cell->setRoundedConers(true);
    m_mediaView->setDataCell(cell);
    m_mediaView->setDataSource(this);
    m_mediaView->setDelegate(this);
    m_mediaView->setTarget(self);
    m_mediaView->setAction("mediaViewAction:");
    m_mediaView->setDoubleAction("mediaViewDoubleAction:");
    m_mediaView->setAllowsEmptySelection(true);
    m_mediaView->setAutoresizingMask(View::WidthSizable);
    m_mediaView->registerForDraggedTypes({QXMCItemPboardType, platform::PasteboardTypeFileNames});
    m_galleryScroll->setDocumentView(m_mediaView);
    split->addSubview(m_galleryScroll);
    split->adjustSubviews();
    split->setPositionOfDividerAtIndex(220, 0);

    // The property pane, laid out by sizePropertyPane.
    m_propViewBox = std::make_shared<View>(Rect(0, 0, WindowWidth, PropertyHeight));
    m_propViewBox->setAutoresizingMask(View::WidthSizable | View::MaxYMargin);
    m_nameLabel = platform::TextField::labelWithString(controllerLocalized("Name:"));
    m_propViewBox->addSubview(m_nameLabel);
    m_descriptionField = std::make_shared<platform::TextField>(Rect(80, PropertyHeight - 28, WindowWidth - 88, 22));
    m_descriptionField->setEditable(true);
    m_descriptionField->setAccessibilityLabel(m_nameLabel->stringValue());
    m_descriptionField->setAction("propertyAction:");
    m_descriptionField->setTarget(self);
    m_descriptionField->setAutoresizingMask(View::WidthSizable);
    m_propViewBox->addSubview(m_descriptionField);
    m_keywordsLabel = platform::TextField::labelWithString(controllerLocalized("Keywords:"));
    m_propViewBox->addSubview(m_keywordsLabel);
    m_keywordsField = std::make_shared<platform::TextField>(Rect(80, PropertyHeight - 56, WindowWidth - 88, 22));
    m_keywordsField->setEditable(true);
    m_keywordsField->setAccessibilityLabel(m_keywordsLabel->stringValue());
    m_keywordsField->setAction("propertyAction:");
    m_keywordsField->setTarget(self);
    m_keywordsField->setAutoresizingMask(View::WidthSizable);
    m_propViewBox->addSubview(m_keywordsField);
    m_favoriteButton = platform::Button::checkboxWithTitle(controllerLocalized("Favorite"), "toggleFavorite:");
    m_favoriteButton->setTarget(self);
    m_propViewBox->addSubview(m_favoriteButton);
    // The pane has to be in the content view before sizePropertyPane runs, because that method
    // moves the main view only while the pane has a superview.
    content->addSubview(m_propViewBox);
    sizePropertyPane();
    m_propViewCollapser = platform::Button::buttonWithTitle("i", "propertyAction:");
    m_propViewCollapser->setFrame(Rect(WindowWidth - 30, 4, 22, 20));
    m_propViewCollapser->setTarget(self);
    m_propViewCollapser->setAutoresizingMask(View::MinXMargin | View::MaxYMargin);
    content->addSubview(m_propViewCollapser);
    // The desktop's media folders, offered by a menu of the button beside the collapser.
    m_systemMediaButton = platform::Button::buttonWithTitle({}, "showSystemMediaMenu:");
    if (auto icon = m_storage.iconForIconKey("mmcatalog_sysfolder"))
        m_systemMediaButton->setImage(icon);
    else
        m_systemMediaButton->setTitle("\u266B");
    m_systemMediaButton->setAccessibilityLabel(controllerLocalized("Media Folders"));
    m_systemMediaButton->setToolTip(m_systemMediaButton->accessibilityLabel());
    m_systemMediaButton->setFrame(Rect(WindowWidth - 58, 4, 26, 20));
    m_systemMediaButton->setTarget(self);
    m_systemMediaButton->setAutoresizingMask(View::MinXMargin | View::MaxYMargin);
    content->addSubview(m_systemMediaButton);
    m_systemMediaMenu = std::make_shared<platform::Menu>(controllerLocalized("Media Folders"));
    const std::pair<const char*, int64_t> folders[] = {{"Music", 1}, {"Videos", 2}, {"Pictures", 3}};
    for (const auto& [title, tag] : folders) {
        auto item = m_systemMediaMenu->addItemWithTitle(controllerLocalized(title), "toggleSystemLibrary:");
        item->setTag(tag);
        item->setTarget(self);
    }
    window->setDelegate(this);
    return window;
}

// Runs after makeWindow, as it uses the views made there. Menus and the column count come first,
// then observers and workers, and the category to open is chosen late because it needs the rows of
// the reloaded outline.
void QXMCMediaController::windowDidLoad() {
    auto window = this->window();
    window->setAcceptsMouseMovedEvents(true);
    buildMenus();
    updateSearchField();
    auto& defaults = UserDefaults::standardUserDefaults();
    // Four columns when nothing numeric is stored. A negative stored number becomes 0, which
    // updateMediaViewZoom treats as one column, instead of wrapping to a huge size_t.
    m_currentThumbColumns = defaults.objectForKey(ThumbnailColumnsKey).isNumber()
                                ? size_t(std::max<int64_t>(0, defaults.integerForKey(ThumbnailColumnsKey)))
                                : 4;
    m_scaleSlider->setDoubleValue(double(m_currentThumbColumns));
    m_activeItems.clear();
    m_mediaView->reloadData();
    updateMediaViewZoom();
    for (const char* key : {"QXMCUserConnectFolderUseCustomFilter", "QXMCUserConnectFolderFilter"})
        if (defaults.objectForKey(key).isNull())
            defaults.setIntegerForKey(0, key);
    // The tokens are kept so that the destructor can take each observer off the center; the
    // callbacks capture this object without owning it.
    auto& center = platform::NotificationCenter::defaultCenter();
    m_observers.push_back(center.addObserver(this, QXMCSmartFoldersDidChangeNotification, nullptr,
                                             [this](const auto&) { smartFoldersChanged(); }));
    m_observers.push_back(
        center.addObserver(this, QXMCStorageDidChangeNotification, nullptr, [this](const auto&) { update(); }));
    m_observers.push_back(center.addObserver(this, QXGridImageViewSelectionDidChangeNotification, nullptr,
                                             [this](const auto&) { updatePropertyView(); }));
    // The desktop's font may change, or be read only after the window was made.
    m_observers.push_back(center.addObserver(this, platform::controlLook::AppearanceDidChangeNotification, nullptr,
                                             [this](const auto&) { sizePropertyPane(); }));
    startWorkers();
    m_mediaOutline->reloadData();
    // The window opens on the first category with items of its own (the smart ones may be empty), so the gallery
    // shows something from the start.
    std::shared_ptr<QXMCItem> opening;
    for (int64_t row = 0; row < m_mediaOutline->numberOfRows(); ++row)
        if (auto item = sharedItem(m_mediaOutline->itemAtRow(row)); item && item->isFolder()) {
            // The first folder is the fallback. With rows recent, favourites, user area it is
            // replaced by the user area at the third row, where the loop ends; with smart folders
            // alone the first one stays.
            if (!opening)
                opening = item;
            if (!dynamic_cast<QXMCSmartFolder*>(item.get())) {
                opening = item;
                break;
            }
        }
    selectCategory(opening);
    refreshActiveItems();
    updatePropertyView();
    watchConnectedFolders();
}

// The quick view of the first selected item, beside it in the gallery: a picture file of the user's own from the
// file, any other picture from its image.
void QXMCMediaController::quickViewSelectedItem() {
    const auto selected = m_mediaView->selectedIndexes();
    auto item = selected.empty() ? nullptr : activeItemAtIndex(*selected.begin());
    if (!item || !item->isImage())
        return;
    const platform::Rect rect = m_mediaView->rectAtItemIndex(*selected.begin());
    auto& quickView = QXQuickViewController::sharedController();
    if (auto path = item->filePath(); path && item->isUserItem() && item->isExternalItem())
        quickView.showWithPath(*path, *m_mediaView, rect);
    else if (auto image = item->image())
        quickView.showWithImage(*image, *m_mediaView, rect);
}

void QXMCMediaController::windowWillClose(platform::Window& window) {
    auto& defaults = UserDefaults::standardUserDefaults();
    defaults.setObjectForKey(platform::stringFromRect(window.frame()), "QXMCWindowFrame");
    defaults.synchronize();
}

// Ties action names to handlers. The names must match, colon included, those given to the controls
// in makeWindow and to the menu items, and the compiler can't notice a mismatch between the
// strings.
void QXMCMediaController::registerActions() {
    auto on = [this](const char* action, std::function<void(platform::UserInterfaceItem*)> handler) {
        setActionHandler(action, std::move(handler));
    };
    auto menuItem = [](platform::UserInterfaceItem* sender) { return dynamic_cast<platform::MenuItem*>(sender); };
    auto represented = [this, menuItem](platform::UserInterfaceItem* sender) {
        return representedItem(menuItem(sender));
    };
    on("onSearch:", [this](auto*) { onSearch(); });
    // A button's menu opens at the button, in the window that shows it (the sidebar's document window).
    auto popUpAt = [](platform::Button& button, platform::Menu& menu) {
        if (auto* shown = button.window())
            QXMCPopUpContextMenu(menu, *shown, button.convertPointToView({0, 0}, nullptr));
    };
    on("showSearchMenu:", [this, popUpAt](auto*) {
        if (isWindowLoaded() && m_searchMenu)
            popUpAt(*m_searchAreaButton, *m_searchMenu);
    });
    on("searchType:", [this, menuItem](auto* sender) { searchType(menuItem(sender)); });
    on("showSystemMediaMenu:", [this, popUpAt](auto*) {
        if (isWindowLoaded())
            popUpAt(*m_systemMediaButton, *m_systemMediaMenu);
    });
    on("toggleSystemLibrary:", [](auto* sender) { toggleSystemLibrary(sender ? sender->tag() : 0); });
    on("onChangeScale:", [this](auto*) { onChangeScale(); });
    on("propertyAction:", [this](auto* sender) { propertyAction(sender); });
    on("showProperties:", [this](auto*) { showPropertyView(true); });
    on("toggleFavorite:",
       [this](auto*) { toggleFavorite(m_favoriteButton->cell().state() == platform::ControlStateValue::On); });
    on("resetCatalog:", [this](auto*) { resetCatalog(); });
    on("mediaViewAction:", [](auto*) {});
    on("mediaViewDoubleAction:", [this](auto*) { quickViewSelectedItem(); });
    on("copy:", [this, menuItem](auto* sender) { copy(menuItem(sender)); });
    on("cut:", [this, menuItem](auto* sender) { cut(menuItem(sender)); });
    on("paste:", [this](auto*) { paste(); });
    on("delete:", [this](auto*) { deleteItems(); });
    on("addToFavorites:", [this](auto*) { addToFavorites(); });
    on("removeFromFavorites:", [this](auto*) { removeFromFavorites(); });
    on("removeFromRecent:", [this](auto*) { removeFromRecent(); });
    on("createCategory:", [this, represented](auto* sender) { createCategory(represented(sender)); });
    on("deleteCategory:", [this](auto*) { deleteCategory(); });
    on("renameCategory:", [this, represented](auto* sender) { renameCategory(represented(sender)); });
    on("addElement:", [this, represented](auto* sender) { addElement(represented(sender)); });
    on("connectToFolder:", [this, represented](auto* sender) { connectToFolder(represented(sender)); });
    on("modifyFolder:", [this, represented](auto* sender) { modifyFolder(represented(sender)); });
    on("refreshFolder:", [this, represented](auto* sender) { refreshFolder(represented(sender)); });
    on("disconnectFolder:", [this, represented](auto* sender) { disconnectFolder(represented(sender)); });
}

// The outline deals in plain pointers. This gives back an owner, so callers can hold the item
// while the lists change; a null item stays null.
std::shared_ptr<QXMCItem> QXMCMediaController::sharedItem(platform::OutlineItem item) const {
    return item ? itemOf(item)->shared_from_this() : nullptr;
}

// Categories and the active items.

QXMCMediaController::ItemList QXMCMediaController::activeCategories() const {
    ItemList categories;
    if (!m_mediaOutline)
        return categories;
    for (int64_t row : m_mediaOutline->selectedRowIndexes())
        if (auto item = sharedItem(m_mediaOutline->itemAtRow(row)))
            categories.push_back(item);
    return categories;
}

// With several categories selected the gallery shows this one, the one with the lowest selected
// row.
std::shared_ptr<QXMCItem> QXMCMediaController::firstCategory() const {
    auto categories = activeCategories();
    return categories.empty() ? nullptr : categories.front();
}

void QXMCMediaController::selectCategory(const std::shared_ptr<QXMCItem>& folder) {
    if (!folder || !m_mediaOutline)
        return;
    // A row exists only for items whose parents are expanded, so the ancestors are collected from
    // the inside out, stored outermost first, and expanded in that order.
    std::vector<std::shared_ptr<QXMCItem>> chain;
    for (auto parent = folder->parent(); parent; parent = parent->parent())
        chain.insert(chain.begin(), parent);
    for (const auto& parent : chain)
        m_mediaOutline->expandItem(parent.get());
    const int64_t row = m_mediaOutline->rowForItem(folder.get());
    if (row < 0)
        return;
    // Selecting the row that is already selected changes nothing and can't be relied on to notify,
    // so in that case the handler is called directly below to refresh the gallery.
    const bool already = m_mediaOutline->selectedRowIndexes() == std::set<int64_t>{row};
    m_mediaOutline->selectRowIndexes({row}, false);
    m_mediaOutline->scrollRowToVisible(row);
    if (already)
        outlineViewSelectionDidChange(*m_mediaOutline);
}

std::shared_ptr<QXMCItem> QXMCMediaController::activeItemAtIndex(size_t index) const {
    return index < m_activeItems.size() ? m_activeItems[index] : nullptr;
}

// Rebuilds the list that gallery indexes refer to. When the list changes, the gallery has to be
// reloaded afterwards, or it would go on with indexes of the old list. Thumbnails queued for the
// old list are dropped first.
void QXMCMediaController::refreshActiveItems() {
    clearThumbnailQueue();
    m_activeItems.clear();
    if (auto category = firstCategory()) {
        ItemList entries;
        // A smart folder gives its own entries as they are, while an ordinary one gives the items
        // of its whole subtree.
        if (auto* smart = dynamic_cast<QXMCSmartFolder*>(category.get()))
            entries = smart->subitems();
        else
            entries = allItemsForArea(category);
        for (const auto& entry : entries)
            if (!entry->isFolder())
                m_activeItems.push_back(entry);
    }
    if (m_statusText) {
        const size_t count = m_activeItems.size();
        // Only exactly 1 takes the singular, so an empty list reads "0 items". The number replaces
        // the two characters of %i: with 12 items, "%i items" becomes "12 items". A translation
        // without %i is shown as it is.
        std::string text = controllerLocalized(count == 1 ? "1 item" : "%i items", "MMC_Localizable");
        if (size_t at = text.find("%i"); at != std::string::npos)
            text.replace(at, 2, std::to_string(count));
        m_statusText->setStringValue(text);
    }
}

QXMCMediaController::ItemList QXMCMediaController::selectedItems() const {
    ItemList items;
    if (!m_mediaView)
        return items;
    for (size_t index : m_mediaView->selectedIndexes())
        if (auto item = activeItemAtIndex(index))
            items.push_back(item);
    return items;
}

// The common refresh after the library has changed, also triggered by the storage's notification.
// The item list has to be rebuilt before the gallery reloads, since the gallery asks for items by
// index. The gallery returns to its top.
void QXMCMediaController::update() {
    if (!isWindowLoaded())
        return;
    m_mediaOutline->reloadData();
    refreshActiveItems();
    m_mediaView->reloadData();
    m_mediaView->scrollPoint({0, 0});
    updateMediaViewZoom();
    watchConnectedFolders();
}

void QXMCMediaController::smartFoldersChanged() {
    auto category = firstCategory();
    if (!category || !isSmartRole(category, 0))
        return;
    refreshActiveItems();
    m_mediaView->reloadData();
    updateMediaViewZoom();
}

// role 0: any of the three smart folders; 1 recent, 2 favourites, 3 search.
bool QXMCMediaController::isSmartRole(const std::shared_ptr<QXMCItem>& item, int role) const {
    if (!item)
        return false;
    auto is = [&](const std::shared_ptr<QXMCSmartFolder>& folder) {
        return folder && folder->uniqueId() == item->uniqueId();
    };
    switch (role) {
    case 1:
        return is(m_storage.recentFolder());
    case 2:
        return is(m_storage.favoritesFolder());
    case 3:
        return is(m_storage.searchFolder());
    default:
        return is(m_storage.recentFolder()) || is(m_storage.favoritesFolder()) || is(m_storage.searchFolder());
    }
}

void QXMCMediaController::outlineViewSelectionDidChange(platform::OutlineView& outline) {
    if (&outline != m_mediaOutline.get())
        return;
    refreshActiveItems();
    // The selection is an index, so it is dropped before the reload; kept, index 3 would point at
    // an unrelated item of the new category.
    m_mediaView->selectItemAtIndex(QXGridImageView::NoIndex);
    m_mediaView->reloadData();
    if (!m_activeItems.empty())
        m_mediaView->scrollRectToVisible(m_mediaView->rectAtItemIndex(0));
    updateMediaViewZoom();
}

// The thumbnail scale: the number of columns of the gallery.
void QXMCMediaController::updateMediaViewZoom() {
    if (!m_mediaView)
        return;
    const double zoom = m_currentThumbColumns ? double(float(1.0 / double(m_currentThumbColumns))) : 1.0;
    const double width =
        m_galleryScroll ? m_galleryScroll->documentVisibleRect().width() : m_mediaView->frame().width();
    const double margin = m_mediaView->margin(), space = m_mediaView->space();
    // Thumbnails and the gaps between them must fill the width between the margins. For width 250,
    // margin 10, space 6 and 4 columns: (250 - 20 + 6) / 4 = 59, less 6 gives a side of 53, and 4
    // * 53 + 3 * 6 is the 230 available. The side doesn't shrink below 24, however many columns
    // are asked for.
    const double side = std::max(24.0, std::floor((width - 2 * margin + space) * zoom) - space);
    m_mediaView->setThumbSize(platform::Size{double(side), double(side + 18)});
    m_mediaView->setNeedsDisplay(true);
}

void QXMCMediaController::onChangeScale() {
    m_currentThumbColumns = size_t(std::max<int64_t>(0, m_scaleSlider->integerValue()));
    updateMediaViewZoom();
    UserDefaults::standardUserDefaults().setIntegerForKey(int64_t(m_currentThumbColumns), ThumbnailColumnsKey);
}

// The property pane.

void QXMCMediaController::updatePropertyView() {
    if (!m_mediaView)
        return;
    auto items = selectedItems();
    const bool selected = !items.empty();
    m_descriptionField->setEnabled(selected);
    m_keywordsField->setEnabled(selected);
    m_favoriteButton->setEnabled(selected);
    if (!selected) {
        m_descriptionField->setStringValue("");
        m_keywordsField->setStringValue("");
        m_favoriteButton->cell().setState(platform::ControlStateValue::Off);
        return;
    }
    // With several items selected, the pane shows the last one; propertyAction writes to the same
    // items.back(), so the two must change together.
    auto item = items.back();
    m_descriptionField->setStringValue(item->name());
    m_keywordsField->setStringValue(item->stringAttribute("Keywords"));
    m_favoriteButton->cell().setState(m_storage.inFavorites(*item) ? platform::ControlStateValue::On
                                                                   : platform::ControlStateValue::Off);
}

void QXMCMediaController::propertyAction(platform::UserInterfaceItem* sender) {
    // Tested before the selection, because the pane must open and close with nothing selected too.
    // A pane without a superview is hidden, so the argument is the opposite of the present state.
    if (sender == m_propViewCollapser.get()) {
        showPropertyView(m_propViewBox->superview() == nullptr);
        return;
    }
    auto items = selectedItems();
    if (items.empty())
        return;
    if (sender == m_descriptionField.get())
        items.back()->setAttributeValue("Name", m_descriptionField->stringValue());
    else if (sender == m_keywordsField.get())
        items.back()->setAttributeValue("Keywords", m_keywordsField->stringValue());
    else
        return;
    m_mediaView->setNeedsDisplay(true);
}

// The property pane's label column is as wide as its longest label asks and its rows as high as the interface font
// asks; the pane grows by as much, and the split view above it gives way.
void QXMCMediaController::sizePropertyPane() {
    const double row = platform::controlLook::scaled(22), margin = 8;
    double label = 70;
    for (const auto& field : {m_nameLabel, m_keywordsLabel}) {
        field->sizeToFit();
        label = std::max(label, std::ceil(field->frame().width()) + 4);
    }
    m_favoriteButton->sizeToFit();
    const double check = std::max(20.0, std::ceil(m_favoriteButton->frame().height()));
    const double width = m_propViewBox->frame().width(), fieldX = margin + label + 2;
    // Rows are stacked from the bottom: checkbox, keywords, name. With a row of 22 and a checkbox
    // of 20, keywordsY is 4 + 20 + 4 = 28, nameY is 28 + 22 + 6 = 56 and the height is 56 + 22 + 6
    // = 84, the PropertyHeight of the first layout.
    const double keywordsY = 4 + check + 4, nameY = keywordsY + row + 6, height = nameY + row + 6;
    m_favoriteButton->setFrame(
        Rect(fieldX - 2, 4, std::max(120.0, std::ceil(m_favoriteButton->frame().width()) + 4), check));
    m_keywordsField->setFrame(Rect(fieldX, keywordsY, width - fieldX - margin, row));
    m_descriptionField->setFrame(Rect(fieldX, nameY, width - fieldX - margin, row));
    m_keywordsLabel->setFrame(Rect(margin, keywordsY + 2, label, row - 4));
    m_nameLabel->setFrame(Rect(margin, nameY + 2, label, row - 4));
    const double old = m_propViewBox->frame().height();
    m_propViewBox->setFrameSize({width, height});
    // The main view keeps its top edge and gives up height at the bottom: with its top at 742 and
    // a new pane height of 94, it starts at 94 and is 648 high. A hidden pane needs no room;
    // showPropertyView reads its height when it comes back.
    if (m_propViewBox->superview() && old != height) {
        const Rect main = m_mainView->frame();
        m_mainView->setFrame(Rect(main.minX(), height, main.width(), main.maxY() - height));
    }
}

// Hiding takes the pane out of the view tree, and its superview serves as the record of the state,
// so a repeated call with the same value changes nothing.
void QXMCMediaController::showPropertyView(bool show) {
    auto content = m_mainView->superview();
    if (!content)
        return;
    const Rect F = content->bounds();
    if (show && !m_propViewBox->superview()) {
        const double h = m_propViewBox->frame().height();
        content->addSubview(m_propViewBox);
        m_mainView->setFrame(Rect(F.minX(), h, F.width(), F.height() - h - StripHeight));
    } else if (!show && m_propViewBox->superview()) {
        m_propViewBox->removeFromSuperview();
        m_mainView->setFrame(Rect(F.minX(), 0, F.width(), F.height() - StripHeight));
    }
}

// Fits the two panes to the split view's present size. The outline keeps its height and the
// gallery takes what is left below the divider: with 658 in all, 220 for the outline and a divider
// of 8, that is 430.
void QXMCMediaController::arrangeViews() {
    auto* split = m_mainView && !m_mainView->subviews().empty()
                      ? dynamic_cast<platform::SplitView*>(m_mainView->subviews().front().get())
                      : nullptr;
    if (!split)
        return;
    if (split->subviews().size() == 2) {
        auto& first = *split->subviews()[0];
        auto& second = *split->subviews()[1];
        const double height = double(float(first.frame().height()));
        first.setFrame(Rect(0, 0, split->frame().width(), height));
        second.setFrame(Rect(0, second.frame().minY(), split->frame().width(),
                             split->frame().height() - height - split->dividerThickness()));
    }
    split->setNeedsDisplay(true);
}

void QXMCMediaController::resetCatalog() {
    if (confirmAndResetCatalog())
        update();
}

// Cancel is the first button, so only the second one resets, and an answer other than Reset counts
// as a refusal. The views aren't touched here; resetCatalog updates them when this returns true.
bool QXMCMediaController::confirmAndResetCatalog() {
    auto alert = std::make_shared<platform::Alert>();
    alert->setAlertStyle(platform::AlertStyle::Critical);
    alert->setMessageText(
        controllerLocalized("Are you sure you want to reset all custom settings of the Multimedia Catalog?"));
    alert->setInformativeText(
        controllerLocalized("You are about to delete all user links and user categories. All links inside "
                            "the User area, Recent, Favorites will be removed as well."));
    alert->addButtonWithTitle(controllerLocalized("Cancel"));
    alert->addButtonWithTitle(controllerLocalized("Reset"));
    if (alert->runModal() != platform::AlertSecondButtonReturn)
        return false;
    QXMCStorage::sharedInstance().resetStorage();
    return true;
}

// Turns the menu's tag into a mask with one bit for each library: Music 1 gives 1, Videos 2 gives
// 4, Pictures 3 gives 2. Any other tag gives 2 too.
void QXMCMediaController::toggleSystemLibrary(int64_t tag) {
    // The sender stands for the number the application's action takes.
    class MaskItem : public platform::UserInterfaceItem {
    public:
        explicit MaskItem(int64_t mask) : m_mask(mask) {}
        const std::string& action() const override { return m_action; }
        int64_t tag() const override { return m_mask; }

    private:
        std::string m_action = "showSystemMedia:";
        int64_t m_mask;
    } item(tag == 1 ? 1 : tag == 2 ? 4 : 2);
    auto& application = platform::Application::shared();
    application.sendAction(item.action(), application.delegate(), &item);
}

// The outline of categories.

QXMCMediaController::ItemList QXMCMediaController::outlineChildren(QXMCItem* folder) {
    ItemList children;
    if (!folder)
        return m_storage.rootItems();
    auto* asFolder = dynamic_cast<QXMCFolder*>(folder);
    if (!asFolder || !folder->isFolder())
        return children;
    // Below the top level the outline shows folders only; single items belong to the gallery, and
    // links are left out even when they are folders.
    for (const auto& child : asFolder->subitems())
        if (child->isFolder() && !child->isLink())
            children.push_back(child);
    return children;
}

// The count must agree with child, which indexes the list from outlineChildren; both therefore
// rest on that list or on the root items. Smart folders never have rows below them.
int64_t QXMCMediaController::numberOfChildrenOfItem(platform::OutlineView&, platform::OutlineItem item) {
    if (!item)
        return int64_t(m_storage.rootItems().size());
    auto* folder = dynamic_cast<QXMCFolder*>(itemOf(item));
    if (!folder || dynamic_cast<QXMCSmartFolder*>(folder) || !folder->hasFolderInSubitems())
        return 0;
    return int64_t(outlineChildren(folder).size());
}

// Gives a plain pointer that doesn't keep the item alive, so the storage has to hold it as long as
// the outline uses it. An index outside the list gives null.
platform::OutlineItem QXMCMediaController::child(platform::OutlineView&, int64_t index, platform::OutlineItem item) {
    auto children = outlineChildren(itemOf(item));
    return index >= 0 && size_t(index) < children.size() ? children[size_t(index)].get() : nullptr;
}

// Must stay in step with the tests in numberOfChildrenOfItem, or the outline would offer to expand
// folders that report no children.
bool QXMCMediaController::isItemExpandable(platform::OutlineView&, platform::OutlineItem item) {
    auto* folder = dynamic_cast<QXMCFolder*>(itemOf(item));
    return folder && !dynamic_cast<QXMCSmartFolder*>(folder) && folder->hasFolderInSubitems();
}

platform::PropertyValue QXMCMediaController::objectValueForTableColumnByItem(platform::OutlineView&,
                                                                             platform::TableColumn&,
                                                                             platform::OutlineItem item) {
    if (!item || !itemOf(item)->isFolder())
        return {};
    return itemOf(item)->name();
}

void QXMCMediaController::setObjectValueForTableColumnByItem(platform::OutlineView&,
                                                             const platform::PropertyValue& value,
                                                             platform::TableColumn&, platform::OutlineItem item) {
    if (item && value.isString())
        itemOf(item)->setAttributeValue("Name", value.stringValue());
}

void QXMCMediaController::willDisplayCell(platform::OutlineView& outline, platform::Cell& cell, platform::TableColumn&,
                                          platform::OutlineItem item) {
    if (!item || !itemOf(item)->isFolder())
        return;
    auto* folder = itemOf(item);
    cell.setTitle(folder->name());
    // An expandable folder looks open while it is expanded. One that can't be expanded looks open
    // while its row is selected, since it has no expanded state to show.
    bool open;
    if (isItemExpandable(outline, item))
        open = outline.isItemExpanded(item);
    else
        open = outline.isRowSelected(outline.rowForItem(item));
    auto icon = open ? folder->altIcon() : folder->icon();
    if (icon)
        icon->setSize(platform::Size{16, 16});
    cell.setImage(icon);
}

bool QXMCMediaController::shouldSelectItem(platform::OutlineView&, platform::OutlineItem item) {
    return item && itemOf(item)->isFolder();
}

bool QXMCMediaController::shouldEditTableColumn(platform::OutlineView&, platform::TableColumn&,
                                                platform::OutlineItem item) {
    return item && itemOf(item)->isUserItem() && !itemOf(item)->isReadOnly() && itemOf(item)->parentId();
}

// The gallery's data source.

std::any QXMCMediaController::gridImageViewObjectValueForIndex(QXGridImageView&, size_t index) {
    // The value holds a shared_ptr to QXMCItem, and std::any_cast works with exactly that type,
    // not with a plain pointer or a subclass.
    auto item = activeItemAtIndex(index);
    return item ? std::any(item) : std::any();
}

std::optional<std::string> QXMCMediaController::gridImageViewInfoForIndex(QXGridImageView&, size_t index) {
    auto item = activeItemAtIndex(index);
    return item ? std::optional(item->name()) : std::nullopt;
}

std::shared_ptr<platform::Menu> QXMCMediaController::gridImageViewMenuForIndex(QXGridImageView&, size_t index) {
    return menuForItem(activeItemAtIndex(index));
}

// Search.

QXMCMediaController::ItemList QXMCMediaController::topAreas() {
    ItemList areas;
    for (const auto& root : m_storage.rootItems())
        if (!dynamic_cast<QXMCSmartFolder*>(root.get()))
            areas.push_back(root);
    return areas;
}

std::shared_ptr<QXMCItem> QXMCMediaController::topAreaForName(const std::string& name) {
    for (const auto& area : topAreas())
        if (area->name() == name)
            return area;
    return nullptr;
}

// A null area stands for the whole library, and an item that isn't a folder gives an empty list.
QXMCMediaController::ItemList QXMCMediaController::allItemsForArea(const std::shared_ptr<QXMCItem>& area) {
    ItemList items;
    if (area && !area->isFolder())
        return items;
    // Depth first in child order, from a work list so that deep folders need no recursion.
    std::vector<std::pair<ItemList, size_t>> stack;
    // Each stack entry is a child list and the position of its next child. For a folder with a, B
    // and c, where B holds b, the result is a, b, c: B's list is pushed after a and finished
    // before c.
    stack.push_back({area ? m_storage.itemsForParent(area.get()) : m_storage.rootItems(), 0});
    while (!stack.empty()) {
        auto& [list, next] = stack.back();
        if (next >= list.size()) {
            stack.pop_back();
            continue;
        }
        // The child is copied and the position advanced before anything is pushed, because
        // push_back may move the stack and leave list and next dangling.
        auto entry = list[next++];
        if (entry->isFolder() && !entry->isLink()) {
            // Bounds the depth at 1000 lists; deeper folders are skipped, and a folder that
            // contains itself can't grow the stack for ever.
            if (stack.size() < 1000)
                stack.push_back({m_storage.itemsForParent(entry.get()), 0});
        } else if (!entry->isFolder()) {
            items.push_back(entry);
        }
    }
    return items;
}

// The menu is a snapshot of the areas at the time of the call. The first entry has no represented
// object, while each area's entry carries the id of its area.
void QXMCMediaController::updateSearchField() {
    m_searchMenu = std::make_shared<platform::Menu>(controllerLocalized("Search area", "MMC_Localizable"));
    auto self = std::static_pointer_cast<platform::Responder>(shared_from_this());
    auto all = m_searchMenu->addItemWithTitle(controllerLocalized("All Pictures", "MMC_Localizable"), "searchType:");
    all->setTarget(self);
    m_searchMenu->addItem(platform::MenuItem::separatorItem());
    for (const auto& area : topAreas()) {
        auto item = m_searchMenu->addItemWithTitle(area->name(), "searchType:");
        item->setTarget(self);
        item->setRepresentedObject(area->uniqueId());
    }
}

void QXMCMediaController::searchType(platform::MenuItem* item) {
    if (!m_document)
        return;
    auto& options = m_document->userInterfaceOptions();
    auto area = representedItem(item);
    auto stored = options.find("QXSearchMediaArea");
    // Choosing the area that is already stored switches back to the whole library, as does an
    // entry without an area. The name is stored, not the id, because onSearch looks it up through
    // topAreaForName.
    if (area && !(stored != options.end() && stored->second.isString() && stored->second.stringValue() == area->name()))
        options["QXSearchMediaArea"] = area->name();
    else
        options.erase("QXSearchMediaArea");
}

void QXMCMediaController::onSearch() {
    const std::string keyword = platform::trimmedWhitespaceAndNewlines(m_searchControl->stringValue());
    std::shared_ptr<QXMCItem> area;
    if (m_document) {
        auto& options = m_document->userInterfaceOptions();
        if (auto stored = options.find("QXSearchMediaArea"); stored != options.end() && stored->second.isString())
            area = topAreaForName(stored->second.stringValue());
    }
    auto items = allItemsForArea(area);
    {
        // Emptying the folder, replacing the context and raising the signal happen under one lock,
        // so the worker can't pick up the old context in between. A step of the old search still
        // under way is dropped later by foundItem.
        std::lock_guard lock(m_searchLock);
        m_storage.cleanSearchFolder();
        m_searchContext = m_storage.searchContextWithKeyword(keyword, items);
        m_searchConditionValue = 1;
    }
    m_searchCondition.notify_all();
    if (keyword.empty())
        m_progressIndicator->stopAnimation();
    else
        m_progressIndicator->startAnimation();
    update();
    selectCategory(m_storage.searchFolder());
}

// The signal stays at 1 from onSearch until foundItem receives the end of the search.
bool QXMCMediaController::isSearching() {
    std::lock_guard lock(m_searchLock);
    return m_searchConditionValue == 1;
}

// The workers.

void QXMCMediaController::postToMain(std::function<void()> work) {
    // Called from the workers. With a queue set, the work goes there; otherwise it goes to the
    // main run loop with this object as its target, which lets stopWorkers cancel what is still
    // pending. Work given to the queue isn't cancelled there, which is why the callbacks test the
    // alive flag.
    if (m_mainQueue) {
        m_mainQueue(std::move(work));
        return;
    }
    platform::RunLoop::main().performAfterDelay(this, std::move(work), 0);
}

// A second call does nothing while the thread is still joinable. Both flags are set before the
// threads start, because their loops end at once when they read false.
void QXMCMediaController::startWorkers() {
    if (m_thumbnailThread.joinable())
        return;
    m_isBackgroundLive = true;
    m_isBackgroundSearchLive = true;
    m_thumbnailThread = std::thread([this] { loadActiveThumbnails(); });
    m_searchThread = std::thread([this] { backgroundSearch(); });
}

void QXMCMediaController::stopWorkers() {
    {
        // The flag alone wouldn't wake a sleeping worker: its wait ends only when the condition is
        // 1. Setting both under the lock keeps the change from falling between the worker's test
        // and its sleep, where the notify would be lost and join would hang.
        std::lock_guard lock(m_thumbLoadingLock);
        m_isBackgroundLive = false;
        m_thumbCondition = 1;
    }
    m_thumbLoadingCondition.notify_all();
    {
        std::lock_guard lock(m_searchLock);
        m_isBackgroundSearchLive = false;
        m_searchConditionValue = 1;
    }
    m_searchCondition.notify_all();
    // Joining on the main thread can't deadlock with a search worker waiting for its hand-over,
    // since that wait looks at the flag every 50 milliseconds.
    if (m_thumbnailThread.joinable())
        m_thumbnailThread.join();
    if (m_searchThread.joinable())
        m_searchThread.join();
    platform::RunLoop::main().cancelPreviousPerformRequests(this);
}

// Queues the item itself, not the index, because the list may change before the worker gets to it.
// An item may be queued twice; the worker skips it once its thumbnail is loaded.
void QXMCMediaController::loadThumbnailForIndex(size_t index) {
    auto item = activeItemAtIndex(index);
    if (!item)
        return;
    {
        std::lock_guard lock(m_thumbLoadingLock);
        m_thumbLoadingItems.push_back(item);
        m_thumbCondition = 1;
    }
    m_thumbLoadingCondition.notify_one();
}

size_t QXMCMediaController::queuedThumbnailCount() {
    std::lock_guard lock(m_thumbLoadingLock);
    return m_thumbLoadingItems.size();
}

void QXMCMediaController::clearThumbnailQueue() {
    std::lock_guard lock(m_thumbLoadingLock);
    m_thumbLoadingItems.clear();
    // While the workers are stopping, the condition must stay at 1, or the thumbnail worker would
    // go on waiting and stopWorkers would never return from join.
    if (m_isBackgroundLive)
        m_thumbCondition = 0;
}

void QXMCMediaController::loadActiveThumbnails() {
    while (m_isBackgroundLive) {
        std::shared_ptr<QXMCItem> item;
        {
            std::unique_lock lock(m_thumbLoadingLock);
            // The wait releases the lock while it sleeps and takes it back before going on. The
            // flag is tested again afterwards because stopWorkers wakes the thread the same way as
            // a new item does.
            m_thumbLoadingCondition.wait(lock, [this] { return m_thumbCondition == 1; });
            if (!m_isBackgroundLive)
                break;
            if (!m_thumbLoadingItems.empty()) {
                // Taken from the back, so the latest request is served first: with 1, 2 and 3
                // queued, 3 is loaded before the others.
                item = m_thumbLoadingItems.back();
                m_thumbLoadingItems.pop_back();
            }
            // Stays at 1 while items remain, so the next pass doesn't sleep; loadThumbnailForIndex
            // raises it again for new ones.
            m_thumbCondition = m_thumbLoadingItems.empty() ? 0 : 1;
        }
        if (item && !item->isThumbnailLoaded()) {
            // Called for its effect of loading the thumbnail, hence the unused result. The lock
            // isn't held here, so the main thread can go on queueing during a slow load.
            item->thumbnailImage();
            std::weak_ptr<bool> alive = m_alive;
            postToMain([this, alive, item] {
                if (alive.lock() && *alive.lock())
                    thumbnailWasLoadedForItem(item);
            });
        }
    }
}

// Runs on the main thread. The item may have left the list while it was loading, and then there is
// nothing to redraw; a thumbnail scrolled out of view isn't redrawn either.
void QXMCMediaController::thumbnailWasLoadedForItem(const std::shared_ptr<QXMCItem>& item) {
    auto found = std::find(m_activeItems.begin(), m_activeItems.end(), item);
    if (found == m_activeItems.end() || !m_mediaView)
        return;
    const Rect rect = m_mediaView->rectAtItemIndex(size_t(found - m_activeItems.begin()));
    if (!rect.intersection(m_mediaView->visibleRect()).isEmpty())
        m_mediaView->setNeedsDisplayInRect(rect);
}

// Runs one step of the search per pass: takes the context, looks for the next match without the
// lock, hands it to the main thread and waits until it has been taken. The pause is cut into ten
// parts of 10 milliseconds so that stopping isn't held up.
void QXMCMediaController::backgroundSearch() {
    while (m_isBackgroundSearchLive) {
        std::shared_ptr<QXMCStorage::SearchContext> context;
        {
            std::unique_lock lock(m_searchLock);
            m_searchCondition.wait(lock, [this] { return m_searchConditionValue == 1; });
            if (!m_isBackgroundSearchLive)
                break;
            // The shared pointer keeps this context alive when onSearch replaces it during the
            // step. Without a context the signal falls to 0 and the next pass sleeps.
            context = m_searchContext;
            m_searchConditionValue = context ? 1 : 0;
        }
        std::shared_ptr<QXMCItem> result = context ? m_storage.searchNextForContext(*context) : nullptr;
        // The hand-over waits until the main thread has taken it, or until the workers stop.
        auto done = std::make_shared<std::pair<std::mutex, std::condition_variable>>();
        // Held by shared pointers and copied into the callback, since the worker may stop waiting
        // and leave this pass before the callback runs.
        auto finished = std::make_shared<bool>(false);
        std::weak_ptr<bool> alive = m_alive;
        postToMain([this, alive, context, result, done, finished] {
            if (auto flag = alive.lock(); flag && *flag)
                foundItem(context, result);
            // Reported even when the controller is going away. The flag is set under the lock the
            // waiter holds while testing it, so the wake-up can't be missed.
            std::lock_guard lock(done->first);
            *finished = true;
            done->second.notify_all();
        });
        {
            std::unique_lock lock(done->first);
            // Waits in slices of 50 milliseconds, because stopWorkers doesn't signal this
            // condition; the lowered flag is noticed at the next slice.
            while (!*finished && m_isBackgroundSearchLive)
                done->second.wait_for(lock, std::chrono::milliseconds(50));
        }
        // One match per pass, then a pause.
        for (int i = 0; i < 10 && m_isBackgroundSearchLive; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// Runs on the main thread, like onSearch, so the context can't be replaced between the two locked
// parts. A null item means that the search has come to its end.
void QXMCMediaController::foundItem(const std::shared_ptr<QXMCStorage::SearchContext>& context,
                                    const std::shared_ptr<QXMCItem>& item) {
    {
        std::lock_guard lock(m_searchLock);
        if (context != m_searchContext)
            return; // a step of a search that has been replaced
    }
    if (item) {
        m_storage.addToSearchFolder(item);
        return;
    }
    if (m_progressIndicator)
        m_progressIndicator->stopAnimation();
    {
        std::lock_guard lock(m_searchLock);
        // Clearing the context ends the search, and the signal drops to 0 so the worker sleeps;
        // during shutdown it stays at 1, which stopWorkers needs to wake the worker.
        m_searchContext = nullptr;
        if (m_isBackgroundSearchLive)
            m_searchConditionValue = 0;
    }
    if (m_mediaView)
        m_mediaView->setNeedsDisplay(true);
}
