/*
 * Drives the media controller's categories, gallery, search, menus, drag and drop and connected
 * folders against a small catalog. Results of its background work arrive through a main queue that
 * the tests drain by hand, so a test decides when a result takes effect and can look at the state
 * in between. Most tests select a category or item, trigger an action and then read the outcome
 * from the controller, the shared storage or a pasteboard. The last test covers only the static
 * mapping between media kinds and tags.
 */
#include "media/MediaTestSupport.h"

#include "media/QXMCFolder.h"
#include "media/QXMCLink.h"
#include "media/QXMCMediaController.h"
#include "media/QXMCOutlineView.h"
#include "media/QXMCPictureGalleryView.h"
#include "media/QXMCSmartFolder.h"
#include "media/QXMCSystemFolder.h"
#include "model/QXDocumentNode.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/DraggingInfo.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/OpenPanel.h"
#include "platform/ui/ProgressIndicator.h"
#include "platform/ui/Slider.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"

#include <chrono>
#include <deque>
#include <fstream>
#include <mutex>
#include <thread>

using namespace mediatest;
using platform::Pasteboard;

namespace {

// A main queue the test drains itself.
struct FakeMainQueue {
    std::mutex mutex;
    std::deque<std::function<void()>> work;
    std::function<void()> onPost; // runs on the posting thread, before the work is queued
    void post(std::function<void()> item) {
        // The callback runs before the lock is taken, so it may call size() on this queue without
        // blocking itself on the non-recursive mutex.
        if (onPost)
            onPost();
        std::lock_guard lock(mutex);
        work.push_back(std::move(item));
    }
    size_t size() {
        std::lock_guard lock(mutex);
        return work.size();
    }
    // Polls every 2 ms and returns false once the deadline has passed. It waits for at least count
    // entries, so a test that needs an exact number checks size() as well.
    bool waitFor(size_t count, double seconds = 5) {
        auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (size() < count)
            if (std::chrono::steady_clock::now() > end)
                return false;
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return true;
    }
    // Runs the oldest entry on the calling thread. The queue must not be empty, because front()
    // has no check: call waitFor() or size() first.
    void runOne() {
        std::function<void()> item;
        {
            // The lock covers only the removal. The item runs after it is released, so work that
            // posts again, or lets a waiting worker post, does not deadlock.
            std::lock_guard lock(mutex);
            item = std::move(work.front());
            work.pop_front();
        }
        item();
    }
};

struct ControllerTest : CatalogFixture {
    QXMCStorage& storage = QXMCStorage::sharedInstance();
    // Shared with the function given to the controller, so the queue stays alive for as long as a
    // copy of that function does, even past the controller.
    std::shared_ptr<FakeMainQueue> queue = std::make_shared<FakeMainQueue>();
    // The controller gets this as a raw pointer, so the fixture holds it until after TearDown has
    // reset the controller.
    std::shared_ptr<QXDocumentNode> document = std::make_shared<QXDocumentNode>();
    std::shared_ptr<QXMCMediaController> controller;

