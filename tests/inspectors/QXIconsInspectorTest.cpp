/*
 * Tests the icon grids of the inspector, on its own and inside a popover, against icon groups set
 * up in the document's storage. Groups become matrices in the order of groups(), a cell's state
 * sums up the selected nodes, and a toggled cell passes through toggleIcon() to the icon lists of
 * those nodes. The grids are built again when icons or branches change, so matrices are looked up
 * at each use instead of being kept. Mouse clicks and accessibility presses on a shown popover
 * must end in the same changes to the nodes.
 */
#include "InspectorTestSupport.h"
#include "support/TestSupport.h"

#include "inspectors/QXIconsInspector.h"
#include "inspectors/QXInspectorView.h"
#include "model/QXCommentNode.h"
#include "model/QXDocumentIconsStorage.h"
#include "model/QXFilterNode.h"
#include "model/QXLegendNode.h"
#include "platform/UITestSupport.h"
#include "platform/graphics/BitmapImageRep.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Matrix.h"
#include "platform/ui/Popover.h"
#include "platform/ui/TextField.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using State = platform::ControlStateValue;

// Three root branches and three custom icon groups: Flags is exclusive, Marks has more icons than
// a row of nine holds, and Spare stays empty. inspector is declared last, so it is destroyed
// before the window whose address it was given.
class QXIconsInspectorTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = window.root("Root");
        a = window.root("A");
        b = window.root("B");
        storage = window.document->iconStorage();
        ASSERT_TRUE(storage->addGroup("Flags"));
        for (const char* name : {"flag-red", "flag-green", "flag-blue"})
            storage->insertIconToIndex(name, -1, "Flags");
        ASSERT_TRUE(storage->addGroup("Marks"));
        // Ten icons fill one row of nine and start a second, which leaves blank cells that the
        // tests must tell from real markers.
        for (int i = 0; i < 10; ++i)
            storage->insertIconToIndex("mark" + std::to_string(i), -1, "Marks");
        ASSERT_TRUE(storage->addGroup("Spare")); // applies the icons inserted above
        ASSERT_TRUE(storage->setExclusiveForGroup(true, "Flags"));
        inspector->setController(&window);
        window.type = 0;
    }
    void TearDown() override {
        // The selection goes before the controller, and both while the branches and the window
        // still exist; the run loop then finishes what this has caused.
        inspector->setSelection(nullptr);
        inspector->setController(nullptr);
        platform::RunLoop::main().runUntilIdle();
    }
    // Going through an empty selection first makes the new one a real change, even when it holds
    // the same nodes as before. The view is requested last so that the grids exist when a test
    // reads them.
    void select(std::initializer_list<std::shared_ptr<QXNode>> nodes) {
        inspector->setSelection(nullptr);
        inspector->setSelection(QXSelection::selectionWithArray(QXSelection::Nodes(nodes)));
        inspector->inspectorView();
    }
    // Gives the position of the group in groups(), or the size of that list if the name is not
    // there. With one control per group, at() in matrixOf() then throws instead of reading past
    // the end.
    size_t groupIndex(const std::string& group) {
        auto groups = inspector->groups();
        return size_t(std::find(groups.begin(), groups.end(), group) - groups.begin());
    }
    platform::Matrix& matrixOf(const std::string& group) { return *inspector->groupControls().at(groupIndex(group)); }
    State stateOf(const std::string& group, int64_t index) {
        return matrixOf(group).cells().at(size_t(index))->state();
    }
    // A click on a cell as the highlight-mode matrix makes it: the cell takes its next state, then the action.
    void click(const std::string& group, int64_t index) {
        auto& matrix = matrixOf(group);
        // The column count comes from the matrix itself, as it depends on the width. With nine
        // columns, index 5 is row 0, column 5, and index 9 is row 1, column 0.
        const int64_t columns = matrix.numberOfColumns();
        matrix.selectCellAtRowColumn(index / columns, index % columns);
        matrix.selectedCell()->setNextState();
        inspector->toggleIcon(matrix);
    }

    TestWindow window;
    std::shared_ptr<QXBranchNode> root, a, b;
    std::shared_ptr<QXDocumentIconsStorage> storage;
    std::shared_ptr<QXIconsInspector> inspector = std::make_shared<QXIconsInspector>();
};

} // namespace

