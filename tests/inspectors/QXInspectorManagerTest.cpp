#include "InspectorTestSupport.h"

#include "inspectors/QXInspectorManager.h"
#include "inspectors/QXInspectorSegmented.h"
#include "inspectors/QXInspectorView.h"
#include "inspectors/QXMindMapInspector.h"
#include "inspectors/QXObjectListInspector.h"
#include "inspectors/QXSelectionInspectors.h"
#include "platform/ui/ClipView.h"
#include "platform/ui/ScrollView.h"
#include "utilities/ViewPixels.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// An inspector with fixed tabs, applicable while `applicable` says so.
class TabInspector : public QXInspectorController {
public:
    // Makes one page view per title with a single group of the given height inside, so groups[i],
    // m_views[i] and m_titles[i] belong together. The tests use groups to recognise a view after
    // it has been moved to another inspector's page.
    TabInspector(std::vector<std::string> titles, double groupHeight) : m_titles(std::move(titles)) {
        for (size_t i = 0; i < m_titles.size(); ++i) {
            auto view = std::make_shared<QXInspectorView>(platform::Rect{0, 0, 272, 10});
            auto content = std::make_shared<platform::View>(platform::Rect{0, 0, 272, groupHeight});
            view->addSubview(content);
            groups.push_back(content);
            m_views.push_back(view);
        }
    }
    bool isApplicable() override { return applicable; }
    std::vector<std::string> inspectorTitles() override { return m_titles; }
    std::vector<std::shared_ptr<platform::View>> inspectorViews() override {
        // Each rebuild hands the groups out afresh, as the inspectors refill their containers.
        for (size_t i = 0; i < m_views.size(); ++i)
            if (groups[i]->superview() != m_views[i].get()) {
                // A group may have been moved into another page when tabs were merged. The
                // reference kept in groups holds the view alive between leaving one parent and
                // joining the next.
                groups[i]->removeFromSuperview();
                m_views[i]->addSubview(groups[i]);
            }
        return m_views;
    }
    // Tests flip this directly; the sidebar takes notice at the next reloadViews.
    bool applicable = true;
    std::vector<std::shared_ptr<platform::View>> groups;

private:
    std::vector<std::string> m_titles;
    std::vector<std::shared_ptr<platform::View>> m_views;
};

class QXInspectorManagerTest : public ::testing::Test {
protected:
    // The makers hand out the fixture's own objects rather than new ones, so a test that changes
    // branch, picture or map changes the inspector the sidebar is using. A null maker takes a name
    // out of play.
    void SetUp() override {
        QXInspectorManager::registerInspectorClass("QXBranchInspector", [this] { return branch; });
        QXInspectorManager::registerInspectorClass("QXPictureInspector", [this] { return picture; });
        QXInspectorManager::registerInspectorClass("QXMindMapInspector", [this] { return map; });
        QXInspectorManager::registerInspectorClass("QXObjectListInspector", nullptr);
        // Only the stand-ins above take part.
        for (const char* name : {"QXCommentInspector", "QXConnectionInspector", "QXIconsInspector", "QXFilterInspector"})
            QXInspectorManager::registerInspectorClass(name, nullptr);
        window.currentSelection = QXSelection::selectionWithNode(window.root("Root"));
        manager = QXInspectorManager::sidebarForWindow(window);
    }
    // The makers set up above capture this, so they must be replaced before the fixture is
    // destroyed, or a later sidebar would call into a dead object.
    void TearDown() override {
        // The application's own inspectors again, as the tests after these expect them.
        std::map<std::string, QXInspectorManager::Maker> standard;
        standard["QXMindMapInspector"] = [] { return std::make_shared<QXMindMapInspector>(); };
        standard["QXObjectListInspector"] = [] { return std::make_shared<QXObjectListInspector>(); };
        QXRegisterSelectionInspectors(standard);
        for (const auto& [name, maker] : standard)
            QXInspectorManager::registerInspectorClass(name, maker);
        platform::RunLoop::main().runUntilIdle();
    }
    // Answers the tab labels from left to right, or an empty list when the sidebar has no tab bar.
    std::vector<std::string> tabs() {
        std::vector<std::string> labels;
        if (auto* bar = manager->tabBar())
            for (int64_t i = 0; i < bar->segmentCount(); ++i)
                labels.push_back(bar->labelForSegment(i));
        return labels;
    }
    // Answers an empty string both when there is no tab bar and when no segment is selected, which
    // shows as a negative index.
    std::string selectedTab() {
        auto* bar = manager->tabBar();
        return bar && bar->selectedSegment() >= 0 ? bar->labelForSegment(bar->selectedSegment()) : "";
    }

