/*
 * Runs the document chooser: a sidebar of template categories and three panes of thumbnails for
 * templates, import sources and recent documents. A category selection or a change in the template
 * storage refills the thumbnails, while updateUI swaps the pane that m_type names into the
 * placeholder view. The buttons and double clicks end in buttonAction, which opens, imports or
 * cancels according to tag, pane and m_mode. In mode 0 a chosen template opens as a new document;
 * in mode 1, the sheet, its path is stored as the default template. The window's views exist only
 * once window() has been called.
 */
#include "shell/QXTemplateController.h"

#include "document/QXDocument.h"
#include "model/QXDocumentNode.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Button.h"
#include "platform/ui/DocumentController.h"
#include "platform/ui/OpenPanel.h"
#include "platform/ui/Panel.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/TableColumn.h"
#include "platform/ui/Window.h"
#include "shell/QXAppController.h"
#include "shell/QXImageBrowserView.h"
#include "shell/QXPreferences.h"
#include "shell/QXTemplateFolder.h"
#include "shell/QXTemplateItem.h"
#include "shell/QXTemplateStorage.h"
#include "utilities/HSZipArchive.h"

#include <filesystem>

namespace fs = std::filesystem;
using platform::PropertyValue;
using platform::Rect;

namespace {

constexpr double WindowWidth = 800, WindowHeight = 540, SidebarWidth = 190, BottomBar = 52, TopBar = 44;

void templateShowAlert(const std::string& title, const std::string& message, const std::string& button) {
    auto alert = std::make_shared<platform::Alert>();
    alert->setMessageText(title);
    alert->setInformativeText(message);
    alert->addButtonWithTitle(button);
    alert->runModal();
}

// Replaces the first "%@" only, and a format without one comes back unchanged. "The template file
// %@ not found." with "/t/a.qxd" becomes "The template file /t/a.qxd not found."
std::string filled(std::string format, const std::string& value) {
    if (auto at = format.find("%@"); at != std::string::npos)
        format.replace(at, 2, value);
    return format;
}

// Tries the entry names in order and returns the first whose data decodes as an image, so an
// unreadable entry falls through to the next. A file that cannot be opened as an archive gives no
// image.
std::optional<platform::Image> zipPreview(const std::string& path) {
    if (auto archive = HSZipArchive::withFilePath(path))
        for (const char* entry : {"preview", "preview.png", "preview.jpg"})
            if (auto data = archive->dataByPath(entry))
                if (auto image = platform::Image::withData(*data))
                    return image;
    return std::nullopt;
}

// Makes one entry for each item in the same order, since buttonAction uses the browser's selected
// index to look up the item list. Missing or non-string texts become empty strings.
std::vector<QXImageBrowserItem> browserItems(const std::vector<PropertyValue::Dictionary>& items) {
    std::vector<QXImageBrowserItem> result;
    for (const auto& item : items) {
        QXImageBrowserItem entry;
        auto text = [&](const char* key) {
            auto found = item.find(key);
            return found != item.end() && found->second.isString() ? found->second.stringValue() : std::string();
        };
        entry.uid = text("imageUID");
        entry.title = text("imageTitle");
        entry.toolTip = text("tooltip");
        if (auto found = item.find("imageRepresentation"); found != item.end() && found->second.isData())
            entry.image = platform::Image::withData(found->second.dataValue());
        result.push_back(std::move(entry));
    }
    return result;
}

// Returns the slot by reference so that sharedController can fill it on first use.
std::shared_ptr<QXTemplateController>& sharedControllerSlot() {
    static std::shared_ptr<QXTemplateController> controller;
    return controller;
}

} // namespace

// The controller is held by a shared_ptr because makeWindow and the sheet call shared_from_this,
// which needs one to exist already.
QXTemplateController& QXTemplateController::sharedController() {
    auto& slot = sharedControllerSlot();
    if (!slot)
        slot = std::make_shared<QXTemplateController>();
    return *slot;
}

// Each call makes a separate controller with its own window, mode and selection, independent of
// the shared one.
std::shared_ptr<QXTemplateController> QXTemplateController::templateController() {
    return std::make_shared<QXTemplateController>();
}

// An empty result means there is no default template; openNewDocumentWithDefaultTemplate then
// makes a blank document.
std::string QXTemplateController::defaultTemplatePath() {
    auto item = QXTemplateStorage::sharedStorage().defaultTemplateItem();
    return item ? item->filePath() : std::string();
}

