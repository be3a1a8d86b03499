/*
 * Tests how the filter inspector edits the filters in the document's filter set and how the
 * window's layout context then marks branches as matched. A choice in the pop-up creates, selects
 * or drops a filter, and the conditions of the selected filter appear as row views. An edit in a
 * row goes to its condition and from there to the filter's name, the pop-up titles and the map.
 * Rows and titles catch up through the run loop, so the tests call refresh() before reading them
 * again, and reapplyFilter() before comparing the matches of an edited filter.
 */
#include "InspectorTestSupport.h"
#include "support/TestSupport.h"

#include "inspectors/QXFilterInspector.h"
#include "inspectors/QXFilterNodeView.h"
#include "inspectors/QXIconsInspector.h"
#include "model/QXFilterNode.h"
#include "model/QXFilterSetNode.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Matrix.h"
#include "platform/ui/PopUpButton.h"
#include "platform/ui/TextField.h"

#include <gtest/gtest.h>

namespace {

// Sets up two trees, Plan with the children Alpha, Beta and Gamma, and Notes without children, so
// that a filter can match in one and not in the other. window is declared before inspector and is
// therefore destroyed after it, which matters because the inspector is handed its address.
class QXFilterInspectorTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = window.root("Plan");
        for (const char* title : {"Alpha", "Beta", "Gamma"}) {
            auto branch = std::make_shared<QXBranchNode>();
            // Index -1 puts the branch last, which gives the order Alpha, Beta, Gamma that the
            // expected dumps rely on.
            root->insertBranchAtIndex(branch, -1);
            branch->setTitle(title);
        }
        window.root("Notes");
        // Layout 0 with type 3 is one of the pairs for which the inspector is applicable, as the
        // case table below shows.
        window.layout = 0;
        window.type = 3;
        inspector->setController(&window);
        inspector->setSelection(QXSelection::selectionWithNode(window.document));
        refresh();
    }
    void TearDown() override {
        // Invalidated while the window still exists; the run loop then finishes what is left
        // before the members go.
        inspector->invalidate();
        platform::RunLoop::main().runUntilIdle();
    }
    // The second pass picks up work that the first one may have caused. The view is asked for
    // last, so that the rows read afterwards belong to the new state.
    void refresh() {
        platform::RunLoop::main().runUntilIdle();
        platform::RunLoop::main().runUntilIdle();
        inspector->inspectorView();
    }
    // Joins the item titles with a bar and puts none in front of the first, so two items read "No
    // Filter|New Filter".
    std::string popUpTitles() {
        std::string titles;
        for (const auto& title : inspector->filterPopUp()->itemTitles())
            titles += (titles.empty() ? "" : "|") + title;
        return titles;
    }
    // Types into the row's value field as a user does: every keystroke reaches the condition.
    void type(QXFilterNodeView& row, const std::string& text) {
        // For "al" the field holds first "a" and then "al", with a refresh after both. The row is
        // kept by reference across these refreshes, so a change of value must leave the row object
        // in place.
        for (size_t length = 1; length <= text.size(); ++length) {
            row.valueControl()->setStringValue(text.substr(0, length));
            row.changeFilterValue();
            refresh();
        }
    }
    // Every branch with whether the window's filter matches it.
    std::string matchedBranches() {
        std::string dump;
        auto* context = window.layoutContext();
        // A std::function captured by reference lets the lambda call itself. A line is indented by
        // two spaces per level and ends in + or -, for example "  Alpha +" for a matched child of
        // a root.
        std::function<void(const std::shared_ptr<QXBranchNode>&, int)> walk = [&](const auto& branch, int depth) {
            dump += std::string(size_t(depth) * 2, ' ') + branch->title() +
                    (context->isBranchMatched(branch.get()) ? " +" : " -") + "\n";
            for (const auto& child : branch->branches())
                walk(child, depth + 1);
        };
        for (const auto& branch : window.document->rootBranches())
            walk(branch, 0);
        return dump;
    }

    TestWindow window;
    std::shared_ptr<QXBranchNode> root;
    std::shared_ptr<QXFilterInspector> inspector = std::make_shared<QXFilterInspector>();
};

} // namespace

TEST_F(QXFilterInspectorTest, ApplicableOnlyInTheDocumentInspectorOfMapLayouts) {
    struct Case {
        int layout;
        int64_t type;
        bool styleTemplate;
        bool applicable;
    };
    // The first and fifth cases differ only in the template flag, so that flag alone turns the
    // inspector off. Types 0, 1 and 2 fail in layout 0, where type 3 passes, and layouts 7 and 9
    // fail with that same type.
    const std::vector<Case> cases{{0, 3, false, true},  {6, 100, false, true}, {7, 3, false, false},
                                  {9, 3, false, false}, {0, 3, true, false},   {0, 0, false, false},
                                  {0, 1, false, false}, {0, 2, false, false},  {3, 3, false, true}};
    for (const auto& test : cases) {
        window.layout = test.layout;
        window.type = test.type;
        window.styleTemplate = test.styleTemplate;
        EXPECT_EQ(inspector->isApplicable(), test.applicable) << test.layout << " " << test.type;
    }
}

