#pragma once

#include "media/QXGridImageView.h"
#include "media/QXMCStorage.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/OutlineView.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/WindowController.h"
#include "platform/ui/WindowDelegate.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace platform {
class Button;
class DirectoryMonitor;
class Menu;
class OpenPanel;
class MenuItem;
class ProgressIndicator;
class ScrollView;
class Slider;
class TextField;
class View;
} // namespace platform

class QXDocumentNode;
class QXMCItem;
class QXMCOutlineView;
class QXMCPictureGalleryView;

inline constexpr const char* QXMCItemPboardType = "QXMCItemPboardType";
inline constexpr const char* QXMCItemNamePboardType = "QXMCItemNamePboardType";

// The media library window: an outline of the catalog's folders above a thumbnail gallery of the selected
// category, a property pane for the selected item's name, keywords and favourite flag, and a strip with the
// search field, the status text and the thumbnail-column slider. Two worker threads of its own load the
// thumbnails that the gallery draws (newest request first) and search the catalog one match per pass; their
// results come back through the main queue (the main run loop unless a test installs another).
class QXMCMediaController : public platform::WindowController,
                            public platform::WindowDelegate,
                            public platform::OutlineViewDataSource,
                            public platform::OutlineViewDelegate,
                            public QXGridImageViewDataSource,
                            public QXGridImageViewDelegate,
                            public platform::PasteboardOwner {
public:
    using MainQueue = std::function<void(std::function<void()>)>;
    using ItemList = std::vector<std::shared_ptr<QXMCItem>>;

    QXMCMediaController();
    ~QXMCMediaController() override;

    // The document whose interface options keep the search area; none searches the whole catalog.
    void setDocumentNode(QXDocumentNode* document) { m_document = document; }
    QXDocumentNode* documentNode() const { return m_document; }
    // Installs the queue that hands worker results to the main thread (before the window loads).
    void setMainQueue(MainQueue queue) { m_mainQueue = std::move(queue); }
    // The one view to embed into an inspector sidebar.
    std::shared_ptr<platform::View> containerView();
    std::string inspectorTitle() const;

    QXMCOutlineView& mediaOutline() const { return *m_mediaOutline; }
    QXMCPictureGalleryView& mediaView() const { return *m_mediaView; }
    platform::TextField& searchField() const { return *m_searchControl; }
    platform::TextField& statusText() const { return *m_statusText; }
    platform::Slider& scaleSlider() const { return *m_scaleSlider; }
    platform::TextField& descriptionField() const { return *m_descriptionField; }
    platform::TextField& keywordsField() const { return *m_keywordsField; }
    platform::Button& favoriteButton() const { return *m_favoriteButton; }
    platform::ProgressIndicator& progressIndicator() const { return *m_progressIndicator; }
    const std::shared_ptr<platform::Menu>& searchMenu() const { return m_searchMenu; }
    platform::Button& systemMediaButton() const { return *m_systemMediaButton; }
    const std::shared_ptr<platform::Menu>& systemMediaMenu() const { return m_systemMediaMenu; }

    // Active items: the non-folder items of the first selected category, in the order shown.
    void refreshActiveItems();
    std::shared_ptr<QXMCItem> activeItemAtIndex(size_t index) const;
    size_t countActiveItems() const { return m_activeItems.size(); }
    const ItemList& activeItems() const { return m_activeItems; }
    ItemList activeCategories() const;
    std::shared_ptr<QXMCItem> firstCategory() const;
    void selectCategory(const std::shared_ptr<QXMCItem>& folder);
    void update();
    void updatePropertyView();
    void updateMediaViewZoom();
    // The gallery's double action: the quick view of the first selected picture.
    void quickViewSelectedItem();
    size_t currentThumbColumns() const { return m_currentThumbColumns; }
    ItemList selectedItems() const;
    void arrangeViews();

    // Search (the areas are the root folders that are not smart folders).
    ItemList topAreas();
    std::shared_ptr<QXMCItem> topAreaForName(const std::string& name);
    ItemList allItemsForArea(const std::shared_ptr<QXMCItem>& area);
    void updateSearchField();
    void searchType(platform::MenuItem* item);
    void onSearch();
    bool isSearching();

    // Thumbnails: queued by the gallery while it draws, loaded on the worker thread.
    void loadThumbnailForIndex(size_t index) override;
    void thumbnailWasLoadedForItem(const std::shared_ptr<QXMCItem>& item);
    size_t queuedThumbnailCount();
    // Stops both workers and waits for them (also done on destruction).
    void stopWorkers();

    // Editing, clipboard, drag and drop.
    std::shared_ptr<platform::Menu> menuForItem(const std::shared_ptr<QXMCItem>& item);
    bool validateMenuItem(platform::MenuItem& item) override;
    void copy(platform::MenuItem* item = nullptr);
    void cut(platform::MenuItem* item = nullptr);
    void paste();
    void deleteItems();
    void addToFavorites();
    void removeFromFavorites();
    void removeFromRecent();
    void toggleFavorite(bool on);
    bool isSelectedFavorite();
    std::optional<platform::Image> imageForActiveItemIndex(size_t index);
    std::shared_ptr<QXMCItem> createCategory(const std::shared_ptr<QXMCItem>& category);
    void deleteCategory();
    void renameCategory(const std::shared_ptr<QXMCItem>& folder);
    void addElement(const std::shared_ptr<QXMCItem>& category);
    bool writeItemToPasteboard(const std::shared_ptr<QXMCItem>& item, platform::Pasteboard& pasteboard);
    void resetCatalog();
    // Asks with the critical alert whether to reset the catalog's user part; "Reset" resets the shared storage.
    // Whether it was reset.
    static bool confirmAndResetCatalog();
    // The desktop's media folder of the system-media button's item tag (1 music, 2 videos, else pictures), through
    // the application's "showSystemMedia:" with the media-library mask as the sender's tag.
    static void toggleSystemLibrary(int64_t tag);

    // Connected folders.
    void connectToFolder(const std::shared_ptr<QXMCItem>& parent);
    void modifyFolder(const std::shared_ptr<QXMCItem>& folder);
    void refreshFolder(const std::shared_ptr<QXMCItem>& folder);
    void disconnectFolder(const std::shared_ptr<QXMCItem>& folder);
    bool connectFolderUseCustomFilter() const;
    void setConnectFolderUseCustomFilter(bool on);
    int64_t connectFolderFilter() const;
    void setConnectFolderFilter(int64_t tag);
    std::string connectFolderFilterExtensions() const;
    void setConnectFolderFilterExtensions(const std::string& extensions);
    bool connectFolderRecursive() const;
    void setConnectFolderRecursive(bool on);
    static int64_t tagForMediaType(const std::optional<std::string>& type);
    static std::string mediaTypeForTag(int64_t tag);
    // Re-reads the connected folders whose files changed on disk (the folder monitors call it).
    void connectedFolderChanged(const std::string& itemId);

    // Outline data source and delegate.
    int64_t numberOfChildrenOfItem(platform::OutlineView&, platform::OutlineItem item) override;
    platform::OutlineItem child(platform::OutlineView&, int64_t index, platform::OutlineItem item) override;
    bool isItemExpandable(platform::OutlineView&, platform::OutlineItem item) override;
    platform::PropertyValue objectValueForTableColumnByItem(platform::OutlineView&, platform::TableColumn&,
                                                            platform::OutlineItem item) override;
    void setObjectValueForTableColumnByItem(platform::OutlineView&, const platform::PropertyValue& value,
                                            platform::TableColumn&, platform::OutlineItem item) override;
    uint64_t validateDrop(platform::OutlineView&, platform::DraggingInfo& info, platform::OutlineItem item,
                          int64_t childIndex) override;
    bool acceptDrop(platform::OutlineView&, platform::DraggingInfo& info, platform::OutlineItem item,
                    int64_t childIndex) override;
    void willDisplayCell(platform::OutlineView&, platform::Cell& cell, platform::TableColumn&,
                         platform::OutlineItem item) override;
    bool shouldSelectItem(platform::OutlineView&, platform::OutlineItem item) override;
    bool shouldEditTableColumn(platform::OutlineView&, platform::TableColumn&, platform::OutlineItem item) override;
    void outlineViewSelectionDidChange(platform::OutlineView&) override;
    std::shared_ptr<platform::Menu> outlineViewContextMenuForItem(platform::OutlineItem item);

    // Grid data source.
    size_t numberOfItemsGridImageView(QXGridImageView&) override { return m_activeItems.size(); }
    std::any gridImageViewObjectValueForIndex(QXGridImageView&, size_t index) override;
    std::optional<std::string> gridImageViewInfoForIndex(QXGridImageView&, size_t index) override;
    std::shared_ptr<platform::Menu> gridImageViewMenuForIndex(QXGridImageView&, size_t index) override;
    void gridImageViewPasteboardProvideDataForType(QXGridImageView&, platform::Pasteboard& pasteboard,
                                                   const std::string& type) override;
    uint64_t gridImageViewValidateDropProposedIndex(QXGridImageView&, platform::DraggingInfo& info, size_t) override;
    bool gridImageViewAcceptDropIndex(QXGridImageView&, platform::DraggingInfo& info, size_t) override;

    void pasteboardProvideDataForType(platform::Pasteboard& pasteboard, const std::string& type) override;
    void windowWillClose(platform::Window&) override;

protected:
    std::shared_ptr<platform::Window> makeWindow() override;
    void windowDidLoad() override;

private:
    void registerActions();
    void buildMenus();
    std::shared_ptr<platform::Menu> menuTemplate(const std::vector<std::pair<const char*, const char*>>& entries);
    std::shared_ptr<QXMCItem> representedItem(const platform::MenuItem* item) const;
    QXMCItem* itemOf(platform::OutlineItem item) const { return static_cast<QXMCItem*>(item); }
    std::shared_ptr<QXMCItem> sharedItem(platform::OutlineItem item) const;
    ItemList outlineChildren(QXMCItem* folder);
    void showPropertyView(bool show);
    void sizePropertyPane();
    void propertyAction(platform::UserInterfaceItem* sender);
    void onChangeScale();
    void smartFoldersChanged();
    void postToMain(std::function<void()> work);
    void startWorkers();
    void loadActiveThumbnails();
    void backgroundSearch();
    void foundItem(const std::shared_ptr<QXMCStorage::SearchContext>& context, const std::shared_ptr<QXMCItem>& item);
    void clearThumbnailQueue();
    void linkItemInto(const std::shared_ptr<QXMCItem>& item, const std::shared_ptr<QXMCItem>& category);
    void addFilesTo(const std::vector<std::string>& paths, const std::shared_ptr<QXMCItem>& category);
    bool isSmartRole(const std::shared_ptr<QXMCItem>& item, int role) const;
    std::optional<std::pair<std::string, std::vector<std::string>>> readFilter();
    std::optional<std::string> chooseFolder(const std::optional<std::string>& start);
    void addFilterChoices(platform::OpenPanel& panel) const;
    void takeFilterChoices(const platform::OpenPanel& panel);
    void watchConnectedFolders();

    QXMCStorage& m_storage;
    QXDocumentNode* m_document = nullptr;
    MainQueue m_mainQueue;
    std::shared_ptr<QXMCOutlineView> m_mediaOutline;
    std::shared_ptr<platform::TextField> m_searchControl;
    std::shared_ptr<platform::Button> m_searchAreaButton;
    std::shared_ptr<platform::Button> m_systemMediaButton;
    std::shared_ptr<platform::Menu> m_systemMediaMenu;
    std::shared_ptr<QXMCPictureGalleryView> m_mediaView;
    std::shared_ptr<platform::TextField> m_statusText;
    std::shared_ptr<platform::ProgressIndicator> m_progressIndicator;
    std::shared_ptr<platform::Slider> m_scaleSlider;
    std::shared_ptr<platform::Button> m_propViewCollapser;
    std::shared_ptr<platform::View> m_propViewBox;
    std::shared_ptr<platform::View> m_mainView;
    std::shared_ptr<platform::ScrollView> m_outlineScroll, m_galleryScroll;
    size_t m_currentThumbColumns = 4;
    ItemList m_activeItems;
    std::shared_ptr<platform::TextField> m_nameLabel, m_keywordsLabel;
    std::shared_ptr<platform::TextField> m_descriptionField, m_keywordsField;
    std::shared_ptr<platform::Button> m_favoriteButton;
    std::shared_ptr<platform::Menu> m_cmRecent, m_cmFavorites, m_cmPackages, m_cmPackageItem, m_cmLinkFolder,
        m_cmUserCategory, m_cmUserItem, m_searchMenu;
    std::shared_ptr<platform::View> m_containerView;
    std::vector<platform::NotificationCenter::Token> m_observers;
    std::vector<std::shared_ptr<platform::DirectoryMonitor>> m_monitors;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);

    // Workers: the thumbnail queue with its condition (1: requests queued), the search context with its
    // condition (1: a step to do). Neither lock is held while the storage or the main thread is called.
    std::mutex m_thumbLoadingLock;
    std::condition_variable m_thumbLoadingCondition;
    ItemList m_thumbLoadingItems;
    int m_thumbCondition = 0;
    std::atomic<bool> m_isBackgroundLive = false;
    std::mutex m_searchLock;
    std::condition_variable m_searchCondition;
    std::shared_ptr<QXMCStorage::SearchContext> m_searchContext;
    int m_searchConditionValue = 0;
    std::atomic<bool> m_isBackgroundSearchLive = false;
    std::thread m_thumbnailThread, m_searchThread;
};