    // Members are destroyed in reverse order, so the manager, declared last, lets go first, while
    // the window and the inspectors are still there.
    TestWindow window;
    std::shared_ptr<TabInspector> branch = std::make_shared<TabInspector>(std::vector<std::string>{"Branch"}, 50);
    // Its second title equals the one of branch, which is what makes two inspectors meet in one
    // tab. The heights 50, 30 and 40 differ so that a position tells which group lies above.
    std::shared_ptr<TabInspector> picture =
        std::make_shared<TabInspector>(std::vector<std::string>{"Picture", "Branch"}, 30);
    std::shared_ptr<TabInspector> map = std::make_shared<TabInspector>(std::vector<std::string>{"Map"}, 40);
    std::shared_ptr<QXInspectorManager> manager;
};

} // namespace

TEST_F(QXInspectorManagerTest, EqualTitlesShareOneTabWithTheLaterGroupsBelow) {
    manager->targetView()->setFrame({0, 0, 272, 600});
    manager->reloadViews();
    // Four titles come in and three tabs come out, as the second "Branch" joins the first one's
    // tab.
    EXPECT_EQ(tabs(), (std::vector<std::string>{"Branch", "Picture", "Map"}));
    EXPECT_EQ(selectedTab(), "Branch");
    auto* shown = manager->scrollView()->documentView();
    ASSERT_EQ(shown->subviews().size(), 2u);
    EXPECT_EQ(shown->subviews()[0], branch->groups[0]);
    EXPECT_EQ(shown->subviews()[1], picture->groups[1]);
    // The later group starts where the 50 high group of branch ends.
    EXPECT_EQ(picture->groups[1]->frame().origin.y, 50);
    // The top 29 points stay free for the tab bar, which leaves 600 - 29 = 571 for the scroll
    // view. The three tabs share the width of 272 equally, about 90.67 each.
    EXPECT_EQ(manager->scrollView()->frame(), (platform::Rect{0, 29, 272, 571}));
    EXPECT_NEAR(manager->tabBar()->widthForSegment(1), 272.0 / 3, 1e-9);
}

TEST_F(QXInspectorManagerTest, TheRememberedTabFallsBackWhileItIsNotApplicable) {
    manager->targetView()->setFrame({0, 0, 272, 600});
    manager->setActiveInspectorTypeTabSelection(0, "Map");
    manager->reloadViews();
    EXPECT_EQ(selectedTab(), "Map");
    // The fallback changes only what is shown. The remembered name must stay "Map", otherwise the
    // tab could not return once the inspector applies again.
    map->applicable = false;
    manager->reloadViews();
    EXPECT_EQ(selectedTab(), "Branch");
    EXPECT_EQ(manager->rememberedTabForType(0), "Map");
    map->applicable = true;
    manager->reloadViews();
    EXPECT_EQ(selectedTab(), "Map");
    // The tab memory is per type.
    manager->setActiveInspectorType(2);
    manager->reloadViews();
    EXPECT_EQ(selectedTab(), "Branch");
}

TEST_F(QXInspectorManagerTest, NothingApplicableLeavesTheSidebarEmpty) {
    branch->applicable = picture->applicable = map->applicable = false;
    manager->targetView();
    manager->reloadViews();
    EXPECT_TRUE(manager->targetView()->subviews().empty());
}