TEST_F(QXFilterInspectorTest, NewFilterTakesTheWholeTypedNameAndFiltersTheMap) {
    EXPECT_EQ(popUpTitles(), "No Filter|New Filter");
    // Without filters, item 1 is "New Filter". That entry stays at the end, so once a filter
    // exists item 1 selects that filter instead.
    inspector->selectFilterAction(1);
    refresh();
    ASSERT_TRUE(inspector->selectedFilter());
    EXPECT_TRUE(inspector->isEditorVisible());
    EXPECT_EQ(inspector->selectedFilter()->filters().size(), 1u);
    EXPECT_EQ(popUpTitles(), "No Filter|New Filter"); // the new filter is empty: no second "New Filter"
    ASSERT_EQ(inspector->rows().size(), 1u);

    // The cast gives null if the key leads to another kind of control, which the assertion catches
    // before the field is read.
    auto* nameField = dynamic_cast<platform::TextField*>(inspector->sections().controlForKey("filterName").get());
    ASSERT_TRUE(nameField);
    type(*inspector->rows()[0], "al");
    EXPECT_EQ(inspector->selectedFilter()->name(), std::optional<std::string>("al"));
    EXPECT_EQ(popUpTitles(), "No Filter|al|New Filter");
    EXPECT_EQ(nameField->stringValue(), "al");
    // Typing starts over at "a", so the derived name shrinks from "al" to "a" and then grows to
    // "alpha". It has to follow the text in both directions.
    type(*inspector->rows()[0], "alpha");
    EXPECT_EQ(inspector->selectedFilter()->name(), std::optional<std::string>("alpha"));
    EXPECT_EQ(QXFilterNode::textOfValue(inspector->selectedFilter()->filters()[0]->value()), "alpha");
    EXPECT_EQ(window.layoutContext()->filter(), inspector->selectedFilter().get());

    inspector->reapplyFilter();
    // The condition ignores case, as "alpha" finds Alpha. The parent Plan is not matched just
    // because a child is.
    EXPECT_EQ(matchedBranches(), "Plan -\n  Alpha +\n  Beta -\n  Gamma -\nNotes -\n");

    // A filter named by the user keeps its name while its condition changes.
    inspector->setValueForKey(QXInspectorValue("Mine"), "filterName");
    type(*inspector->rows()[0], "a");
    EXPECT_EQ(inspector->selectedFilter()->name(), std::optional<std::string>("Mine"));
    inspector->reapplyFilter();
    // Plan, Alpha, Beta and Gamma contain an "a"; Notes does not and stays unmatched.
    EXPECT_EQ(matchedBranches(), "Plan +\n  Alpha +\n  Beta +\n  Gamma +\nNotes -\n");

    // Item 0 lets the map go and hides the editor.
    inspector->selectFilterAction(0);
    refresh();
    EXPECT_EQ(window.layoutContext()->filter(), nullptr);
    EXPECT_FALSE(inspector->isEditorVisible());
    // With no filter set, every branch counts as matched, even Notes, which the last filter left
    // out.
    EXPECT_EQ(matchedBranches(), "Plan +\n  Alpha +\n  Beta +\n  Gamma +\nNotes +\n");
}