TEST(QXIconsInspectorGeometry, ColumnsFollowTheWidthInStepsOfThreeFromTwelve) {
    // 350 and 380 fall into the same step and give 12 columns, while 402 reaches 15. Narrow widths
    // stop at 3, so 50 points do not lead to a grid without columns.
    const std::vector<std::pair<double, int64_t>> cases{{270, 9}, {350, 12}, {380, 12}, {402, 15}, {50, 3}, {100, 3}};
    for (auto [width, columns] : cases)
        EXPECT_EQ(QXIconsInspector::columnsForWidth(width), columns) << width;
}

TEST_F(QXIconsInspectorTest, GroupSectionsAreSizedToTheirCells) {
    select({a});
    auto& marks = matrixOf("Marks");
    EXPECT_EQ(marks.numberOfColumns(), 9);
    // Ten marks in nine columns need two rows.
    EXPECT_EQ(marks.numberOfRows(), 2);
    EXPECT_EQ(marks.frame().height(), 48);
    auto* section = marks.superview();
    ASSERT_TRUE(section);
    // The 46 points beyond the grid's 48 hold the title, the 12 points above it, the 4 between
    // title and grid, and the space below the grid.
    EXPECT_EQ(section->frame().height(), 94);
    // The group's title lies above its grid in the flipped sidebar section.
    const platform::TextField* title = nullptr;
    for (const auto& view : section->subviews())
        if (auto* field = dynamic_cast<const platform::TextField*>(view.get()))
            title = field;
    ASSERT_TRUE(title);
    // In a flipped view y grows downwards, so maxY() is the title's lower edge and the grid starts
    // 4 points beneath it. The numbers below would mean something else in an unflipped view.
    ASSERT_TRUE(section->isFlipped());
    EXPECT_EQ(title->frame().minY(), 12);
    EXPECT_EQ(marks.frame().minY(), title->frame().maxY() + 4);
    // Custom groups bring their edit buttons; with custom groups there is no separate custom-icons row.
    EXPECT_EQ(inspector->editButtons().size(), 3u);
    // Each shows the action picture, drawn in its 16-point square.
    for (const auto& button : inspector->editButtons()) {
        // Asserted first because the next line reads the size through the image.
        ASSERT_TRUE(button->cell().image());
        EXPECT_EQ(button->cell().image()->size(), platform::Size(16, 16));
        EXPECT_TRUE(button->title().empty());
    }
    // One control per group, in step with groups(): matrixOf() depends on this when it uses a
    // group's position as an index into the controls.
    EXPECT_EQ(inspector->groupControls().size(), inspector->groups().size());
}

TEST_F(QXIconsInspectorTest, StatesCountTheSelectedNodesAndMixedTurnsOnWithoutDuplicates) {
    a->appendIcon("mark3");
    auto comment = std::make_shared<QXCommentNode>();
    window.document->addComment(comment);
    select({a, b});
    // Mixed because a has mark3 and b does not.
    EXPECT_EQ(stateOf("Marks", 3), State::Mixed);
    EXPECT_EQ(stateOf("Marks", 4), State::Off);
    // A click on a mixed cell turns the icon on for both branches. b gains it, while a, which had
    // it already, must not get it twice.
    click("Marks", 3);
    EXPECT_EQ(a->icons(), std::vector<std::string>{"mark3"});
    EXPECT_EQ(b->icons(), std::vector<std::string>{"mark3"});
    EXPECT_EQ(stateOf("Marks", 3), State::On);
    // recents() is static and belongs to no single document, so what is noted here can still be
    // there in later tests.
    EXPECT_EQ(QXIconsStorage::recents().front(), "mark3");
    click("Marks", 3);
    EXPECT_TRUE(a->icons().empty());
    EXPECT_TRUE(b->icons().empty());

    // A floating comment counts as a selected node.
    a->appendIcon("mark1");
    select({a, std::static_pointer_cast<QXNode>(comment)});
    // The comment has no icon. If it were not counted, a alone would make this cell On.
    EXPECT_EQ(stateOf("Marks", 1), State::Mixed);
}