QXTemplateController::QXTemplateController() {
    auto& center = platform::NotificationCenter::defaultCenter();
    center.addObserver(this, QXTemplateStorageStateDidChangeNotificationName, nullptr,
                       [this](const platform::Notification&) {
                           // Cleared here as well because updateThumbnailView returns early while
                           // no window is loaded, and the cached items would otherwise outlive the
                           // storage change.
                           m_activeItemsValid = false;
                           if (m_tableView)
                               m_tableView->reloadData();
                           updateThumbnailView();
                       });
    // Listens to every window and picks out its own. The loaded test comes first because window()
    // would otherwise create the window just for the comparison.
    center.addObserver(this, platform::WindowDidResignKeyNotification, nullptr,
                       [this](const platform::Notification& notification) {
                           if (isWindowLoaded() && notification.object == window().get())
                               platform::RunLoop::main().performAfterDelay(
                                   this, [this] { updateUI(); }, 0);
                       });
}

QXTemplateController::~QXTemplateController() {
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    // The delayed calls capture this as a plain pointer, so pending ones must not run after
    // destruction.
    platform::RunLoop::main().cancelPreviousPerformRequests(this);
    if (m_tableView) {
        // The delegate goes first: letting the data source go reloads the table, whose selection change would
        // call back into this half-destroyed controller.
        m_tableView->setDelegate(nullptr);
        m_tableView->setDataSource(nullptr);
    }
}