    void SetUp() override {
        CatalogFixture::SetUp();
        // The slider test writes this key into the shared defaults. Removing it here lets each
        // test start from the default columns, whatever ran before.
        platform::UserDefaults::standardUserDefaults().removeObjectForKey("QXMCUserThumbnailColumnsIB");
        controller = std::make_shared<QXMCMediaController>();
        controller->setDocumentNode(document.get());
        // The queue is captured by value as a shared pointer. Capturing the fixture instead would
        // tie posted work to the lifetime of the test object.
        controller->setMainQueue([q = queue](std::function<void()> work) { q->post(std::move(work)); });
        // Called for its effect and not its result: the tests use the outline, the fields and the
        // slider straight away without asking for the window again.
        controller->window();
    }
    void TearDown() override {
        // The responders capture values, and some references, from the test that set them, so none
        // may stay behind in the shared application for the next test.
        platform::Application::shared().setModalResponder(nullptr);
        // What a test copied must not outlive its controller and catalog.
        Pasteboard::generalPasteboard().clearContents();
        controller.reset();
        CatalogFixture::TearDown();
    }
    void select(const char* identifier) { controller->selectCategory(storage.itemForId(identifier)); }
    std::vector<std::string> activeNames() {
        std::vector<std::string> names;
        for (const auto& item : controller->activeItems())
            names.push_back(item->name());
        return names;
    }
    // Makes a category below the user area. The area is marked as a user item first, since that is
    // the state in which a section takes new categories. createCategory also selects the new
    // category, so a test that needs another one shown must select it afterwards.
    std::shared_ptr<QXMCFolder> userCategory(const std::string& name) {
        auto area = storage.itemForId("AREA-USER");
        area->setUserItem(true);
        auto group = std::dynamic_pointer_cast<QXMCFolder>(controller->createCategory(area));
        // Replaces the name "untitled" that a new category starts with.
        group->setName(name);
        return group;
    }
    // Open panels answer OK with the path.
    static void answerPanelsWith(const std::string& path) {
        platform::Application::shared().setModalResponder([path](platform::Window& w) -> std::optional<int64_t> {
            // The cast is unchecked: while this responder is set, the test may only bring up open
            // panels.
            static_cast<platform::OpenPanel&>(w).setURLs({path});
            return platform::ModalResponseOK;
        });
    }
    // Until the loader has taken every queued request.
    void waitUntilTaken() {
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (controller->queuedThumbnailCount() && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Menu commands name their target by its id in the represented object. A null item leaves that
    // unset, which stands for a command without a target of its own.
    std::shared_ptr<platform::MenuItem> menuItemFor(const char* action, const std::shared_ptr<QXMCItem>& item) {
        auto menuItem = std::make_shared<platform::MenuItem>("x", action);
        if (item)
            menuItem->setRepresentedObject(item->uniqueId());
        return menuItem;
    }
};

} // namespace

TEST_F(ControllerTest, SetUpShowsTheRootsAndTheDefaultColumns) {
    // Four is the default only because SetUp removed the remembered number of columns.
    EXPECT_EQ(controller->scaleSlider().integerValue(), 4);
    EXPECT_EQ(controller->currentThumbColumns(), 4u);
    // The five roots are Clipart, My Items, Recent, Favorites and Search.
    EXPECT_EQ(controller->mediaOutline().numberOfRows(), 5);
    // The window opens on its first category (not a smart folder) and shows its items.
    EXPECT_EQ(controller->activeCategories().size(), 1u);
    EXPECT_EQ(controller->statusText().stringValue(), "5 items");
    EXPECT_FALSE(controller->descriptionField().isEnabled());
    EXPECT_EQ(controller->inspectorTitle(), "Pictures");
    // The search menu: all pictures, a separator, then one entry per area.
    ASSERT_TRUE(controller->searchMenu());
    // Index 0 is the entry for all pictures, 1 the separator, 2 Clipart and 3 My Items, so an
    // area's entry sits two places after its position among the areas.
    EXPECT_EQ(controller->searchMenu()->numberOfItems(), 4);
    EXPECT_EQ(controller->searchMenu()->itemAtIndex(3)->title(), "My Items");
}

TEST_F(ControllerTest, CategoriesShowTheirItemsDepthFirst) {
    select("AREA-CLIP");
    EXPECT_EQ(activeNames(), (std::vector<std::string>{"Dog", "Escape", "Meow", "Robin", "Wildcat"}));
    EXPECT_EQ(controller->statusText().stringValue(), "5 items");
    // A folder without sub-folders cannot expand; the area can.
    auto& outline = controller->mediaOutline();
    // Expandable means having sub-folders, not having items: ANIMALS holds items for the gallery,
    // yet the outline offers nothing to open below it.
    EXPECT_TRUE(controller->isItemExpandable(outline, storage.itemForId("AREA-CLIP").get()));
    EXPECT_FALSE(controller->isItemExpandable(outline, storage.itemForId("ANIMALS").get()));
    storage.addToFavorites(storage.itemForId("DOG"));
    storage.addToFavorites(storage.itemForId("CAT"));
    select("SMART-FAV");
    EXPECT_EQ(activeNames(), (std::vector<std::string>{"Dog", "Wildcat"}));
    // No new select() follows. The count must rise from 2 to 3 because the controller notices the
    // change in the folder it is showing.
    storage.addToFavorites(storage.itemForId("BIRD")); // refreshes the shown smart folder
    EXPECT_EQ(controller->countActiveItems(), 3u);
    storage.removeFromFavorites(storage.itemForId("CAT"));
    storage.removeFromFavorites(storage.itemForId("DOG"));
    // Three favorites less two leave one, which also checks the singular form in the status text.
    EXPECT_EQ(controller->statusText().stringValue(), "1 item");
    // An index past the end gives null and not an error.
    EXPECT_EQ(controller->activeItemAtIndex(9), nullptr);
    // Root areas cannot be renamed in place; a user category below one can.
    auto category = userCategory("Mine");
    // The outline has a single editable name column for this purpose, so the first column stands
    // for the name in both checks.
    EXPECT_FALSE(
        controller->shouldEditTableColumn(outline, *outline.tableColumns()[0], storage.itemForId("AREA-USER").get()));
    EXPECT_TRUE(controller->shouldEditTableColumn(outline, *outline.tableColumns()[0], category.get()));
}

// A screen reader finds the categories in the window's tree, named as the outline shows them, and chooses one by
// pressing its row: the gallery then shows its items, as after a click.
TEST_F(ControllerTest, CategoriesAreReadAndChosenThroughAccessibility) {
    auto& outline = controller->mediaOutline();
    std::vector<std::string> titles;
    // The rows are fetched again for each later step as well, so that no row pointer is kept
    // across a change of selection.
    for (auto* row : outline.accessibilityChildElements())
        titles.push_back(row->accessibilityAttributeValue(platform::AccessibilityTitleAttribute).stringValue());
    EXPECT_EQ(titles, (std::vector<std::string>{"Clipart", "My Items", "Recent", "Favorites", "Search"}));
    const std::string tree = platform::AccessibilityTreeDescription(controller->window().get());
    EXPECT_NE(tree.find("AXOutline [outline]\n"), std::string::npos) << tree;
    EXPECT_NE(tree.find("AXRow \"Clipart\" [row]\n"), std::string::npos) << tree;

    // The window already opens on Clipart, so pressing that row first would prove nothing. Moving
    // to My Items makes the second press a real change.
    outline.accessibilityChildElements().at(1)->accessibilityPerformAction(platform::AccessibilityPressAction);
    EXPECT_NE(activeNames(), (std::vector<std::string>{"Dog", "Escape", "Meow", "Robin", "Wildcat"}));
    outline.accessibilityChildElements().at(0)->accessibilityPerformAction(platform::AccessibilityPressAction);
    EXPECT_EQ(activeNames(), (std::vector<std::string>{"Dog", "Escape", "Meow", "Robin", "Wildcat"}));
    // The gallery offers one accessible child for each of the five items shown.
    EXPECT_EQ(controller->mediaView().accessibilityChildElements().size(), 5u);
    EXPECT_TRUE(outline.accessibilityChildElements()
                    .at(0)
                    ->accessibilityAttributeValue(platform::AccessibilitySelectedAttribute)
                    .boolValue());
}

TEST_F(ControllerTest, PropertyPaneEditsTheSelectedItem) {
    select("ANIMALS");
    // Index 0 is Dog, the first of the five names in ANIMALS. Selecting it is what fills and
    // enables the property fields.
    controller->mediaView().selectItemAtIndex(0);
    EXPECT_TRUE(controller->descriptionField().isEnabled());
    EXPECT_EQ(controller->descriptionField().stringValue(), "Dog");
    EXPECT_EQ(controller->keywordsField().stringValue(), "pets cats friend");
    controller->keywordsField().setStringValue("good boy");
    // Setting the text alone does not store it. Sending the action is what an ended edit would do,
    // and this is the step that writes the value to the item.
    controller->keywordsField().sendAction();
    EXPECT_EQ(storage.itemForId("DOG")->stringAttribute("Keywords"), "good boy");
    // The state is set before the action is sent, because the controller reads from the button
    // whether to add or remove the favorite.
    controller->favoriteButton().cell().setState(platform::ControlStateValue::On);
    controller->favoriteButton().sendAction();
    EXPECT_TRUE(storage.inFavorites(*storage.itemForId("DOG")));
    EXPECT_TRUE(controller->isSelectedFavorite());
    // The slider sets the columns and remembers them.
    controller->scaleSlider().setDoubleValue(2);
    controller->scaleSlider().sendAction();
    EXPECT_EQ(platform::UserDefaults::standardUserDefaults().integerForKey("QXMCUserThumbnailColumnsIB"), 2);
}

TEST_F(ControllerTest, ThumbnailsLoadNewestRequestFirst) {
    // The first picture is much larger than the others, 2000 by 2000 pixels against 300 by 300, so
    // that loading it takes long enough for the later requests to pile up behind it.
    writePicture(folder.file("big.png"), 2000, 2000);
    auto category = userCategory("Queue");
    category->addSubitem(storage.addLinkToFile(folder.file("big.png")));
    for (int i = 0; i < 4; ++i) {
        const std::string path = folder.file("small" + std::to_string(i) + ".png");
        writePicture(path, 300, 300);
        category->addSubitem(storage.addLinkToFile(path));
    }
    controller->selectCategory(category);
    ASSERT_EQ(controller->countActiveItems(), 5u);
    // Each hand-over is posted right after its thumbnail was made: record the order of loading.
    std::vector<std::string> loaded;
    auto items = controller->activeItems();
    // The callback runs on the thread that posts, before the entry is queued, and looks for items
    // that are loaded but not yet noted. Since one thumbnail is made per hand-over, each call adds
    // the newest one, and the vector ends up in loading order.
    queue->onPost = [&] {
        for (const auto& item : items)
            if (item->isThumbnailLoaded() && std::find(loaded.begin(), loaded.end(), item->name()) == loaded.end())
                loaded.push_back(item->name());
    };
    // The first request keeps the loader busy while the others queue up; they are served last in, first out.
    controller->loadThumbnailForIndex(0);
    // Without this wait the request for big.png could still be queued when the others arrive, and
    // being the oldest it would then be served last.
    waitUntilTaken();
    for (size_t index = 1; index < 5; ++index)
        controller->loadThumbnailForIndex(index);
    controller->loadThumbnailForIndex(99); // outside the active items: ignored
    // Index 99 adds nothing, so five hand-overs are due: one for each of the indexes 0 to 4.
    ASSERT_TRUE(queue->waitFor(5, 30));
    // Requests 1, 2, 3 and 4 were queued in that order and come back as 4, 3, 2, 1. Index 4 is
    // small3.png, because index 0 is big.png. Reading the vector here needs no lock: each callback
    // ends before its entry is queued, and waitFor() has seen five entries under the mutex.
    EXPECT_EQ(loaded, (std::vector<std::string>{"big.png", "small3.png", "small2.png", "small1.png", "small0.png"}));
    while (queue->size())
        queue->runOne();
    EXPECT_EQ(controller->queuedThumbnailCount(), 0u);
    // A request for a loaded item is skipped without a hand-over.
    controller->loadThumbnailForIndex(1);
    // Nothing signals that a request was skipped, so the loader gets a short time in which a wrong
    // hand-over would show up.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(queue->size(), 0u);
    // The callback refers to local variables of this test, while the queue lives on in the
    // fixture. Clearing it keeps a later post from reaching them after the test body has ended.
    queue->onPost = nullptr;
}

TEST_F(ControllerTest, ChangingTheCategoryDropsQueuedRequests) {
    writePicture(folder.file("big.png"), 2000, 2000);
    writePicture(folder.file("other.png"), 300, 300);
    auto category = userCategory("Queue");
    category->addSubitem(storage.addLinkToFile(folder.file("big.png")));
    category->addSubitem(storage.addLinkToFile(folder.file("other.png")));
    controller->selectCategory(category);
    controller->loadThumbnailForIndex(0);
    // The first request must be in the loader's hands before the category changes. If it were
    // still queued it would be dropped with the second, and the wait for one hand-over below would
    // time out.
    waitUntilTaken();
    controller->loadThumbnailForIndex(1);
    select("ANIMALS");
    EXPECT_EQ(controller->queuedThumbnailCount(), 0u);
    // The thumbnail already being made is not cancelled, so its hand-over still arrives. The
    // dropped request for other.png adds none, even after the extra pause, hence exactly one
    // entry.
    ASSERT_TRUE(queue->waitFor(1, 30));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(queue->size(), 1u);
    queue->runOne(); // its item is no longer shown: nothing happens
}

TEST_F(ControllerTest, SearchHandsOverOneMatchPerPass) {
    // The blanks, the line break and the capitals are deliberate: the search trims the keyword and
    // ignores case, so this finds the same as "cat".
    controller->searchField().setStringValue("  CAT \n");
    controller->onSearch();
    EXPECT_TRUE(controller->isSearching());
    EXPECT_TRUE(controller->progressIndicator().isAnimating());
    EXPECT_EQ(controller->firstCategory(), storage.searchFolder());
    // The worker waits for each hand-over: exactly one is pending at a time.
    ASSERT_TRUE(queue->waitFor(1));
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    EXPECT_EQ(queue->size(), 1u);
    queue->runOne();
    EXPECT_EQ(storage.searchFolder()->subitems().size(), 1u);
    ASSERT_TRUE(queue->waitFor(1));
    queue->runOne();
    ASSERT_TRUE(queue->waitFor(1));
    queue->runOne(); // the end of the search
    std::set<std::string> found;
    for (const auto& item : storage.searchFolder()->subitems())
        found.insert(item->uniqueId());
    // Wildcat matches by its name and Dog by its keywords, "pets cats friend". A set is compared
    // because the order of the matches is not the point here.
    EXPECT_EQ(found, (std::set<std::string>{"CAT", "DOG"}));
    EXPECT_FALSE(controller->isSearching());
    EXPECT_FALSE(controller->progressIndicator().isAnimating());
    EXPECT_EQ(controller->countActiveItems(), 2u);
}

TEST_F(ControllerTest, ANewSearchDropsTheStaleStepsOfTheOld) {
    controller->searchField().setStringValue("cat");
    controller->onSearch();
    ASSERT_TRUE(queue->waitFor(1));
    controller->searchField().setStringValue("robin");
    controller->onSearch();
    // The oldest entry runs first, and it was posted before the second search began, so this is
    // surely a step of the old one. It must recognise that it is stale, or a match for "cat" would
    // land among the results for "robin".
    queue->runOne(); // a match of the old search: dropped
    EXPECT_TRUE(storage.searchFolder()->subitems().empty());
    // The flag goes down only when the end step has run from this queue, so the loop drains
    // however many steps are left. If nothing arrives in time, the assertion leaves the test
    // instead of looping forever.
    while (controller->isSearching()) {
        ASSERT_TRUE(queue->waitFor(1));
        queue->runOne();
    }
    ASSERT_EQ(storage.searchFolder()->subitems().size(), 1u);
    EXPECT_EQ(storage.searchFolder()->subitems().front()->uniqueId(), "BIRD");
    // An empty keyword ends at once with an empty Search folder.
    controller->searchField().setStringValue("   ");
    controller->onSearch();
    // The indicator is already still before the queue is drained. One last hand-over is posted all
    // the same, and the search counts as ended once that has run.
    EXPECT_FALSE(controller->progressIndicator().isAnimating());
    ASSERT_TRUE(queue->waitFor(1));
    queue->runOne();
    EXPECT_FALSE(controller->isSearching());
    EXPECT_TRUE(storage.searchFolder()->subitems().empty());
}

TEST_F(ControllerTest, SearchAreasAreChosenAndChosenAgainForTheWholeCatalog) {
    // Index 2 is the Clipart entry, after the entry for all pictures and the separator.
    auto clip = controller->searchMenu()->itemAtIndex(2);
    controller->searchType(clip.get());
    EXPECT_EQ(document->userInterfaceOptions()["QXSearchMediaArea"].stringValue(), "Clipart");
    // Validating also refreshes the check mark, so the state is read only after this call.
    EXPECT_TRUE(controller->validateMenuItem(*clip));
    EXPECT_EQ(clip->state(), platform::ControlStateValue::On);
    controller->searchType(clip.get());
    // The second choice removes the key instead of storing an empty name. count() is used because
    // operator[] would itself insert the missing key.
    EXPECT_EQ(document->userInterfaceOptions().count("QXSearchMediaArea"), 0u);
    // An area that has gone restricts nothing; an area without items ends the search at once.
    document->userInterfaceOptions()["QXSearchMediaArea"] = "Gone";
    // An unknown name gives a null area, and a null area stands for the whole catalog, so all five
    // items are searched. An existing but empty area gives an empty list, which is a different
    // case.
    EXPECT_EQ(controller->topAreaForName("Gone"), nullptr);
    EXPECT_EQ(controller->allItemsForArea(nullptr).size(), 5u);
    EXPECT_TRUE(controller->allItemsForArea(storage.itemForId("AREA-USER")).empty());
}

TEST_F(ControllerTest, StoppingWhileAHandOverWaitsEndsCleanly) {
    // The letter occurs in Dog and Robin, so the worker has a match to hand over and then waits
    // for this thread to run it.
    controller->searchField().setStringValue("o");
    controller->onSearch();
    ASSERT_TRUE(queue->waitFor(1));
    auto start = std::chrono::steady_clock::now();
    controller.reset(); // the worker waits for its hand-over: it must still stop
    // The queue is not drained during the reset, so the worker's wait can end only because the
    // controller releases it. The limit turns a wait that merely times out into a failure.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    const size_t before = storage.searchFolder()->subitems().size();
    while (queue->size())
        queue->runOne(); // work left behind does nothing
    // The entry left behind runs after its controller is gone, while the storage is still there.
    // The unchanged count shows that it did not add its match anyway.
    EXPECT_EQ(storage.searchFolder()->subitems().size(), before);
}

TEST_F(ControllerTest, CopyPutsTheIdTheNameAndForPicturesTheirData) {
    select("ANIMALS");
    auto& pasteboard = Pasteboard::generalPasteboard();
    controller->mediaView().selectItemAtIndex(2); // Meow, a sound
    controller->copy();
    EXPECT_EQ(pasteboard.stringForType(QXMCItemPboardType), "SOUND");
    EXPECT_EQ(pasteboard.stringForType(QXMCItemNamePboardType), "Meow");
    // A sound offers only its id and name. Checking this before the picture is copied also makes
    // sure that the TIFF found later comes from the second copy.
    EXPECT_FALSE(pasteboard.availableTypeFromArray({platform::PasteboardTypeTIFF}));
    controller->mediaView().selectItemAtIndex(4); // Wildcat
    controller->copy();
    EXPECT_EQ(pasteboard.stringForType(QXMCItemPboardType), "CAT");
    auto tiff = pasteboard.dataForType(platform::PasteboardTypeTIFF);
    ASSERT_TRUE(tiff);
    EXPECT_TRUE(platform::Image::withData(*tiff));
}

TEST_F(ControllerTest, PasteLinksIntoCategoriesOnceAndNotIntoRecent) {
    auto category = userCategory("Pets");
    select("ANIMALS");
    controller->mediaView().selectItemAtIndex(4);
    controller->copy();
    controller->selectCategory(category);
    auto paste = menuItemFor("paste:", nullptr);
    // Paste needs no represented object: it acts on the category being shown.
    EXPECT_TRUE(controller->validateMenuItem(*paste));
    controller->paste();
    // The category already links to this item, so the second paste must change nothing.
    controller->paste();
    ASSERT_EQ(category->subitems().size(), 1u);
    EXPECT_TRUE(category->subitems().front()->isLink());
    EXPECT_EQ(storage.allLinks().size(), 1u); // the refused second link went again
    select("SMART-FAV");
    controller->paste();
    // Favorites hold the catalog item itself, while a user category gets a link to it. That is why
    // the pointers are compared here and isLink() is checked above.
    EXPECT_EQ(storage.favoritesFolder()->subitems().front(), storage.itemForId("CAT"));
    select("SMART-RECENT");
    EXPECT_FALSE(controller->validateMenuItem(*paste));
    controller->paste();
    EXPECT_TRUE(storage.recentFolder()->subitems().empty());
    // File names become items of the category; missing files are skipped.
    writePicture(folder.file("new.png"), 3, 3);
    // Declaring the new type replaces the copied item on the general pasteboard, so the next paste
    // sees file names only.
    Pasteboard::generalPasteboard().declareTypes({platform::PasteboardTypeFileNames}, nullptr);
    Pasteboard::generalPasteboard().writeFileNames({folder.file("missing.png"), folder.file("new.png")});
    controller->selectCategory(category);
    controller->paste();
    // One link from before plus new.png make two.
    EXPECT_EQ(category->subitems().size(), 2u);
}

TEST_F(ControllerTest, MenusAndTheirValidation) {
    auto category = userCategory("Pets");
    select("ANIMALS");
    auto cat = storage.itemForId("CAT");
    auto menu = controller->menuForItem(cat);
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->itemAtIndex(0)->action(), "copy:");
    EXPECT_EQ(menu->itemAtIndex(0)->representedObject().stringValue(), "CAT");
    EXPECT_TRUE(controller->validateMenuItem(*menuItemFor("copy:", cat)));
    EXPECT_FALSE(controller->validateMenuItem(*menuItemFor("delete:", cat))); // packaged
    controller->mediaView().selectItemAtIndex(4);
    controller->deleteItems();
    // The command is disabled for packaged items, and calling the action directly past the menu
    // must not remove the item either.
    EXPECT_TRUE(storage.itemForId("CAT"));
    EXPECT_FALSE(controller->validateMenuItem(*menuItemFor("copy:", storage.itemForId("ANIMALS"))));
    EXPECT_TRUE(controller->validateMenuItem(*menuItemFor("addElement:", storage.itemForId("ANIMALS"))));
    EXPECT_TRUE(controller->validateMenuItem(*menuItemFor("createCategory:", category)));
    EXPECT_TRUE(controller->validateMenuItem(*menuItemFor("deleteCategory:", category)));
    // This command is for folders connected to the disk. An ordinary user category has nothing to
    // read again.
    EXPECT_FALSE(controller->validateMenuItem(*menuItemFor("refreshFolder:", category)));
    EXPECT_FALSE(controller->validateMenuItem(*menuItemFor("copy:", nullptr)));
    select("SMART-RECENT");
    // While Recent is shown, a folder gets no menu at all, and an item's menu carries the command
    // that takes it out of Recent.
    EXPECT_EQ(controller->menuForItem(storage.itemForId("ANIMALS")), nullptr);
    EXPECT_EQ(controller->menuForItem(cat)->itemAtIndex(3)->action(), "removeFromRecent:");
    // A new category takes its parent's icons and the name "untitled", and is selected.
    category->setAttributeValue("Icon", "mmcatalog_sysfolder");
    auto sub = controller->createCategory(category);
    EXPECT_EQ(sub->name(), "untitled");
    EXPECT_EQ(sub->stringAttribute("Icon"), "mmcatalog_sysfolder");
    EXPECT_EQ(controller->firstCategory(), sub);
}

// The application's own root list: the User section is the user's (read-only as every root), so its context menu
// creates categories and connects folders there; the packaged Clip Art section takes neither.
struct ApplicationRootTest : ControllerTest {
    void writeBundle() override {
        ControllerTest::writeBundle();
        // The base class writes its bundle first and this list then replaces the root list in it.
        // Without overwrite_existing, copy_file reports an error when the target is already there.
        fs::copy_file(fs::path(savedResources) / "qxmcroot.plist", resources / "qxmcroot.plist",
                      fs::copy_options::overwrite_existing);
    }
};

TEST_F(ApplicationRootTest, TheUserSectionTakesCategoriesAndFolders) {
    auto user = storage.itemForId("MMC-AREA-USER");
    auto clipArt = storage.itemForId("MMC-AREA-CLIPART");
    ASSERT_TRUE(user && clipArt);
    // The two flags are independent and both are set: being a user item lets the section take new
    // children, while being read-only keeps the section itself from being renamed or deleted. The
    // table below follows from this pair.
    EXPECT_TRUE(user->isUserItem());
    EXPECT_TRUE(user->isReadOnly());
    const struct {
        const char* area;
        const char* action;
        bool enabled;
    } cases[] = {
        {"MMC-AREA-USER", "createCategory:", true},   {"MMC-AREA-USER", "connectToFolder:", true},
        {"MMC-AREA-USER", "addElement:", true},       {"MMC-AREA-USER", "renameCategory:", false},
        {"MMC-AREA-USER", "deleteCategory:", false},  {"MMC-AREA-CLIPART", "createCategory:", false},
        {"MMC-AREA-CLIPART", "connectToFolder:", false},
    };
    for (const auto& c : cases) {
        // The item is looked up and selected anew for each case, so that menu and validation refer
        // to the same section.
        auto area = storage.itemForId(c.area);
        controller->selectCategory(area);
        auto menu = controller->menuForItem(area);
        ASSERT_TRUE(menu) << c.area;
        std::shared_ptr<platform::MenuItem> found;
        for (const auto& item : menu->itemArray())
            if (item->action() == c.action)
                found = item;
        // An entry that is missing and one that is disabled are different outcomes. The entry must
        // be in the menu, even in the Clip Art section where it is off.
        ASSERT_TRUE(found) << c.area << " " << c.action;
        EXPECT_EQ(controller->validateMenuItem(*found), c.enabled) << c.area << " " << c.action;
    }
    // A right click on the User row shows the menu of user categories, its entries enabled as they validate.
    auto& outline = controller->mediaOutline();
    const int64_t row = outline.rowForItem(user.get());
    // A negative row would mean that the section is not shown, and the point computed from it
    // would be meaningless.
    ASSERT_GE(row, 0);
    const platform::Rect rect = outline.rectOfRow(row);
    // The event takes its position relative to the window, so the middle of the row is converted
    // out of the outline's own coordinates first.
    const platform::Point at = outline.convertPointToView({rect.midX(), rect.midY()}, nullptr);
    std::vector<std::pair<std::string, bool>> shown;
    platform::Application::shared().setMenuResponder([&](const platform::Menu& menu) {
        for (const auto& item : menu.itemArray())
            if (!item->isSeparatorItem() && item->action() != "paste:") // Paste follows the pasteboard
                shown.emplace_back(item->title(), item->isEnabled());
        return int64_t(-1);
    });
    outline.rightMouseDown(
        platform::Event::mouseEvent(platform::EventType::RightMouseDown, at, 0, 0, outline.window()));
    // TearDown clears the modal responder but not this one, which refers to the local list.
    platform::Application::shared().setMenuResponder(nullptr);
    // Titles, order and enabled state are compared together, with separators and Paste left out.
    EXPECT_EQ(shown, (std::vector<std::pair<std::string, bool>>{{"New Category", true},
                                                                {"Rename Category", false},
                                                                {"Delete Category", false},
                                                                {"Add File...", true},
                                                                {"Connect Folder...", true}}));
}

TEST_F(ControllerTest, DropRulesOfTheOutlineAndTheGallery) {
    auto category = userCategory("Pets");
    auto& outline = controller->mediaOutline();
    auto pasteboard = Pasteboard::pasteboardWithUniqueName();
    // A pasteboard of its own keeps the drag apart from whatever the general pasteboard holds.
    pasteboard->declareTypes({QXMCItemPboardType}, nullptr);
    pasteboard->setStringForType("CAT", QXMCItemPboardType);
    platform::DraggingInfo fromGrid(*pasteboard, nullptr, {0, 0}, platform::DragOperationEvery,
                                    &controller->mediaView());
    const auto drop = [&](platform::DraggingInfo& info, const char* identifier) {
        // An index of -1 means a drop onto the item itself, and 0 or more a place between its
        // children.
        return controller->validateDrop(outline, info, storage.itemForId(identifier).get(), -1);
    };
    EXPECT_EQ(drop(fromGrid, "ANIMALS"), platform::DragOperationNone); // its own parent
    EXPECT_EQ(drop(fromGrid, "SMART-FAV"), platform::DragOperationGeneric);
    EXPECT_EQ(controller->validateDrop(outline, fromGrid, category.get(), -1), platform::DragOperationLink);
    // Same category and same drag as the line before: only the position differs, and a place
    // between children is refused.
    EXPECT_EQ(controller->validateDrop(outline, fromGrid, category.get(), 0), platform::DragOperationNone);
    EXPECT_EQ(drop(fromGrid, "SMART-RECENT"), platform::DragOperationNone);
    EXPECT_TRUE(controller->acceptDrop(outline, fromGrid, category.get(), -1));
    EXPECT_EQ(category->subitems().size(), 1u);
    // Files from elsewhere: refused by Favorites and the smart folders, linked into categories.
    writePicture(folder.file("f.png"), 3, 3);
    auto files = Pasteboard::pasteboardWithUniqueName();
    files->declareTypes({platform::PasteboardTypeFileNames}, nullptr);
    files->writeFileNames({folder.file("f.png")});
    platform::DraggingInfo fromFinder(*files, nullptr, {0, 0}, platform::DragOperationEvery);
    EXPECT_EQ(drop(fromFinder, "SMART-FAV"), platform::DragOperationNone);
    EXPECT_EQ(drop(fromFinder, "SMART-SEARCH"), platform::DragOperationNone);
    EXPECT_EQ(controller->validateDrop(outline, fromFinder, category.get(), -1), platform::DragOperationLink);
    EXPECT_TRUE(controller->acceptDrop(outline, fromFinder, category.get(), -1));
    // The link to Wildcat and the item for f.png make two.
    EXPECT_EQ(category->subitems().size(), 2u);
    // An item id without file names from another source is refused.
    platform::DraggingInfo idElsewhere(*pasteboard, nullptr, {0, 0}, platform::DragOperationEvery);
    // This drag reads the very pasteboard that was accepted from the gallery above. The difference
    // is the missing source, so the id alone does not admit a drop.
    EXPECT_EQ(controller->validateDrop(outline, idElsewhere, category.get(), -1), platform::DragOperationNone);
    // The gallery takes files into the category it shows.
    controller->selectCategory(category);
    auto& grid = controller->mediaView();
    // The gallery has no target item to pass: the category being shown decides, which is why the
    // selection changes between the two checks.
    EXPECT_EQ(controller->gridImageViewValidateDropProposedIndex(grid, fromFinder, 0), platform::DragOperationLink);
    select("SMART-FAV");
    EXPECT_EQ(controller->gridImageViewValidateDropProposedIndex(grid, fromFinder, 0), platform::DragOperationNone);
}

TEST_F(ControllerTest, GalleryDragsCarryTheIdAndTheirPictureOnlyWhenAsked) {
    select("ANIMALS");
    auto& grid = controller->mediaView();
    grid.selectItemAtIndex(4);
    auto& drag = Pasteboard::pasteboardWithName("Drag");
    // This only promises the picture. The TIFF type is listed at once, but its data is made when
    // somebody asks for it.
    ASSERT_TRUE(grid.writeItemAtIndexToPasteboard(4, drag));
    EXPECT_EQ(drag.stringForType(QXMCItemPboardType), "CAT");
    EXPECT_TRUE(drag.types() == (std::vector<std::string>{platform::PasteboardTypeTIFF, QXMCItemPboardType}));
    // Starting a drag is not yet a use of the item. Only a receiver that fetches the picture makes
    // it recent, so an abandoned drag leaves Recent unchanged.
    EXPECT_TRUE(storage.recentFolder()->subitems().empty());
    auto tiff = drag.dataForType(platform::PasteboardTypeTIFF); // the receiver asks: now it becomes recent
    ASSERT_TRUE(tiff);
    auto picture = platform::Image::withData(*tiff);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->representations().front()->pixelsWide(), 40);
    ASSERT_EQ(storage.recentFolder()->subitems().size(), 1u);
    EXPECT_EQ(storage.recentFolder()->subitems().front()->uniqueId(), "CAT");
}

