/*
 * Checks what the mind map tells assistive software: which elements it exposes, their attributes
 * and actions, hit testing, coordinate conversions and announcements. Branch cells are looked up
 * through the context and compared by pointer with the children the map view reports. The tests
 * change the model, selection, zoom or window position, let the layout settle, and then ask the
 * elements again. While a title is being edited, the text editor stands in for the cells, so code
 * that expects cells among the children must run with no editor open.
 */
#include "views/MapViewFixture.h"

#include "canvas/QXBranchGroupCell.h"
#include "canvas/QXConnectionCell.h"
#include "canvas/QXPictureCell.h"
#include "canvas/QXTextCell.h"
#include "model/QXCommentNode.h"
#include "model/QXConnectionNode.h"
#include "model/QXPictureNode.h"
#include "model/QXStyleNode.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/KeyCodes.h"
#include "platform/ui/TextView.h"
#include "support/TestSupport.h"
#include "views/QXBranchTitleTool.h"

#include <algorithm>
#include <iterator>

using namespace platform;

namespace {

// Extends the fixture's map by two levels, giving the chain Root, Alpha, Two, Three, so that
// branches deeper than the main ones can be described.
struct MapAccessibilityTest : MapViewTest {
    std::shared_ptr<QXBranchNode> deep2, deep3;