std::shared_ptr<platform::Window> QXTemplateController::makeWindow() {
    // Writes the thumbnail size only when no value is present, so a stored one is kept.
    if (platform::UserDefaults::standardUserDefaults().objectForKey("QXTemplateChooserThumbnailSize").isNull())
        platform::UserDefaults::standardUserDefaults().setObjectForKey(PropertyValue("{172, 200}"),
                                                                       "QXTemplateChooserThumbnailSize");
    auto panel = std::make_shared<platform::Panel>(Rect{0, 0, WindowWidth, WindowHeight},
                                                   platform::Window::Titled | platform::Window::Closable);
    panel->setTitle(platform::localizedString("New Document"));
    auto content = std::make_shared<platform::View>(Rect{0, 0, WindowWidth, WindowHeight});
    // Flipped coordinates put y 0 at the top, so the sidebar starts at TopBar and the buttons sit
    // at WindowHeight - 40.
    content->setFlipped(true);
    panel->setContentView(content);

    // The controller owns m_actions, whose handlers refer back to it; a strong pointer there would
    // form a cycle and keep both alive. Each handler locks the weak pointer and does nothing once
    // the controller is gone.
    std::weak_ptr<WindowController> weak = shared_from_this();
    m_actions = std::make_shared<platform::Responder>();
    auto handle = [&](const std::string& action,
                      std::function<void(QXTemplateController&, platform::UserInterfaceItem*)> work) {
        m_actions->setActionHandler(action, [weak, work](platform::UserInterfaceItem* sender) {
            if (auto controller = std::static_pointer_cast<QXTemplateController>(weak.lock()))
                work(*controller, sender);
        });
    };
    // An action without a sender counts as Cancel.
    handle("buttonAction:", [](QXTemplateController& c, platform::UserInterfaceItem* sender) {
        c.buttonAction(sender ? sender->tag() : CancelTag);
    });
    handle("sourceAction:", [](QXTemplateController& c, platform::UserInterfaceItem*) {
        c.setPanelType(c.segmentControl().selectedSegmentTag());
    });

    m_segmentControl = std::make_shared<platform::SegmentedControl>(Rect{SidebarWidth + 150, 10, 320, 24});
    m_segmentControl->setSegmentCount(3);
    const char* labels[] = {"Templates", "Import", "Recent"};
    // Tag and position are the same number for each segment. updateUI depends on this, as it
    // passes m_type as a segment position and compares it with the selected tag.
    for (int64_t segment = 0; segment < 3; ++segment) {
        m_segmentControl->setLabelForSegment(platform::localizedString(labels[segment]), segment);
        m_segmentControl->setTagForSegment(segment, segment);
    }
    m_segmentControl->setSelectedSegment(0);
    m_segmentControl->setAction("sourceAction:");
    m_segmentControl->setTarget(m_actions);
    content->addSubview(m_segmentControl);

    m_tableView = std::make_shared<platform::TableView>(Rect{0, 0, SidebarWidth, 200});
    m_tableView->addTableColumn(std::make_shared<platform::TableColumn>("title", SidebarWidth - 4));
    m_tableView->setRowHeight(24);
    // Keeps a category selected whenever there are rows, as activeItems rebuilds its list only
    // from a selection.
    m_tableView->setAllowsEmptySelection(false);
    m_tableView->setDataSource(this);
    m_tableView->setDelegate(this);
    auto tableScroll =
        std::make_shared<platform::ScrollView>(Rect{0, TopBar, SidebarWidth, WindowHeight - TopBar - BottomBar});
    tableScroll->setHasVerticalScroller(true);
    tableScroll->setDocumentView(m_tableView);
    content->addSubview(tableScroll);

    const Rect paneFrame{0, 0, WindowWidth - SidebarWidth, WindowHeight - TopBar - BottomBar};
    // Holds one pane at a time; updateUI exchanges its content.
    m_placeholderView =
        std::make_shared<platform::View>(Rect{SidebarWidth, TopBar, paneFrame.width(), paneFrame.height()});
    content->addSubview(m_placeholderView);
    // Stores the browser in the member passed in and returns the scroll view around it. So
    // m_imagesView is the thumbnail browser while m_templatesView is the pane that gets swapped,
    // and likewise for the other two. A double click acts as the Choose button.
    auto makePane = [&](std::shared_ptr<QXImageBrowserView>& browser) {
        browser = std::make_shared<QXImageBrowserView>(Rect{0, 0, paneFrame.width(), paneFrame.height()});
        auto scroll = std::make_shared<platform::ScrollView>(paneFrame);
        scroll->setHasVerticalScroller(true);
        scroll->setDocumentView(browser);
        std::weak_ptr<WindowController> weakSelf = weak;
        browser->onDoubleClick = [weakSelf] {
            if (auto controller = std::static_pointer_cast<QXTemplateController>(weakSelf.lock()))
                controller->buttonAction(ChooseTag);
        };
        return std::static_pointer_cast<platform::View>(scroll);
    };
    m_templatesView = makePane(m_imagesView);
    m_importView = makePane(m_importImageView);
    m_recentView = makePane(m_recentImageView);

    m_existButton =
        platform::Button::buttonWithTitle(platform::localizedString("Open Existing Document..."), "buttonAction:");
    m_existButton->setFrame({12, WindowHeight - 40, 210, 28});
    m_existButton->setTag(OpenExistingTag);
    auto cancel = platform::Button::buttonWithTitle(platform::localizedString("Cancel"), "buttonAction:");
    cancel->setFrame({WindowWidth - 236, WindowHeight - 40, 110, 28});
    cancel->setTag(CancelTag);
    cancel->setKeyEquivalent("\x1b");
    m_chooseButton = platform::Button::buttonWithTitle(platform::localizedString("Choose"), "buttonAction:");
    m_chooseButton->setFrame({WindowWidth - 122, WindowHeight - 40, 110, 28});
    m_chooseButton->setTag(ChooseTag);
    m_chooseButton->setKeyEquivalent("\r");
    // The three buttons share one target and one action and are told apart by their tags in
    // buttonAction.
    for (const auto& button : {m_existButton, cancel, m_chooseButton}) {
        button->setTarget(m_actions);
        content->addSubview(button);
    }

    panel->center();
    return panel;
}

// Null before the window is made and before updateUI has placed the first pane.
platform::View* QXTemplateController::shownPane() const {
    if (!m_placeholderView || m_placeholderView->subviews().empty())
        return nullptr;
    return m_placeholderView->subviews().front().get();
}

void QXTemplateController::selectCategory(size_t row) {
    // Called for its effect: it makes the window, and with it m_tableView, when there is none yet.
    // A row past the end is ignored.
    window();
    if (int64_t(row) < m_tableView->numberOfRows())
        m_tableView->selectRowIndexes({int64_t(row)}, false);
}

void QXTemplateController::showInForm(bool chooserForm) {
    // Must be read before window(), which loads the window and would make this false each time.
    bool firstLoad = !isWindowLoaded();
    auto shown = window();
    if (firstLoad) {
        m_tableView->reloadData();
        // Selects the second category on first load. The selection change reaches
        // updateThumbnailView through the table's delegate and fills the thumbnails.
        selectCategory(1);
    }
    shown->setTitle(platform::localizedString("New Document"));
    m_existButton->setEnabled(chooserForm);
    m_existButton->setHidden(!chooserForm);
    updateUI();
}