TEST_F(ControllerTest, ConnectedFoldersFollowTheFilterAndAreRefreshed) {
    auto category = userCategory("Links");
    fs::path root = folder.path() / "sounds";
    fs::create_directories(root);
    std::ofstream(root / "a.wav") << "RIFF";
    std::ofstream(root / "b.mp3") << "ID3";
    // A single letter is no real picture, but the filters here go by the extension, so the file
    // still counts as a PNG.
    std::ofstream(root / "c.png") << "x";
    controller->setConnectFolderUseCustomFilter(false);
    // Tag 1 is SOUND, so a.wav and b.mp3 come in and c.png stays out: two children.
    controller->setConnectFolderFilter(1);
    controller->setConnectFolderRecursive(false);
    answerPanelsWith(root.string());
    controller->connectToFolder(category);
    auto connected = std::dynamic_pointer_cast<QXMCSystemFolder>(controller->firstCategory());
    ASSERT_TRUE(connected);
    EXPECT_EQ(connected->stringAttribute("MediaFileType"), "SOUND");
    EXPECT_EQ(connected->stringAttribute("Icon"), "mmcatalog_sysfolder");
    EXPECT_EQ(connected->subitems().size(), 2u);
    EXPECT_TRUE(controller->validateMenuItem(*menuItemFor("refreshFolder:", connected)));
    // Changing nothing keeps the children; a custom filter reloads from scratch.
    auto before = connected->subitems();
    controller->modifyFolder(connected);
    // The vectors hold shared pointers, so equality means the very same child objects and not
    // merely the same files.
    EXPECT_EQ(connected->subitems(), before);
    controller->setConnectFolderUseCustomFilter(true);
    // This does not touch the connected folder yet. It becomes the first suggestion in the panel's
    // extension choice, while the filter choice is still preset from the folder itself.
    controller->setConnectFolderFilterExtensions("*.png");
    platform::Application::shared().setModalResponder([&](platform::Window& w) -> std::optional<int64_t> {
        // modifyFolder presets the panel's choices from the folder; the user then switches to the custom filter
        // and the sub-folders.
        auto& panel = static_cast<platform::OpenPanel&>(w);
        EXPECT_EQ(panel.selectedChoice("filter"), "1");
        EXPECT_EQ(panel.selectedChoice("recursive"), "false");
        EXPECT_EQ(panel.choices().size(), 3u);
        // The size is tested again because an EXPECT goes on after a failure and the indexing
        // below would then run past the end. An ASSERT cannot be used in a lambda that returns a
        // value.
        if (panel.choices().size() == 3) {
            // One option for each media kind, with the tags 0 to 5 as their values.
            EXPECT_EQ(panel.choices()[0].options.size(), 6u);
            EXPECT_EQ(panel.choices()[1].options.front().first, "*.png");
        }
        // Tag 5 is OTHER, the choice under which the typed extensions count.
        panel.setSelectedChoice("filter", "5");
        panel.setSelectedChoice("extensions", "*.png *.wav");
        panel.setSelectedChoice("recursive", "true");
        panel.setURLs({root.string()});
        return platform::ModalResponseOK;
    });
    controller->modifyFolder(connected);
    EXPECT_EQ(connected->stringAttribute("MediaFileType"), "OTHER");
    EXPECT_EQ(connected->filterTypes(), (std::vector<std::string>{"png", "wav"}));
    EXPECT_TRUE(connected->isRecursiveLoading());
    EXPECT_TRUE(controller->connectFolderUseCustomFilter());
    EXPECT_EQ(controller->connectFolderFilterExtensions(), "*.png *.wav");
    // Now a.wav and c.png match and b.mp3 no longer does, so the number is again two but the
    // children are different ones.
    EXPECT_EQ(connected->subitems().size(), 2u);
    // A file added on disk shows after a refresh; disconnecting removes the folder.
    std::ofstream(root / "d.wav") << "RIFF";
    controller->refreshFolder(connected);
    // The refresh applies the stored custom filter, so d.wav joins the two matches.
    EXPECT_EQ(connected->subitems().size(), 3u);
    controller->disconnectFolder(connected);
    // The local pointer keeps the folder object alive after it was disconnected, so its id can
    // still be asked for.
    EXPECT_EQ(storage.itemForId(connected->uniqueId()), nullptr);
    // A packaged folder is not disconnected.
    controller->disconnectFolder(storage.itemForId("AREA-CLIP"));
    EXPECT_TRUE(storage.itemForId("AREA-CLIP"));
}