TEST_F(QXIconsInspectorTest, ExclusiveGroupKeepsOneIconOfTheGroupPerBranch) {
    a->setIcons({"flag-red", "mark1"});
    b->setIcons({"flag-green", "flag-blue"});
    select({a, b});
    // Cell 2 is flag-blue. a loses flag-red and gets flag-blue at the end, after mark1 from the
    // other group, which stays. b already has flag-blue, so it merely loses flag-green.
    click("Flags", 2);
    EXPECT_EQ(a->icons(), (std::vector<std::string>{"mark1", "flag-blue"}));
    EXPECT_EQ(b->icons(), std::vector<std::string>{"flag-blue"});
    EXPECT_EQ(stateOf("Flags", 2), State::On);
    EXPECT_EQ(stateOf("Flags", 0), State::Off);
}

TEST_F(QXIconsInspectorTest, LegendItemsTakeTheIconAndFiltersCollectIt) {
    auto item = window.document->addLegendItemWithTypeToIndex(QXLegendNode::QXLegendNodeIcon, 0);
    select({item});
    EXPECT_TRUE(inspector->isApplicable());
    click("Marks", 5);
    // A legend item holds a single icon, so the click sets a value where a branch would have its
    // list extended.
    EXPECT_EQ(item->icon(), "mark5");

    auto filter = QXFilterNode::withTypeOp(QXFilterNode::QXFilterBranchIconsType, 0);
    select({filter});
    // The inspector does not offer itself for a filter, yet a toggle still has to reach the
    // filter's icon names.
    EXPECT_FALSE(inspector->isApplicable());
    click("Marks", 6);
    EXPECT_EQ(filter->iconNames(), std::vector<std::string>{"mark6"});

    window.styleTemplate = true;
    select({a});
    EXPECT_FALSE(inspector->isApplicable());
}

// The document's group lists the icons of every branch: it follows branches outside the selection as they change
// their icons (by another view, by undo) and as branches with icons come and go.
TEST_F(QXIconsInspectorTest, TheDocumentGroupFollowsBranchesOutsideTheSelection) {
    select({a});
    // Lists the titles in the document's group. Blank cells that fill up a row have no title and
    // are skipped, and the matrix is looked up on each call because it may have been built anew.
    auto shown = [&] {
        std::vector<std::string> names;
        for (const auto& cell : matrixOf(QXIconsStorage::DocumentGroupName).cells())
            if (!cell->title().empty())
                names.push_back(cell->title());
        return names;
    };
    auto later = std::make_shared<QXBranchNode>();
    // The icon is set before the branch joins the document, so the later step checks that the
    // arrival of a branch updates the group, without a change of icons after it.
    later->setIcons({"mark7"});
    // expected is the whole content of the group after the step, not the difference, so the steps
    // build on one another and their order matters.
    struct Step {
        const char* what;
        std::function<void()> act;
        std::vector<std::string> expected;
    };
    const std::vector<Step> steps = {
        {"an icon added to an unselected branch",
         [&] {
             // The explicit group makes the added icon one undo step of its own, which the next
             // two steps take back and bring in again.
             window.undo->beginUndoGrouping();
             b->appendIcon("mark5");
             window.undo->endUndoGrouping();
         },
         {"mark5"}},
        {"undone", [&] { window.undo->undo(); }, {}},
        {"redone", [&] { window.undo->redo(); }, {"mark5"}},
        {"a branch with an icon added", [&] { window.document->addRootBranch(later); }, {"mark5", "mark7"}},
        {"and removed", [&] { window.document->removeRootBranch(later); }, {"mark5"}},
        {"the icon removed from the selected branch's sibling", [&] { b->removeIcon("mark5"); }, {}},
    };
    for (const auto& step : steps) {
        step.act();
        // The group may be updated later than the change itself, so the run loop finishes before
        // the names are compared.
        platform::RunLoop::main().runUntilIdle();
        EXPECT_EQ(shown(), step.expected) << step.what;
    }
    // The selected branch still steers the states.
    a->appendIcon("mark2");
    // Read without a run loop pass in between: a change to the selected branch must show in the
    // grid at once.
    EXPECT_EQ(stateOf("Marks", 2), State::On);
    EXPECT_EQ(shown(), std::vector<std::string>{"mark2"});
}