// Both window forms reset m_mode before showInForm, because updateUI reads it to decide whether
// the pane switch is visible.
void QXTemplateController::showWelcomePanel() {
    m_mode = 0;
    showInForm(true);
    if (auto* panel = dynamic_cast<platform::Panel*>(window().get()))
        panel->setFloatingPanel(true);
    window()->makeKeyAndOrderFront();
}

void QXTemplateController::showChoosePanel() {
    m_mode = 0;
    showInForm(true);
    window()->makeKeyAndOrderFront();
}

// Mode 1 turns the chooser into a picker for the default template: only the templates pane is
// offered and Open Existing is hidden. The end handler holds the controller weakly, hides the
// window and returns to mode 0, whichever way the sheet ends.
void QXTemplateController::showDefaultTemplateSheetForWindow(platform::Window& parent) {
    m_mode = 1;
    m_type = TemplatesPane;
    showInForm(false);
    std::weak_ptr<WindowController> weak = shared_from_this();
    parent.beginSheet(window(), [weak](int64_t) {
        if (auto controller = std::static_pointer_cast<QXTemplateController>(weak.lock())) {
            controller->window()->orderOut();
            controller->setMode(0);
        }
    });
}

// A sheet is ended through its parent, whose end handler hides the window; a free window is hidden
// directly. m_mode is 0 afterwards, so a caller that needs the old mode must read it first.
void QXTemplateController::closeChooser() {
    auto shown = window();
    if (auto* parent = shown->sheetParent())
        parent->endSheet(*shown, 0);
    else
        shown->orderOut();
    m_mode = 0;
}

// The type changes at once but the pane is swapped on a later pass of the run loop, after the
// click that asked for it has been handled.
void QXTemplateController::setPanelType(int64_t type) {
    m_type = type;
    platform::RunLoop::main().performAfterDelay(
        this, [this] { updateUI(); }, 0);
}

void QXTemplateController::updateUI() {
    if (!isWindowLoaded())
        return;
    m_segmentControl->setHidden(m_mode == 1);
    m_segmentControl->setEnabled(m_mode != 1);
    if (m_mode == 1)
        m_type = TemplatesPane;
    const bool haveRecent = !platform::DocumentController::sharedDocumentController().recentDocumentURLs().empty();
    // Without recent documents the Recent pane gives way to Templates. setPanelType schedules
    // another updateUI, which gets past this test because m_type has changed, so it does not
    // repeat.
    if (!haveRecent && m_type == RecentPane) {
        setPanelType(TemplatesPane);
        return;
    }
    m_segmentControl->setEnabledForSegment(haveRecent, RecentPane);
    if (m_segmentControl->selectedSegmentTag() != m_type)
        m_segmentControl->setSelectedSegment(m_type);
    auto pane = m_type == ImportPane ? m_importView : m_type == RecentPane ? m_recentView : m_templatesView;
    if (m_type == TemplatesPane)
        QXTemplateStorage::sharedStorage().updateDynamicItems();
    // The browser is filled only when its pane is swapped in. A pane already showing is refreshed
    // by updateThumbnailView instead.
    if (shownPane() != pane.get()) {
        for (auto view : m_placeholderView->subviews())
            view->removeFromSuperview();
        pane->setFrame({0, 0, m_placeholderView->frame().width(), m_placeholderView->frame().height()});
        m_placeholderView->addSubview(pane);
        reloadBrowser(Pane(m_type));
    }
    // The pane may have been exchanged, so the keyboard focus order is worked out again.
    window()->recalculateKeyViewLoop();
}

void QXTemplateController::reloadBrowser(Pane pane) {
    if (pane == ImportPane) {
        m_importImageView->setItems(browserItems(importItems()));
        return;
    }
    if (pane == RecentPane) {
        m_recentImageView->setItems(browserItems(recentItems()));
        return;
    }
    // Must come before m_ranges and m_indexes are read, as activeItems fills both along with the
    // items.
    const auto& items = activeItems();
    std::vector<QXImageBrowserItem> entries;
    for (const auto& item : items)
        entries.push_back({item->filePath(), item->title(), item->title(), item->previewImage()});
    std::vector<QXImageBrowserView::Group> groups;
    auto categories = QXTemplateStorage::sharedStorage().categories();
    // Range g and index g describe the same group: where its items lie in the flat list and which
    // category gives the heading. A category index beyond the list yields an empty heading.
    for (size_t g = 0; g < m_ranges.size() && g < m_indexes.size(); ++g)
        groups.push_back({m_ranges[g].first, m_ranges[g].second,
                          m_indexes[g] < categories.size() ? categories[m_indexes[g]]->title() : std::string()});
    m_imagesView->setItems(std::move(entries), std::move(groups));
}