TEST_F(ControllerTest, ConnectedFoldersAreWatched) {
    auto category = userCategory("Watched");
    fs::path root = folder.path() / "watched";
    writePicture(root / "a.png", 2, 2);
    controller->setConnectFolderUseCustomFilter(false);
    // Tag 0 is IMAGE, so both PNG files of this test pass the filter.
    controller->setConnectFolderFilter(0);
    answerPanelsWith(root.string());
    controller->connectToFolder(category);
    auto connected = std::dynamic_pointer_cast<QXMCSystemFolder>(controller->firstCategory());
    ASSERT_TRUE(connected);
    EXPECT_EQ(controller->countActiveItems(), 1u);
    writePicture(root / "b.png", 2, 2);
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Running the main run loop in slices of 0.05 seconds, instead of sleeping, gives work due on
    // this thread its turn. The fake queue is not drained here, so the new file has to show up
    // without it.
    while (controller->countActiveItems() < 2 && std::chrono::steady_clock::now() < end)
        platform::RunLoop::main().runFor(0.05);
    EXPECT_EQ(controller->countActiveItems(), 2u);
}

TEST(MediaKindTagsTest, MapBothWays) {
    const std::pair<const char*, int64_t> kinds[] = {{"IMAGE", 0}, {"SOUND", 1}, {"VIDEO", 2},
                                                     {"FLASH", 3}, {"TEXT", 4},  {"OTHER", 5}};
    for (auto [kind, tag] : kinds) {
        EXPECT_EQ(QXMCMediaController::tagForMediaType(std::string(kind)), tag);
        EXPECT_EQ(QXMCMediaController::mediaTypeForTag(tag), kind);
    }
    // An unknown or missing kind falls back to tag 0 and an unknown tag to OTHER, so the fallbacks
    // are not inverse: "MUSIC" gives 0, and 0 gives "IMAGE".
    EXPECT_EQ(QXMCMediaController::tagForMediaType(std::string("MUSIC")), 0);
    EXPECT_EQ(QXMCMediaController::tagForMediaType(std::nullopt), 0);
    EXPECT_EQ(QXMCMediaController::mediaTypeForTag(7), "OTHER");
}