TEST_F(QXIconsInspectorTest, WithoutCustomGroupsTheLastSectionIsTheCustomIconsRow) {
    // A window of its own is needed, because SetUp has given the fixture's document custom groups.
    TestWindow plain;
    plain.root("X");
    auto icons = std::make_shared<QXIconsInspector>();
    icons->setController(&plain);
    plain.type = 0;
    icons->inspectorView();
    ASSERT_FALSE(icons->editButtons().empty());
    // The button carries the name of its group as its represented object, so the row is recognised
    // by that and not by a title.
    EXPECT_EQ(icons->editButtons().back()->cell().representedObject().stringValue(), "Custom icons");
    icons->setController(nullptr);
}

TEST_F(QXIconsInspectorTest, PopoverClosesWhenTheSelectionMovesAway) {
    // This local platform window hides the fixture's member of the same name, which is why the
    // TestWindow is reached through this->window below.
    auto window = std::make_shared<platform::Window>(platform::Rect{0, 0, 400, 300}, platform::Window::Titled);
    window->orderFront();
    auto popover = std::make_shared<QXIconsPopoverController>(&this->window);
    this->window.currentSelection = QXSelection::selectionWithNode(a);
    popover->iconsInspector()->setSelection(this->window.currentSelection);
    popover->showWithPositioningView(*window->contentView());
    EXPECT_TRUE(popover->isActive());
    // A new selection object with the same node: the popover must compare contents, not identity,
    // and stay open.
    this->window.select(QXSelection::selectionWithNode(a));
    EXPECT_TRUE(popover->isActive());
    this->window.select(QXSelection::selectionWithNode(b));
    // The popover is checked after the run loop has run, so it may close later than the change of
    // selection.
    platform::RunLoop::main().runUntilIdle();
    EXPECT_FALSE(popover->isActive());
    window->orderOut();
}