// Returns a cached list that is rebuilt after m_activeItemsValid was cleared. Without a selection
// the previous list is returned as it is. The reference shows new content after a rebuild, so copy
// what must last longer.
const std::vector<std::shared_ptr<QXTemplateItem>>& QXTemplateController::activeItems() {
    if (!m_activeItemsValid && m_tableView && !m_tableView->selectedRowIndexes().empty()) {
        std::set<size_t> rows;
        for (int64_t row : m_tableView->selectedRowIndexes())
            rows.insert(size_t(row));
        // A set hands the used categories back in ascending order, and m_indexes keeps that order
        // to match the ranges.
        std::set<size_t> used;
        m_activeItems = QXTemplateStorage::sharedStorage().itemsForCategoryIndexes(rows, &m_ranges, &used);
        m_indexes.assign(used.begin(), used.end());
        m_activeItemsValid = true;
    }
    return m_activeItems;
}

// Builds the list once and keeps it while it has entries; an empty list is built again on the next
// call. Each build opens the recent files to look for a preview, so the cache spares that work.
const std::vector<PropertyValue::Dictionary>& QXTemplateController::recentItems() {
    if (!m_recentItems.empty())
        return m_recentItems;
    std::set<std::string> titles;
    for (const auto& url : platform::DocumentController::sharedDocumentController().recentDocumentURLs()) {
        if (url.empty())
            continue;
        std::string title = fs::path(url).stem().string();
        // A title already taken gets its folder's name added. "/a/Plan.qxd" and "/b/Plan.qxd" show
        // as "Plan" and "Plan — b"; the first one stays short.
        if (!titles.insert(title).second)
            title += " \u2014 " + fs::path(url).parent_path().filename().string();
        PropertyValue::Dictionary item{{"imageUID", PropertyValue(url)},      {"imageTitle", PropertyValue(title)},
                                       {"imageSubtitle", PropertyValue(url)}, {"selectable", PropertyValue(true)},
                                       {"QXRecentURL", PropertyValue(url)},   {"tooltip", PropertyValue(url)}};
        if (auto image = zipPreview(url))
            item["imageRepresentation"] = PropertyValue(image->pngRepresentation());
        m_recentItems.push_back(std::move(item));
    }
    return m_recentItems;
}

// Reads the import sources from the bundle's property list and caches them. If the file is
// missing, unreadable or not an array, the list stays empty and the next call tries again.
const std::vector<PropertyValue::Dictionary>& QXTemplateController::importItems() {
    if (!m_importItems.empty())
        return m_importItems;
    PropertyValue sources;
    auto path = platform::Bundle::main().pathForResource("import_sources", "plist");
    if (path.empty() || !PropertyValue::fromXMLPropertyListFile(path, sources) || !sources.isArray())
        return m_importItems;
    for (const auto& source : sources.arrayValue()) {
        // Entries without a DocumentType string are dropped, because buttonAction needs it to find
        // the import type.
        if (!source.isDictionary() || !source["DocumentType"].isString())
            continue;
        auto text = [&](const char* key) { return source[key].isString() ? source[key].stringValue() : std::string(); };
        PropertyValue::Dictionary item{
            {"imageUID", PropertyValue(text("DocumentType"))},
            {"imageTitle", PropertyValue(platform::localizedString(text("imageTitle"), "import_sources"))},
            {"selectable", PropertyValue(true)},
            {"DocumentType", PropertyValue(text("DocumentType"))},
            {"tooltip", PropertyValue(platform::localizedString(text("tooltip"), "import_sources"))}};
        if (auto image = platform::Image::named(text("ImageName")))
            item["imageRepresentation"] = PropertyValue(image->pngRepresentation());
        m_importItems.push_back(std::move(item));
    }
    return m_importItems;
}