TEST_F(QXInspectorManagerTest, ASelectionChangeKeepsTheScrollPositionButATabClickStartsAtTheTop) {
    // A height of 60 leaves 60 - 29 = 31 visible, while the Branch tab holds 50 + 30 = 80. That
    // makes room to scroll, so the offset of 20 below is a reachable position.
    manager->targetView()->setFrame({0, 0, 272, 60});
    manager->reloadViews();
    manager->scrollView()->contentView().scrollToPoint({0, 20});
    // There is no reloadViews here: the selection notification alone has to bring the new
    // selection to the inspector, and the scroll offset must survive it.
    window.select(QXSelection::selectionWithNode(window.document));
    EXPECT_EQ(manager->scrollView()->documentVisibleRect().origin.y, 20);
    EXPECT_EQ(branch->selection(), window.currentSelection);
    manager->setActiveInspectorTypeTabSelection(0, "Picture");
    manager->reloadViews();
    EXPECT_EQ(manager->scrollView()->documentVisibleRect().origin.y, 0);
}

TEST_F(QXInspectorManagerTest, TypesAreValidPerLayoutAndTemplate) {
    struct Case {
        int layout;
        bool styleTemplate;
        std::vector<bool> valid; // types 0, 1, 2, 3, 100
    };
    // Type 3 is valid in each of these cases and type 100 in none. A style template takes away
    // type 1, layout 9 leaves just type 3, and layout 7 behaves like layout 0.
    for (const auto& c : std::vector<Case>{{0, false, {true, true, true, true, false}},
                                           {0, true, {true, false, true, true, false}},
                                           {9, false, {false, false, false, true, false}},
                                           {7, false, {true, true, true, true, false}}}) {
        // Both values are changed on the same window under the same manager, so validity has to be
        // worked out anew at each question.
        window.layout = c.layout;
        window.styleTemplate = c.styleTemplate;
        std::vector<bool> valid;
        for (int64_t type : {0, 1, 2, 3, 100})
            valid.push_back(manager->isValidInspector(type));
        EXPECT_EQ(valid, c.valid) << c.layout << " " << c.styleTemplate;
    }
    // A type without a title of its own gets a fixed text instead of an empty string.
    EXPECT_EQ(QXInspectorManager::titleForInspectorType(7), "Not defined type");
    EXPECT_EQ(QXInspectorManager::titleForInspectorType(3), "Document Inspector");
}

// The tab bar's names read on their tabs with a contrast of 4.5 at least, the chosen tab's and the others', in the
// light and the dark look.
TEST_F(QXInspectorManagerTest, TabNamesReadInEitherLook) {
    manager->targetView()->setFrame({0, 0, 272, 600});
    manager->reloadViews();
    // With fewer than two tabs there would be no unselected name to measure beside the chosen one.
    ASSERT_GE(tabs().size(), 2u);
    // The manager hands out a plain pointer, but painting and adding back need shared ownership;
    // this reference also keeps the bar alive while it is away from its parent.
    auto bar = std::static_pointer_cast<QXInspectorSegmented>(manager->tabBar()->shared_from_this());
    for (bool dark : {false, true}) {
        uitest::LookScope look(dark);
        const double width = bar->frame().width() / double(bar->segmentCount()), height = bar->frame().height();
        auto* parent = bar->superview();
        // Parent and frame are noted before painting, because the bar is put back into the sidebar
        // with its old frame afterwards, ready for the second look.
        const platform::Rect frame = bar->frame();
        const auto painted = uitest::paintView(bar);
        parent->addSubview(bar);
        bar->setFrame(frame);
        for (int64_t i = 0; i < bar->segmentCount(); ++i) {
            SCOPED_TRACE(bar->labelForSegment(i) + (dark ? ", dark" : ", light"));
            // Measures one tab at a time, 2 points in from its edges so that the borders do not
            // count as ink. With three tabs over 272 points, the first area runs from x = 2 to
            // about 88.67.
            const uitest::TextInk ink = uitest::textInk(*painted, {double(i) * width + 2, 2, width - 4, height - 4});
            EXPECT_GE(ink.contrast(), platform::systemColor::ReadableContrast);
        }
    }
}