TEST_F(QXIconsInspectorTest, MarkerButtonsOfThePopoverAreReadAndPressedAsAClickSetsThem) {
    auto window = std::make_shared<platform::Window>(platform::Rect{0, 0, 400, 300}, platform::Window::Titled);
    window->orderFront();
    auto popover = std::make_shared<QXIconsPopoverController>(&this->window);
    this->window.currentSelection = QXSelection::selectionWithNode(a);
    auto icons = popover->iconsInspector();
    icons->setSelection(this->window.currentSelection);
    popover->showWithPositioningView(*window->contentView());
    ASSERT_TRUE(popover->popover() && popover->popover()->window());
    platform::Window& shown = *popover->popover()->window();
    const auto groups = icons->groups();
    // The first group of titled markers (recent ones come first, and may be none yet); blank cells fill its rows.
    size_t titled = 0;
    // The emptiness test comes first, so front() is not called on a group without names. If no
    // group qualifies, the index ends at groups.size() and the assertion below fails.
    while (titled < groups.size() && (icons->namesForGroup(groups[titled]).empty() ||
                                      storage->toolTipForName(icons->namesForGroup(groups[titled]).front()).empty()))
        ++titled;
    ASSERT_LT(titled, icons->groupControls().size());
    const auto names = icons->namesForGroup(groups[titled]);
    // The presses further down use the second marker, names[1].
    ASSERT_GE(names.size(), 2u);
    // The grids are built again when the branches change.
    auto matrix = [&]() -> platform::Matrix& { return *icons->groupControls().at(titled); };

    // The popover's tree holds the group as a group of its marker buttons, titled by their tool tips.
    EXPECT_FALSE(matrix().accessibilityIsIgnored());
    auto buttons = matrix().accessibilityChildElements();
    ASSERT_EQ(buttons.size(), names.size());
    // More cells than names means that blank cells are present, so the equal counts above show
    // that blank cells are kept out of the accessibility tree.
    ASSERT_LT(names.size(), matrix().cells().size());
    for (size_t k = 0; k < names.size(); ++k) {
        const std::string title = storage->toolTipForName(names[k]);
        EXPECT_FALSE(title.empty()) << names[k];
        EXPECT_EQ(buttons[k]->accessibilityAttributeValue(platform::AccessibilityTitleAttribute).stringValue(), title);
        EXPECT_EQ(buttons[k]->accessibilityParentElement(), &matrix());
        // The description is plain text, so the button is searched for as a whole line with its
        // indent, title and role.
        EXPECT_NE(platform::AccessibilityTreeDescription(&shown).find("    AXButton \"" + title + "\" [button]\n"),
                  std::string::npos)
            << title;
    }

    // A click with the mouse sets the marker on the selected branch; so does a press through accessibility, and a
    // second press takes it off.
    const bool exclusive = storage->isExclusiveGroup(groups[titled]);
    using Names = std::vector<std::string>;
    // In an exclusive group the second marker replaces the first, so the branch goes from
    // {names[1]} to nothing. Otherwise it goes from {names[0], names[1]} back to {names[0]}.
    const Names bothOn = exclusive ? Names{names[1]} : Names{names[0], names[1]};
    const Names secondOff = exclusive ? Names{} : Names{names[0]};
    // Converting to a null view gives window coordinates, which the simulated mouse click needs.
    const platform::Rect cell = matrix().convertRectToView(matrix().cellFrameAtRowColumn(0, 0), nullptr);
    uitest::click(shown, {cell.midX(), cell.midY()});
    EXPECT_EQ(a->icons(), std::vector<std::string>{names[0]});
    // matrix() is asked again after every change, since the click has caused the grids to be built
    // anew and an old button pointer could be stale.
    matrix().accessibilityChildElements().at(1)->accessibilityPerformAction(platform::AccessibilityPressAction);
    EXPECT_EQ(a->icons(), bothOn);
    EXPECT_EQ(matrix().cells()[1]->state(), State::On);
    matrix().accessibilityChildElements().at(1)->accessibilityPerformAction(platform::AccessibilityPressAction);
    EXPECT_EQ(a->icons(), secondOff);
    // b is not selected and must stay untouched by the click and both presses.
    EXPECT_TRUE(b->icons().empty());
    popover->close();
    window->orderOut();
}