// Rebuilds the thumbnails after a category or storage change and selects the first one, so Choose
// has something to act on; an empty list gets -1.
void QXTemplateController::updateThumbnailView() {
    if (!isWindowLoaded())
        return;
    m_activeItemsValid = false;
    reloadBrowser(TemplatesPane);
    m_imagesView->setSelectedIndex(m_imagesView->items().empty() ? -1 : 0);
    m_imagesView->scrollSelectionToVisible();
    refreshRecentItems();
    // The Recent browser is refilled only while it is showing, since updateUI fills it whenever it
    // is swapped in.
    if (shownPane() == m_recentView.get()) {
        reloadBrowser(RecentPane);
        m_recentImageView->setSelectedIndex(m_recentImageView->items().empty() ? -1 : 0);
    }
}

int64_t QXTemplateController::numberOfRowsInTableView(platform::TableView&) {
    return int64_t(QXTemplateStorage::sharedStorage().categories().size());
}

PropertyValue QXTemplateController::objectValueForTableColumn(platform::TableView&, platform::TableColumn&,
                                                              int64_t row) {
    // The table row is used directly as the category's index in the storage. Without a category
    // there the cell stays empty.
    auto category = QXTemplateStorage::sharedStorage().categoriesAtIndex(size_t(row));
    return category ? PropertyValue("   " + category->title()) : PropertyValue();
}

void QXTemplateController::tableViewSelectionDidChange(platform::TableView&) {
    updateThumbnailView();
}

// Handles the chooser's buttons and double clicks. Any tag other than OpenExistingTag and
// ChooseTag cancels. For Choose, the pane in m_type decides which list the selected index refers
// to, and an index outside that list does nothing.
void QXTemplateController::buttonAction(int64_t tag) {
    if (tag == OpenExistingTag) {
        window()->orderOut();
        auto panel = std::make_shared<platform::OpenPanel>();
        panel->setCanChooseFiles(true);
        panel->setCanChooseDirectories(false);
        panel->setAllowsMultipleSelection(true);
        if (panel->runModal() == platform::ModalResponseOK)
            QXAppController::sharedController().openFiles(panel->URLs());
        return;
    }
    if (tag != ChooseTag) {
        // Read before closeChooser, which sets m_mode to 0. Cancelling the sheet must not reach
        // endIfNothingIsOpen, which belongs to the free-standing chooser.
        const bool welcome = m_mode == 0;
        closeChooser();
        if (welcome)
            QXAppController::sharedController().endIfNothingIsOpen();
        return;
    }
    if (m_type == RecentPane) {
        const int64_t index = m_recentImageView->selectedIndex();
        if (index < 0 || size_t(index) >= recentItems().size())
            return;
        // Copied out of the cached list, so the string stays valid even if the list is rebuilt
        // while the document opens.
        const std::string url = recentItems()[size_t(index)].at("QXRecentURL").stringValue();
        // The chooser closes only when the document opened; after a failure it stays for another
        // choice.
        if (QXAppController::sharedController().openDocumentFile(url))
            closeChooser();
        return;
    }
    if (m_type == ImportPane) {
        const int64_t index = m_importImageView->selectedIndex();
        if (index < 0 || size_t(index) >= importItems().size())
            return;
        const int64_t type =
            QXAppController::importTypeForDocumentType(importItems()[size_t(index)].at("DocumentType").stringValue());
        // A document type without a positive import number is ignored and the chooser stays open.
        if (type <= 0)
            return;
        closeChooser();
        QXAppController::sharedController().importDocumentType(type);
        return;
    }
    const int64_t index = m_imagesView->selectedIndex();
    const auto& items = activeItems();
    if (index < 0 || size_t(index) >= items.size())
        return;
    // A copy for the same reason as the recent URL: the item list can be rebuilt while the
    // template is being opened.
    const std::string path = items[size_t(index)]->filePath();
    // As a sheet the choice is only recorded in the preferences, and no document is opened.
    if (m_mode == 1) {
        QXPreferences::setDefaultUserTemplate(path);
        platform::UserDefaults::standardUserDefaults().synchronize();
        closeChooser();
        return;
    }
    if (!openNewDocumentWithTemplate(path))
        return;
    closeChooser();
}