    void SetUp() override {
        MapViewTest::SetUp();
        // Undo registration is off while the branches are added, so building the map leaves no
        // undo steps behind.
        undo->disableUndoRegistration();
        deep2 = add(alpha, "Two");
        deep3 = add(deep2, "Three");
        undo->enableUndoRegistration();
        settle();
    }
    // Lays out first, so that the lookup sees cells matching the current model. The result can be
    // null for a branch without a cell.
    AccessibilityElement* cellOf(const std::shared_ptr<QXBranchNode>& branch) {
        context().performLayoutIfNeeded();
        return context().branchCellForNode(branch.get());
    }
    static std::string text(AccessibilityElement* element, const char* attribute) {
        return element->accessibilityAttributeValue(attribute).stringValue();
    }
    // The screen point at the middle of a branch's title.
    Point screenPointOf(const std::shared_ptr<QXBranchNode>& branch) {
        return window->convertPointToScreen(windowPointOf(branch));
    }
    // Asks the view for its children on each call and compares pointers, so the answer reflects
    // the state at that moment.
    bool isChild(AccessibilityElement* element) {
        auto children = view->accessibilityChildren();
        return std::find(children.begin(), children.end(), element) != children.end();
    }
};

// The description follows the distance from the root: 0 is "Root branch", 1 is "Main branch", and
// from 2 on the number itself is given, so Three, below Two and Alpha, is a "3 level branch".
TEST_F(MapAccessibilityTest, BranchCellsAreLayoutItemsDescribedByTheirLevel) {
    struct Case {
        std::shared_ptr<QXBranchNode> branch;
        const char* title;
        const char* roleDescription;
    } cases[] = {{root, "Root", "Root branch"},
                 {alpha, "Alpha", "Main branch"},
                 {deep2, "Two", "2 level branch"},
                 {deep3, "Three", "3 level branch"}};
    for (const auto& c : cases) {
        AccessibilityElement* cell = cellOf(c.branch);
        ASSERT_NE(cell, nullptr) << c.title;
        EXPECT_FALSE(cell->accessibilityIsIgnored());
        EXPECT_EQ(text(cell, AccessibilityRoleAttribute), AccessibilityLayoutItemRole) << c.title;
        EXPECT_EQ(text(cell, AccessibilityTitleAttribute), c.title);
        EXPECT_EQ(text(cell, AccessibilityRoleDescriptionAttribute), c.roleDescription);
        // The parent is the map view even for nested branches: the cells form a flat list, and Two
        // is not a child of Alpha.
        EXPECT_EQ(cell->accessibilityAttributeValue(AccessibilityParentAttribute).elementValue(), view.get());
        EXPECT_EQ(cell->accessibilityAttributeValue(AccessibilityWindowAttribute).elementValue(), window.get());
        EXPECT_TRUE(isChild(cell)) << c.title;
        EXPECT_TRUE(cell->accessibilityChildElements().empty());
    }
    EXPECT_EQ(static_cast<QXLayoutCell*>(cellOf(alpha))->accessibilityCellRole(), "QXBranch");

    // The frame on the screen follows the window.
    window->setFrameOrigin({100, 50});
    auto* cell = context().branchCellForNode(alpha.get());
    // Builds the expected frame step by step, from cell to view to window. The origin (100, 50) is
    // then added, so a cell at (200, 150) in the window must report (300, 200). The size is the
    // one measured in the window, so it includes the zoom.
    const Rect inView = context().convertRectFromCell(cell->bounds(), cell);
    const Rect inWindow = view->convertRectToView(inView, nullptr);
    EXPECT_EQ(cell->accessibilityAttributeValue(AccessibilityPositionAttribute).pointValue(),
              (Point{inWindow.minX() + 100, inWindow.minY() + 50}));
    EXPECT_EQ(cell->accessibilityAttributeValue(AccessibilitySizeAttribute).sizeValue(), inWindow.size);
}

// Each kind of item has its own rule: a boundary is exposed only while it is shown, pictures and
// comments appear as children, and a connection stays hidden although it has a cell and a title.
TEST_F(MapAccessibilityTest, BoundariesPicturesAndCommentsAppearConnectionsNever) {
    undo->disableUndoRegistration();
    auto picture = std::make_shared<QXPictureNode>();
    picture->setFilePath(testsupport::fixturePath("views/logo.png"));
    picture->setTitle("Logo");
    document->addPicture(picture);
    auto comment = std::make_shared<QXCommentNode>();
    document->addComment(comment);
    comment->setTextString("Remember");
    auto connection = beta->addConnection();
    connection->setTitle("Link");
    connection->setTargetNode(gamma.get());
    undo->enableUndoRegistration();
    settle();

    // The group cell exists even while the boundary is hidden; being ignored is what keeps it out
    // of the children.
    auto* group = context().branchGroupCellForNode(alpha.get());
    ASSERT_NE(group, nullptr);
    EXPECT_TRUE(group->accessibilityIsIgnored());
    EXPECT_FALSE(isChild(group));
    context().styleForNode(alpha.get())->setBoundaryShow(true);
    settle();
    // The cell is looked up again after the layout, so the checks do not rely on the old object
    // having been kept.
    group = context().branchGroupCellForNode(alpha.get());
    EXPECT_FALSE(group->accessibilityIsIgnored());
    EXPECT_TRUE(isChild(group));
    EXPECT_EQ(text(group, AccessibilityTitleAttribute), "boundary, Alpha");
    EXPECT_EQ(text(group, AccessibilityRoleDescriptionAttribute), "boundary");

    auto* pictureCell = context().cellForNode(picture.get());
    ASSERT_NE(pictureCell, nullptr);
    EXPECT_TRUE(isChild(pictureCell));
    EXPECT_EQ(text(pictureCell, AccessibilityTitleAttribute), "Logo");
    EXPECT_EQ(text(pictureCell, AccessibilityRoleDescriptionAttribute), "picture");

    auto* commentCell = context().cellForNode(comment.get());
    ASSERT_NE(commentCell, nullptr);
    EXPECT_TRUE(isChild(commentCell));
    EXPECT_EQ(text(commentCell, AccessibilityTitleAttribute), "Remember");
    EXPECT_EQ(text(commentCell, AccessibilityRoleDescriptionAttribute), "text");

    // Without this flag the loop would pass without checking anything if no connection cell were
    // in the hit stack.
    bool sawConnection = false;
    for (QXLayoutCell* cell : context().hitStack())
        if (auto* line = dynamic_cast<QXConnectionCell*>(cell)) {
            sawConnection = true;
            EXPECT_TRUE(line->accessibilityIsIgnored());
            EXPECT_FALSE(isChild(line));
            EXPECT_EQ(text(line, AccessibilityTitleAttribute), "Link");
        }
    EXPECT_TRUE(sawConnection);

    // Pressing a picture selects nothing.
    context().setSelection(QXSelection::selection());
    pictureCell->accessibilityPerformAction(AccessibilityPressAction);
    EXPECT_EQ(context().selection()->count(), 0u);
}

// Press and focus share one rule: an unselected branch becomes the whole selection, while a
// selected one leaves the selection untouched.
TEST_F(MapAccessibilityTest, PressAndFocusSelectABranchAloneOnlyWhenItIsNotSelected) {
    AccessibilityElement* cell = cellOf(beta);
    EXPECT_EQ(cell->accessibilityActionNames(), std::vector<std::string>{AccessibilityPressAction});
    EXPECT_EQ(cell->accessibilityActionDescription(AccessibilityPressAction), "Select");
    EXPECT_EQ(cell->accessibilityActionDescription("AXShowMenu"), "Unsupported action");
    EXPECT_TRUE(cell->accessibilityIsAttributeSettable(AccessibilityFocusedAttribute));
    EXPECT_FALSE(cell->accessibilityIsAttributeSettable(AccessibilityTitleAttribute));

    // The map has to hold the keyboard focus for the focus questions below, which expect the
    // selected cell as the focused element.
    window->makeFirstResponder(view.get());
    context().setSelection(QXSelection::selectionWithNode(alpha));
    cell->accessibilityPerformAction(AccessibilityPressAction);
    EXPECT_EQ(selection(), "Beta");
    EXPECT_TRUE(cell->accessibilityAttributeValue(AccessibilitySelectedAttribute).boolValue());
    EXPECT_EQ(view->accessibilitySelectedChildren(), AccessibilityElementList{cell});
    EXPECT_EQ(view->accessibilityFocusedUIElement(), cell);
    EXPECT_TRUE(cell->accessibilityAttributeValue(AccessibilityFocusedAttribute).boolValue());

    // An already selected branch stays as it is, with the others of the selection.
    context().setSelection(QXSelection::selectionWithArray({alpha, beta}));
    cell->accessibilityPerformAction(AccessibilityPressAction);
    cell->accessibilitySetValueForAttribute(true, AccessibilityFocusedAttribute);
    EXPECT_EQ(selection(), "Alpha,Beta");
    // An action the cell does not offer is ignored, and the selection stays as it was.
    cell->accessibilityPerformAction("AXShowMenu");
    EXPECT_EQ(selection(), "Alpha,Beta");

    // Focusing another branch selects it alone.
    cellOf(gamma)->accessibilitySetValueForAttribute(false, AccessibilityFocusedAttribute);
    EXPECT_EQ(selection(), "Gamma");
}

TEST_F(MapAccessibilityTest, VisibleChildrenAreTheChildrenThatMeetTheVisibleRect) {
    // Zoomed in, the map is larger than its window: scrolled to each branch in turn, the others partly leave view.
    scroll->setScaleFactor(4, false);
    settle();
    // Repeats the visibility rule independently of the view: a cell counts as soon as its rect
    // meets the visible rect, even in part. The cast requires that the children are layout cells,
    // which holds while no title editor is open.
    auto inView = [&](AccessibilityElement* element) {
        auto* cell = static_cast<QXLayoutCell*>(element);
        return context().convertRectFromCell(cell->bounds(), cell).intersects(view->visibleRect());
    };
    size_t fewer = 0;
    for (const auto& branch : {root, alpha, gamma, deep3}) {
        auto* cell = context().branchCellForNode(branch.get());
        view->scrollRectToVisible(context().convertRectFromCell(cell->bounds(), cell));
        settle();
        const AccessibilityElementList children = view->accessibilityChildren();
        const AccessibilityElementList visible =
            view->accessibilityAttributeValue(AccessibilityVisibleChildrenAttribute).elementsValue();
        AccessibilityElementList expected;
        // copy_if keeps the order, and the lists are compared as wholes, so the visible children
        // must come in the same order as the children.
        std::copy_if(children.begin(), children.end(), std::back_inserter(expected), inView);
        EXPECT_EQ(visible, expected) << branch->title();
        EXPECT_NE(std::find(visible.begin(), visible.end(), cell), visible.end()) << branch->title();
        // Adds 1 for each branch at which some children were out of view. If the sum stayed 0, an
        // attribute that simply returned all children would pass too.
        fewer += visible.size() < children.size();
    }
    EXPECT_GT(fewer, 0u) << "every branch stayed in view";
}

// A point over a cell yields that cell, and a point beside the cells yields the map view instead
// of null.
TEST_F(MapAccessibilityTest, HitTestingFindsTheCellOrAnswersTheView) {
    // Moving the window off the origin makes screen and window coordinates differ, so a missing
    // conversion would show up as a wrong hit.
    window->setFrameOrigin({40, 30});
    EXPECT_EQ(view->accessibilityHitTest(screenPointOf(gamma)), cellOf(gamma));
    EXPECT_EQ(view->accessibilityHitTest(screenPointOf(root)), cellOf(root));
    // The page's corner lies outside every cell.
    const Point corner = window->convertPointToScreen(view->convertPointToView({2, 2}, nullptr));
    EXPECT_EQ(view->accessibilityHitTest(corner), view.get());
    // The window passes hit tests down to the map.
    EXPECT_EQ(window->accessibilityHitTest(screenPointOf(beta)), cellOf(beta));
}

// While a title is edited, the editor is the map's sole child, visible child and selected child;
// the cells come back when it closes.
TEST_F(MapAccessibilityTest, TheTitleEditorTakesThePlaceOfTheCells) {
    EXPECT_EQ(view->activeEditView(), nullptr);
    // The map holds at least Root, Alpha, Beta, Gamma, Two and Three, so more than four children
    // shows that cells are listed before editing starts.
    EXPECT_GT(view->accessibilityChildren().size(), 4u);
    click(windowPointOf(alpha));
    // Typing a letter opens the editor with that letter in place of the title, which is why the
    // value is "x" and not "Alphax".
    press(key("x", keycode::X));
    ASSERT_EQ(currentTool(), "QXBranchTitleTool");
    View* editor = view->activeEditView();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(view->accessibilityChildren(), AccessibilityElementList{editor});
    EXPECT_EQ(view->accessibilityAttributeValue(AccessibilityVisibleChildrenAttribute).elementsValue(),
              AccessibilityElementList{editor});
    EXPECT_EQ(view->accessibilitySelectedChildren(), AccessibilityElementList{editor});
    EXPECT_EQ(view->accessibilityIndexOfChild(editor), 0);
    EXPECT_EQ(editor->accessibilityRoleValue(), AccessibilityTextAreaRole);
    EXPECT_EQ(editor->accessibilityAttributeValue(AccessibilityValueAttribute).stringValue(), "x");
    // The editor is a one-line text area labelled "Branch Title".
    press(key("y", keycode::Y));
    press(key("z", keycode::Z));
    press(key("w", keycode::W));
    EXPECT_EQ(editor->accessibilityAttributeValue(AccessibilityValueAttribute).stringValue(), "xyzw");
    EXPECT_EQ(editor->accessibilityAttributeValue(AccessibilityNumberOfCharactersAttribute).integerValue(), 4);
    EXPECT_EQ(editor->accessibilityAttributeValue(AccessibilityDescriptionAttribute).stringValue(), "Branch Title");
    EXPECT_EQ(editor->accessibilityAttributeValueForParameter("AXRangeForLine", int64_t(3)).rangeValue(),
              (Range{0, 4}));
    EXPECT_EQ(editor->accessibilityAttributeValueForParameter("AXLineForIndex", int64_t(2)).integerValue(), 0);
    auto* textView = dynamic_cast<TextView*>(editor);
    ASSERT_NE(textView, nullptr);
    // Location 1 and length 2 in "xyzw" select "yz". The later {4, 0} is a bare caret after the
    // last letter, so the selected text is empty.
    textView->setSelectedRange({1, 2});
    EXPECT_EQ(editor->accessibilityAttributeValue(AccessibilitySelectedTextAttribute).stringValue(), "yz");
    EXPECT_EQ(editor->accessibilityAttributeValue(AccessibilitySelectedTextRangeAttribute).rangeValue(), (Range{1, 2}));
    textView->setSelectedRange({4, 0});
    EXPECT_EQ(editor->accessibilityAttributeValue(AccessibilitySelectedTextAttribute).stringValue(), "");

    press(key("\x1b", keycode::Escape));
    EXPECT_EQ(view->activeEditView(), nullptr);
    EXPECT_TRUE(isChild(cellOf(alpha)));
}

// Covers the map view's own attributes, its place below the window, and the four conversions
// between layout and screen coordinates.
TEST_F(MapAccessibilityTest, TheMapIsALayoutAreaWithUnitsAndConversions) {
    EXPECT_FALSE(view->accessibilityIsIgnored());
    EXPECT_EQ(text(view.get(), AccessibilityRoleAttribute), AccessibilityLayoutAreaRole);
    EXPECT_EQ(text(view.get(), AccessibilityLabelValueAttribute), "Mind Map");
    EXPECT_EQ(text(view.get(), AccessibilityVerticalUnitsAttribute), AccessibilityPointsUnitValue);
    EXPECT_EQ(text(view.get(), AccessibilityHorizontalUnitDescriptionAttribute), "points");
    EXPECT_TRUE(view->accessibilityAttributeValue(AccessibilityEnabledAttribute).boolValue());
    // An unknown attribute gives an empty value, which tests as false.
    EXPECT_FALSE(view->accessibilityAttributeValue("AXSomethingElse"));
    EXPECT_EQ(view->accessibilityAttributeValue(AccessibilityWindowAttribute).elementValue(), window.get());
    // The scroll view and clip view between the window and the map are ignored: the map is the window's child,
    // beside the zoom strip's buttons.
    const AccessibilityElementList children = window->accessibilityChildElements();
    EXPECT_NE(std::find(children.begin(), children.end(), view.get()), children.end());
    for (AccessibilityElement* child : children) {
        if (child != view.get()) {
            EXPECT_EQ(text(child, AccessibilityRoleAttribute), AccessibilityButtonRole);
        }
    }
    EXPECT_EQ(view->accessibilityAttributeValue(AccessibilityParentAttribute).elementValue(), window.get());
    // The description of the whole tree, taken from the window, must reach down to the cells.
    EXPECT_NE(AccessibilityTreeDescription(window.get()).find("AXLayoutItem \"Root\" [Root branch]"),
              std::string::npos);

    window->setFrameOrigin({100, 50});
    // The point goes from layout to screen and back again. The first result is compared with the
    // view's and window's own conversions, so two errors that cancel out would not pass.
    const Point layout{30, 40};
    const Point screen =
        view->accessibilityAttributeValueForParameter(AccessibilityScreenPointForLayoutPointParameterizedAttribute,
                                                      layout)
            .pointValue();
    EXPECT_EQ(screen, window->convertPointToScreen(view->convertPointToView(layout, nullptr)));
    EXPECT_EQ(view->accessibilityAttributeValueForParameter(
                      AccessibilityLayoutPointForScreenPointParameterizedAttribute, screen)
                  .pointValue(),
              layout);
    // Sizes go through the view's scale alone; the window's origin does not enter into them.
    const Size size{10, 20};
    EXPECT_EQ(view->accessibilityAttributeValueForParameter(AccessibilityScreenSizeForLayoutSizeParameterizedAttribute,
                                                            size)
                  .sizeValue(),
              view->convertSizeToView(size, nullptr));
    EXPECT_EQ(view->accessibilityAttributeValueForParameter(AccessibilityLayoutSizeForScreenSizeParameterizedAttribute,
                                                            size)
                  .sizeValue(),
              view->convertSizeFromView(size, nullptr));
    // The four names are the ones exercised above: point and size, each in both directions.
    EXPECT_EQ(view->accessibilityParameterizedAttributeNames().size(), 4u);

    // Without a window every conversion answers zero.
    QXMindMapView loose(&host);
    for (const auto& name : loose.accessibilityParameterizedAttributeNames()) {
        const AccessibilityValue value = loose.accessibilityAttributeValueForParameter(name, Point{5, 5});
        // The type of the answer decides whether it is compared with a zero point or a zero size.
        EXPECT_TRUE(value.is<Point>() ? value.pointValue() == Point{} : value.sizeValue() == Size{}) << name;
    }
}

TEST_F(MapAccessibilityTest, DeletingABranchIsAnnouncedWithHighPriority) {
    std::vector<Notification> heard;
    // The handler stores into a local vector by reference, so the observer must be gone before the
    // test returns. It is removed ahead of ASSERT_EQ, because a failed assertion leaves the
    // function at once.
    NotificationCenter::defaultCenter().addObserver(this, AccessibilityAnnouncementRequestedNotification, nullptr,
                                                    [&](const Notification& n) { heard.push_back(n); });
    click(windowPointOf(beta));
    press(key("\x7f", keycode::Delete));
    NotificationCenter::defaultCenter().removeObserver(this);
    // Exactly one announcement is expected for the deletion. Checking the count first also keeps
    // heard[0] from being read on an empty list.
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].object, static_cast<AccessibilityElement*>(window.get()));
    EXPECT_EQ(heard[0].userInfo[AccessibilityAnnouncementKey].stringValue(),
              "The selected branch was deleted");
    EXPECT_EQ(heard[0].userInfo[AccessibilityPriorityKey].integerValue(), AccessibilityPriorityHigh);
}

} // namespace