// Icons without a tool tip (one a document brought along untitled, or one whose picture is missing) are named by
// their names; each group of markers is labelled with the title the inspector shows above it.
TEST_F(QXIconsInspectorTest, EveryMarkerButtonAndGroupHasAName) {
    // One flat colour fills the picture, so a single pixel read from the window later is enough to
    // recognise it.
    auto bitmap = platform::BitmapImageRep::make(16, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            bitmap->setColorAtPixel(x, y, platform::Color::rgb(0, 0.5, 1));
    ASSERT_TRUE(window.document->addIconNameImageDataTypeInfo(
        "Lighthouse", platform::Image::encode(*bitmap, platform::Image::FileType::PNG), "png"));
    // A precondition: with a tool tip the button would be named by that, and the fallback to the
    // icon's name would not be tested.
    ASSERT_TRUE(storage->toolTipForName("Lighthouse").empty());
    select({a});
    a->appendIcon("Lighthouse"); // the grids are built again
    ASSERT_EQ(inspector->namesForGroup(QXIconsStorage::DocumentGroupName), std::vector<std::string>{"Lighthouse"});
    auto titles = [](platform::Matrix& matrix) {
        std::vector<std::string> names;
        for (auto* button : matrix.accessibilityChildElements())
            names.push_back(button->accessibilityAttributeValue(platform::AccessibilityTitleAttribute).stringValue());
        return names;
    };
    const std::string documentGroup = QXIconsStorage::DocumentGroupName;
    EXPECT_EQ(titles(matrixOf(documentGroup)), std::vector<std::string>{"Lighthouse"});
    EXPECT_EQ(titles(matrixOf("Flags")), (std::vector<std::string>{"flag-red", "flag-green", "flag-blue"}));
    const auto groups = inspector->groups();
    ASSERT_EQ(groups.size(), inspector->groupControls().size());
    // Groups and controls are matched by index, so the sizes were asserted equal first. A group
    // without markers passes the inner loop with nothing to check, but still needs its label.
    for (size_t i = 0; i < groups.size(); ++i) {
        SCOPED_TRACE(groups[i]);
        auto& matrix = *inspector->groupControls()[i];
        const std::string label =
            matrix.accessibilityAttributeValue(platform::AccessibilityDescriptionAttribute).stringValue();
        EXPECT_EQ(label, inspector->titleForGroup(groups[i]));
        EXPECT_FALSE(label.empty());
        for (const std::string& title : titles(matrix))
            EXPECT_FALSE(title.empty());
    }

    // The buttons still show their icons, not their titles.
    auto view = inspector->inspectorView();
    // With its origin at zero and a window of the same size, the view fills the content area and
    // the grid can be drawn and read there.
    view->setFrameOrigin({0, 0});
    auto shownWindow = std::make_shared<platform::Window>(
        platform::Rect{0, 0, view->frame().width(), view->frame().height()}, platform::Window::Titled);
    shownWindow->contentView()->addSubview(view);
    shownWindow->orderFront();
    shownWindow->display();
    auto& icons = matrixOf(documentGroup);
    const platform::Rect cell = icons.convertRectToView(icons.cellFrameAtRowColumn(0, 0), nullptr);
    // Window coordinates count from the bottom and bitmap rows from the top, hence the turned y:
    // in a window 300 points high, a cell centred at 280 is read at row 300 - 280 - 1 = 19.
    const auto shown = shownWindow->backingBitmap()->colorAtPixel(int(cell.midX()),
                                                                  int(shownWindow->frame().height() - cell.midY() - 1));
    // The tolerance allows for rounding to stored colour steps: with 8 bits, 0.5 becomes 127/255
    // or 128/255, about 0.498 or 0.502.
    EXPECT_NEAR(shown.redComponent(), 0, 0.02);
    EXPECT_NEAR(shown.greenComponent(), 0.5, 0.02);
    EXPECT_NEAR(shown.blueComponent(), 1, 0.02);
    // The view belongs to the inspector and is taken out of this temporary window before the
    // window goes.
    view->removeFromSuperview();
    shownWindow->orderOut();
}

TEST_F(QXIconsInspectorTest, APopoverShownWithoutASelectionActsOnTheWindowsSelection) {
    auto window = std::make_shared<platform::Window>(platform::Rect{0, 0, 400, 300}, platform::Window::Titled);
    window->orderFront();
    auto popover = std::make_shared<QXIconsPopoverController>(&this->window);
    auto icons = popover->iconsInspector();
    // Looks for the cell tagged 3 in the popover's Marks grid and gives false if there is none.
    // groupIndex() asks the fixture's own inspector, so both inspectors must list the groups in
    // the same order.
    auto markerEnabled = [&] {
        for (const auto& cell : icons->groupControls().at(groupIndex("Marks"))->cells())
            if (cell->tag() == 3)
                return cell->isEnabled();
        return false;
    };
    // As the toolbar's icons button shows it: no selection handed over.
    for (const auto& branch : {a, b}) {
        // Two rounds with different branches: the second fails if the popover keeps the selection
        // from its first showing.
        this->window.currentSelection = QXSelection::selectionWithNode(branch);
        popover->showWithPositioningView(*window->contentView());
        ASSERT_TRUE(icons->selection());
        // Compared by content, since the popover may hold a selection object of its own.
        EXPECT_TRUE(icons->selection()->isEqual(this->window.currentSelection.get()));
        EXPECT_TRUE(markerEnabled());
        popover->close();
        platform::RunLoop::main().runUntilIdle();
        // Once closed, the popover must let its selection go; otherwise the next showing would not
        // count as one without a selection.
        EXPECT_FALSE(icons->selection());
    }
    window->orderOut();
}