std::shared_ptr<QXDocument> QXTemplateController::openNewDocumentWithTemplate(const std::string& path) {
    std::error_code code;
    // An empty path, a missing file and a folder all end in the same alert and a null result. The
    // error_code overloads keep file system errors from throwing.
    if (path.empty() || !fs::exists(path, code) || fs::is_directory(path, code)) {
        templateShowAlert(platform::localizedString("Template cannot be open"),
                          filled(platform::localizedString("The template file %@ not found."), path),
                          platform::localizedString("Close"));
        return nullptr;
    }
    platform::Data data;
    platform::Error error;
    if (!QXDocumentNode::readDocumentFile(path, data, &error)) {
        platform::Alert::alertWithError(error)->runModal();
        return nullptr;
    }
    auto document = std::make_shared<QXDocument>();
    // The type is taken from the file's contents and not from its extension; contents that are not
    // recognised are read as QXPlexmoraDocumentType.
    std::string type = QXDocument::typeForContents(data);
    if (type.empty())
        type = QXPlexmoraDocumentType;
    if (!document->readFromData(data, type, &error)) {
        // An error without a domain is not shown: the method then returns null without an alert.
        if (!error.domain.empty())
            platform::Alert::alertWithError(error)->runModal();
        return nullptr;
    }
    auto& node = *document->documentNode();
    // Converts the time scale only when the preference is on, the scale type is 0 and the layout
    // is not 4.
    if (platform::UserDefaults::standardUserDefaults().boolForKey("QXConvertTimelineScale") &&
        node.timeScaleType() == 0 && node.documentLayout() != 4) {
        node.setTimeScaleTypeWithoutCreatingPMEngine(5);
        // The conversion belongs to opening the template, so it must not remain as a step the user
        // can undo.
        document->undoManager().removeAllActions();
    }
    auto& controller = platform::DocumentController::sharedDocumentController();
    controller.addDocument(document);
    document->makeWindowControllers();
    document->showWindows();
    // Comes after the conversion and the making of the windows, so the new document starts out
    // without unsaved changes.
    document->updateChangeCount(platform::DocumentChangeType::Cleared);
    // Works on a copy of the list, because closing a document can change the controller's own. The
    // new document is already registered and is skipped, so it stays open while untouched new ones
    // close.
    auto documents = controller.documents();
    for (const auto& other : documents) {
        auto untouched = std::dynamic_pointer_cast<QXDocument>(other);
        if (untouched && untouched != document && untouched->isUntouchedNewDocument())
            untouched->close();
    }
    return document;
}

std::shared_ptr<QXDocument> QXTemplateController::openNewDocumentWithDefaultTemplate() {
    const std::string path = defaultTemplatePath();
    // Without any template a blank document serves.
    auto document =
        path.empty() ? QXAppController::sharedController().openUntitledDocument() : openNewDocumentWithTemplate(path);
    // Opening can fail and give null, and only a real document is marked as made from the default
    // template.
    if (document)
        document->setUsesDefaultTemplate(true);
    return document;
}

std::string QXTemplateController::defaultTemplateName() {
    auto item = QXTemplateStorage::sharedStorage().defaultTemplateItem();
    return item ? item->title() : std::string();
}

// Asks for one document and returns its path, or an empty string when the panel is cancelled or
// returns nothing.
std::string QXTemplateController::chooseDocumentPath() {
    auto panel = std::make_shared<platform::OpenPanel>();
    panel->setCanChooseFiles(true);
    panel->setCanChooseDirectories(false);
    panel->setAllowsMultipleSelection(false);
    panel->setAllowedFileTypes({"qxd", "QXD", "zvd", "ZVD", "zvdx", "ZVDX"});
    panel->setMessage(platform::localizedString("Select Plexmora Document"));
    auto& defaults = platform::UserDefaults::standardUserDefaults();
    const std::string last = defaults.stringForKey("QXLastDocumentFolder");
    std::error_code code;
    // The remembered folder is used only while it still exists; otherwise the panel chooses its
    // own starting place.
    if (!last.empty() && fs::is_directory(last, code))
        panel->setDirectoryURL(last);
    if (panel->runModal() != platform::ModalResponseOK || panel->URLs().empty())
        return {};
    // Remembered only after a file was chosen, so cancelling keeps the earlier folder. Choosing
    // "/docs/a/Plan.qxd" stores "/docs/a".
    defaults.setObjectForKey(PropertyValue(fs::path(panel->URLs().front()).parent_path().string()),
                             "QXLastDocumentFolder");
    return panel->URLs().front();
}