TEST_F(QXFilterInspectorTest, RowButtonsFollowTheConditionsAndATypeChangeReplacesTheRow) {
    inspector->selectFilterAction(1);
    refresh();
    auto filter = inspector->selectedFilter();
    ASSERT_EQ(inspector->rows().size(), 1u);
    // The last remaining condition cannot be deleted from its row; with two rows both delete
    // buttons work.
    EXPECT_FALSE(inspector->rows()[0]->deleteButton()->isEnabled());
    EXPECT_FALSE(inspector->rows()[0]->addButton()->isEnabled()); // an empty condition is present
    type(*inspector->rows()[0], "x");
    EXPECT_TRUE(inspector->rows()[0]->addButton()->isEnabled());
    inspector->rows()[0]->addFilter();
    refresh();
    ASSERT_EQ(inspector->rows().size(), 2u);
    // The added condition is still empty, and one empty condition blocks adding on both rows, not
    // just on its own.
    for (const auto& row : inspector->rows()) {
        EXPECT_TRUE(row->deleteButton()->isEnabled());
        EXPECT_FALSE(row->addButton()->isEnabled());
    }
    // Kept to compare identity: changing the type of row 1 must replace that row by a date row and
    // leave the object of row 0 alone.
    auto first = inspector->rows()[0];
    inspector->rows()[1]->changeFilterType(QXFilterNode::QXFilterBranchBeginDateType);
    refresh();
    ASSERT_EQ(inspector->rows().size(), 2u);
    EXPECT_EQ(inspector->rows()[0], first);
    EXPECT_EQ(inspector->rows()[1]->kind(), QXFilterNodeView::Kind::Date);
    EXPECT_TRUE(inspector->rows()[1]->dateField());
    inspector->rows()[1]->removeFilter();
    refresh();
    EXPECT_EQ(inspector->rows().size(), 1u);

    // Read before both deletions, so a total of one more beep means that the first deletion was
    // silent and the second, with no filter left, beeped.
    const int64_t beeps = platform::Application::shared().beepCount();
    inspector->deleteFilterAction();
    refresh();
    EXPECT_TRUE(window.document->filterSet()->filters().empty());
    inspector->deleteFilterAction();
    EXPECT_EQ(platform::Application::shared().beepCount(), beeps + 1);
}

TEST_F(QXFilterInspectorTest, IconConditionsShowUnknownIconsAndNestedGroupsGetAPlainRow) {
    // The filter is built in the model, as if it had been read with a document, and so holds
    // things the editor did not create: an unknown icon name and a group within a group.
    auto group = QXFilterNode::withTypeOp(QXFilterNode::QXFilterAggregateType, 1);
    group->setName(std::string("From a file"));
    auto icons = QXFilterNode::withTypeOp(QXFilterNode::QXFilterBranchIconsType, 0);
    group->addFilter(icons);
    icons->addIconName("no-such-icon");
    auto nested = QXFilterNode::withTypeOp(QXFilterNode::QXFilterAggregateType, 0);
    nested->addFilter(QXFilterNode::withTypeOp(QXFilterNode::QXFilterBranchTitleType, 0));
    group->addFilter(nested);
    window.document->filterSet()->addFilter(group);
    refresh();
    EXPECT_EQ(popUpTitles(), "No Filter|From a file|New Filter");
    inspector->selectFilterAction(1);
    refresh();
    ASSERT_EQ(inspector->selectedFilter(), group);
    // Showing the filter must not drop the conditions that the editor has no full controls for.
    EXPECT_EQ(group->filters().size(), 2u);
    EXPECT_TRUE(inspector->isEditorVisible());
    ASSERT_EQ(inspector->rows().size(), 2u);
    auto& iconsRow = *inspector->rows()[0];
    ASSERT_FALSE(iconsRow.gridNames().empty());
    EXPECT_EQ(iconsRow.gridNames().back(), "no-such-icon");
    // The cell is found by the number of names and not taken from the end of the matrix, since the
    // last row of the grid need not be full.
    EXPECT_EQ(iconsRow.iconsMatrix()->cells()[iconsRow.gridNames().size() - 1]->state(),
              platform::ControlStateValue::On);
    EXPECT_EQ(inspector->rows()[1]->kind(), QXFilterNodeView::Kind::Group);

    // Toggling a cell removes or adds its icon.
    auto& matrix = *iconsRow.iconsMatrix();
    const int64_t last = int64_t(iconsRow.gridNames().size() - 1);
    // Nine columns turn an index into row and column: index 30, for instance, is row 3, column 3.
    matrix.selectCellAtRowColumn(last / 9, last % 9);
    iconsRow.changeFilterValue();
    EXPECT_TRUE(icons->iconNames().empty());
    refresh();
    // The row is fetched again because the refresh may have replaced it. The unknown icon was in
    // the grid only because the condition named it, so the grid is now empty.
    EXPECT_TRUE(inspector->rows()[0]->gridNames().empty());
}

TEST(QXFilterNodeViewGeometry, IconGridHasNineColumnsAndRowsOfTwentyPoints) {
    EXPECT_EQ(QXFilterNodeView::gridColumns(), 9);
    // 30 icons need four rows of nine and 9 icons need one. The three further rows account for 95
    // - 26 = 69 points, which is 23 for a row with its gap.
    EXPECT_EQ(QXFilterNodeView::gridHeight(30), 95);
    EXPECT_EQ(QXFilterNodeView::gridHeight(9), 26);
    EXPECT_EQ(QXFilterNodeView::kindForType(4), QXFilterNodeView::Kind::Date);
    EXPECT_EQ(QXFilterNodeView::kindForType(0), QXFilterNodeView::Kind::Group);
}
