/*
 * Drives the branch, comment and connection inspectors against a small map, mostly without showing
 * a window. A test changes the model or the style sheet, sets the layout and inspector type on the
 * test window, selects nodes, and then reads values by key or the names of the sections built.
 * Writes go the other way, through the inspector by key or through a field's action, and are
 * checked in the model. Layout and type have to be set before the selection is made, and the
 * sections are read only after the view has been asked for.
 */
#include "InspectorTestSupport.h"
#include "support/TestSupport.h"

#include "inspectors/QXBranchInspector.h"
#include "inspectors/QXCommentInspector.h"
#include "inspectors/QXConnectionInspector.h"
#include "inspectors/QXInspectorManager.h"
#include "inspectors/QXInspectorSections.h"
#include "inspectors/QXPictureInspector.h"
#include "model/QXCommentNode.h"
#include "model/QXConnectionNode.h"
#include "model/QXPictureNode.h"
#include "model/QXStyleNode.h"
#include "model/QXStyleSheetNode.h"
#include "platform/ui/Application.h"
#include "platform/ui/ControlDrawing.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TokenField.h"
#include "project/QXProjectModelGlue.h"
#include "project/QXProjectNode.h"
#include "project/QXTaskResourceNode.h"
#include "project/QXTimeSpanFormatter.h"
#include "utilities/HSDateTimeField.h"

#include <gtest/gtest.h>

namespace {

using Marker = QXInspectorValue::Marker;

class QXBranchInspectorTest : public ::testing::Test {
protected:
    void SetUp() override {
        QXProjectModelGlue::install();
        root = window.root("Root");
        a = child("A");
        b = child("B");
        inspector->setController(&window);
        comments->setController(&window);
        connections->setController(&window);
    }
    // Detaches the inspectors from the nodes while the window, document and nodes still exist; the
    // members are destroyed only after this has run.
    void TearDown() override {
        for (QXInspectorController* each :
             {static_cast<QXInspectorController*>(inspector.get()), static_cast<QXInspectorController*>(comments.get()),
              static_cast<QXInspectorController*>(connections.get())}) {
            each->setSelection(nullptr);
            each->invalidate();
        }
        // The responder belongs to the shared application and may hold a reference to a local
        // counter of the finished test, so it must not outlive that test.
        platform::Application::shared().setModalResponder(nullptr);
        // Lets work still queued on the main run loop finish before the fixture's objects go away.
        platform::RunLoop::main().runUntilIdle();
    }
    std::shared_ptr<QXBranchNode> child(const std::string& title) {
        auto branch = std::make_shared<QXBranchNode>();
        root->insertBranchAtIndex(branch, -1);
        branch->setTitle(title);
        return branch;
    }
    // Reads from the style sheet of the layout node. The styles of connections further down are
    // taken from the document's own sheet instead.
    QXStyleNode& layoutStyle(QXNode& node) {
        return *window.layoutNode()->styleSheet()->styleForNode(&node);
    }
    // Clears the selection first, so that choosing the same nodes again after a change in the
    // model counts as a new selection. The type is set before that, because it decides which
    // sections appear: 0 for the map inspector, 2 for the format inspector. An empty list selects
    // no nodes.
    void select(QXInspectorController* each, std::initializer_list<std::shared_ptr<QXNode>> nodes, int64_t type = 2) {
        window.type = type;
        each->setSelection(nullptr);
        each->setSelection(QXSelection::selectionWithArray(QXSelection::Nodes(nodes)));
    }
    std::string names(const std::vector<std::string>& list) {
        std::string joined;
        for (const auto& name : list)
            joined += (joined.empty() ? "" : " ") + name;
        return joined;
    }
    // Asks for the view only for its effect: the section names belong to the view built last, so
    // reading them without this call could give those of an earlier selection.
    std::string branchSections() {
        inspector->inspectorView();
        return names(inspector->sectionNames());
    }

    // Declared first and therefore destroyed last, since the inspectors below are given its
    // address as their controller.
    TestWindow window;
    std::shared_ptr<QXBranchNode> root, a, b;
    std::shared_ptr<QXBranchInspector> inspector = std::make_shared<QXBranchInspector>();
    std::shared_ptr<QXCommentInspector> comments = std::make_shared<QXCommentInspector>();
    std::shared_ptr<QXConnectionInspector> connections = std::make_shared<QXConnectionInspector>();
};

std::string describe(const QXInspectorValue& value) {
    switch (value.marker()) {
    case Marker::NoSelection:
        return "<none>";
    case Marker::MultipleValues:
        return "<multiple>";
    case Marker::NotApplicable:
        return "<n/a>";
    case Marker::None:
        break;
    }
    return value.isNil() ? "<nil>" : value.stringValue();
}

} // namespace

// What two selected branches show for their style values, including the markers, the last-style rule of the
// gradient direction and the shadow labels and limits.
TEST_F(QXBranchInspectorTest, MultiSelectionReadsCommonValuesMarkersAndDerivedLabels) {
    struct Case {
        const char* what;
        std::function<void(QXStyleNode&, QXStyleNode&)> style;
        const char* key;
        const char* expected;
    };
    // Runs one setter on both styles, with 0 for the first branch and 1 for the second. A setter
    // that ignores the number makes them equal; 1 + 2 * i gives 1 and 3, 2 * i gives 0 and 2, and
    // 2 + i gives 2 and 3.
    auto both = [](auto set) { return [set](QXStyleNode& x, QXStyleNode& y) { set(x, 0), set(y, 1); }; };
    const std::vector<Case> cases{
        {"equal widths", both([](QXStyleNode& s, int) { s.setBranchLineWidth(2); }), "branchLineWidth", "2"},
        {"different widths", both([](QXStyleNode& s, int i) { s.setBranchLineWidth(float(1 + 2 * i)); }),
         "branchLineWidth", "<multiple>"},
        {"gradient 1 and 3 shows the last", both([](QXStyleNode& s, int i) { s.setBranchFillPattern(1 + 2 * i); }),
         "branchGradientPattern", "3"},
        {"hatch 1 and 3 is mixed", both([](QXStyleNode& s, int i) { s.setBranchFillPattern(1 + 2 * i); }),
         "branchHatchPattern", "<multiple>"},
        {"frames 0 and 2 count as a frame", both([](QXStyleNode& s, int i) { s.setBranchFrameType(2 * i); }),
         "branchHasFrame", "1"},
        {"no frame", both([](QXStyleNode& s, int) { s.setBranchFrameType(0); }), "branchHasFrame", "0"},
        {"no frame: frame colour not applicable", both([](QXStyleNode& s, int) { s.setBranchFrameType(0); }),
         "branchFrameColor", "<n/a>"},
        {"spot shadow width label", both([](QXStyleNode& s, int) { s.setBranchShadowType(2); }),
         "branchFrameShadowTitle1", "Width"},
        {"spot shadow offset label", both([](QXStyleNode& s, int) { s.setBranchShadowType(2); }),
         "branchFrameShadowTitle2", "Offset"},
        {"spot shadow limits", both([](QXStyleNode& s, int) { s.setBranchShadowType(2); }),
         "branchFrameShadowMaxWidth", "20"},
        {"spot shadow offset limit", both([](QXStyleNode& s, int) { s.setBranchShadowType(2); }),
         "branchFrameShadowMaxOffset", "10"},
        {"drop shadow label", both([](QXStyleNode& s, int) { s.setBranchShadowType(1); }),
         "branchFrameShadowTitle1", "Blur"},
        {"mixed shadows label", both([](QXStyleNode& s, int i) { s.setBranchShadowType(2 + i); }),
         "branchFrameShadowTitle2", "Distance"},
        {"mixed shadows limit", both([](QXStyleNode& s, int i) { s.setBranchShadowType(2 + i); }),
         "branchFrameShadowMaxWidth", "10"},
        {"titles", [](QXStyleNode&, QXStyleNode&) {}, "branchTitle", "<multiple>"},
        {"branches never collapse here", [](QXStyleNode&, QXStyleNode&) {}, "branchCollapsed", "<n/a>"},
    };
    // Styles are not reset between the rows, so each row has to set whatever its key depends on.
    // The frame type 0 of the frame colour row, for instance, still holds in the shadow rows after
    // it.
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        test.style(layoutStyle(*a), layoutStyle(*b));
        select(inspector.get(), {a, b});
        EXPECT_EQ(describe(inspector->valueForKey(test.key)), test.expected);
    }
    select(inspector.get(), {});
    EXPECT_EQ(describe(inspector->valueForKey("branchLineWidth")), "<none>");
    // With nothing selected these two keys still read as the number 4, unlike the line width
    // above, which gives the no-selection marker.
    EXPECT_EQ(inspector->valueForKey("picturePosition").integerValue(), 4);
    EXPECT_EQ(inspector->valueForKey("pictureFrameLayout").integerValue(), 4);
    EXPECT_FALSE(inspector->isApplicable());
}

TEST_F(QXBranchInspectorTest, WritesReachEveryStyleAndPicturePositionKeepsTheOtherBits) {
    // Fetches both styles only for the effect of doing so, before the undo stack is emptied, so
    // that nothing this may record mixes with the write under test.
    layoutStyle(*a), layoutStyle(*b);
    window.undo->removeAllActions();
    select(inspector.get(), {a, b});
    inspector->setValueForKey(QXInspectorValue(int64_t(5)), "branchLineWidth");
    EXPECT_EQ(layoutStyle(*a).branchLineWidth(), 5);
    EXPECT_EQ(layoutStyle(*b).branchLineWidth(), 5);
    // The stack was emptied before the write, so this one undo has only the new line width to take
    // back.
    window.undo->undo();
    EXPECT_NE(layoutStyle(*a).branchLineWidth(), 5);

    // Two settings share this number. Writing position 8 over 2 keeps the low part: 8 + 2 = 10.
    // Writing frame layout 1 then replaces only the low part: 8 + 1 = 9, and the position still
    // reads as 8.
    layoutStyle(*b).setBranchPicturePosition(2);
    inspector->setValueForKey(QXInspectorValue(int64_t(8)), "picturePosition");
    EXPECT_EQ(layoutStyle(*b).branchPicturePosition(), 10);
    inspector->setValueForKey(QXInspectorValue(int64_t(1)), "pictureFrameLayout");
    EXPECT_EQ(layoutStyle(*b).branchPicturePosition(), 9);
    EXPECT_EQ(inspector->valueForKey("picturePosition").integerValue(), 8);

    layoutStyle(*a).setBranchFrameFillColor(platform::Color::rgb(1, 0, 0));
    layoutStyle(*a).setBranchFrameFillAltColor(platform::Color::rgb(0, 0, 1));
    // Red and blue make the exchange visible: a swap that overwrote one colour before saving it
    // would leave both the same.
    inspector->swapBranchColors();
    EXPECT_EQ(layoutStyle(*a).branchFrameFillColor(), platform::Color::rgb(0, 0, 1));
    EXPECT_EQ(layoutStyle(*a).branchFrameFillAltColor(), platform::Color::rgb(1, 0, 0));
}

TEST_F(QXBranchInspectorTest, SectionsFollowLayoutTypeSelectionAndDocument) {
    // One row gives the layout, the inspector type, the selected node, the time scale of the
    // document and a preparation step, and expects the section names in their order from top to
    // bottom.
    struct Case {
        const char* what;
        int layout;
        int64_t type;
        bool rootSelected;
        int32_t timeScale;
        std::function<void()> prepare;
        const char* sections;
    };
    auto none = [] {};
    // The order of the rows matters, because the styles set by one stay for the next. The first
    // expects the plain fill, no shadow and no boundary, which holds only until the second row
    // sets a gradient and a shadow and the third switches the boundary on.
    const std::vector<Case> cases{
        {"format, framed child", 0, 2, false, 0, [&] { layoutStyle(*a).setBranchFrameType(1); },
         "_stylesViewNEW _fontViewNEW _frameViewNEW _frameFillView _frameFillSet1View _shadowViewNEWnone "
         "_branchLineViewNEW _boundarySwitchView"},
        {"format, gradient and shadow", 0, 2, false, 0,
         [&] {
             // Fill type 2 brings _frameFillSet2View in place of _frameFillSet1View, and a shadow
             // brings the full shadow section in place of the one ending in none.
             layoutStyle(*a).setBranchFrameType(1);
             layoutStyle(*a).setBranchFillType(2);
             layoutStyle(*a).setBranchShadowType(1);
         },
         "_stylesViewNEW _fontViewNEW _frameViewNEW _frameFillView _frameFillSet2View _shadowViewNEW "
         "_branchLineViewNEW _boundarySwitchView"},
        {"format, no frame, boundary on", 0, 2, false, 0,
         [&] {
             // Without a frame the fill and shadow sections disappear too, although their styles
             // are still set from the row before. The boundary adds its fill and line sections
             // after the switch, and fill type 3 selects _boundaryFillSet3View.
             layoutStyle(*a).setBranchFrameType(0);
             layoutStyle(*a).setBoundaryShow(true);
             layoutStyle(*a).setBoundaryFillType(3);
         },
         "_stylesViewNEW _fontViewNEW _frameNoBorderViewNEW _branchLineViewNEW _boundarySwitchView "
         "_boundaryFillView _boundaryFillSet3View _boundaryLineView"},
        {"format, root: no line or boundary", 0, 2, true, 0, [&] { layoutStyle(*root).setBranchFrameType(0); },
         "_stylesViewNEW _fontViewNEW _frameNoBorderViewNEW"},
        {"map inspector", 0, 0, false, 0, none, "_optionsViewNEW _timeinfoViewNEW _commentViewNEW"},
        {"map inspector, task document", 0, 0, false, 5, none,
         "_optionsViewNEW _timeinfoViewNEW _taskViewNEW _commentViewNEW"},
        {"map inspector, project document, root", 0, 0, true, 6, none,
         "_optionsViewNEW _timeinfoViewNEW _durationViewNEW _projectViewNEW _commentViewNEW"},
        {"outline", 3, 0, false, 5, none, "_timeinfoViewNEW _outlineView _taskViewNEW _commentViewNEW"},
        {"Gantt, map inspector", 7, 0, false, 6, none,
         "_timeinfoViewNEW _durationViewNEW _projectViewNEW _commentViewNEW"},
        {"Gantt, format", 7, 2, false, 6, none, "_taskBarViewNEW _taskFillView _taskFillSet1View"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        // Time scale, layout and styles are all in place before the selection, so the inspector
        // sees the finished state when it chooses its sections.
        window.document->setTimeScaleType(test.timeScale);
        window.layout = test.layout;
        test.prepare();
        select(inspector.get(), {test.rootSelected ? root : a}, test.type);
        EXPECT_TRUE(inspector->isApplicable());
        EXPECT_EQ(branchSections(), test.sections);
    }
    // In layout 9 the inspector does not apply to a branch, yet it still supplies views for the
    // format bar.
    window.layout = 9;
    select(inspector.get(), {a}, 0);
    EXPECT_FALSE(inspector->isApplicable());
    EXPECT_FALSE(inspector->barViews().empty());
}

TEST_F(QXBranchInspectorTest, BoundarySwitchedOnAsksForANewView) {
    window.layout = 0;
    select(inspector.get(), {a}, 2);
    int updates = 0;
    // The observer writes to a local counter, so it is removed again before the test ends. The
    // check accepts more than one notification, since only the request for a new view matters.
    platform::NotificationCenter::defaultCenter().addObserver(
        this, QXInspectorViewUpdateNotification, nullptr, [&](const platform::Notification&) { ++updates; });
    inspector->setValueForKey(QXInspectorValue(true), "branchBoundaryShow");
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    EXPECT_GE(updates, 1);
    EXPECT_TRUE(inspector->hasBoundary());
    EXPECT_NE(branchSections().find("_boundaryLineView"), std::string::npos);
}

TEST_F(QXBranchInspectorTest, CompletionRoundsInTaskDocumentsToTensHalvesToEven) {
    window.document->setTimeScaleType(5);
    // Ties go to the even ten: 25 is 2.5 tens and gives 20, 35 is 3.5 tens and gives 40, and 45 is
    // 4.5 tens and gives 40. Rounding halves up would show 30 and 50 for the first and the last of
    // these.
    const std::vector<std::pair<int64_t, int64_t>> cases{{25, 20}, {35, 40}, {100, 100}, {0, 0}, {44, 40}, {45, 40}};
    for (auto [stored, shown] : cases) {
        a->setComplete(stored);
        select(inspector.get(), {a}, 0);
        EXPECT_EQ(inspector->valueForKey("completion").integerValue(), shown) << stored;
    }
    // For completion an empty selection gives the not-applicable marker, not the no-selection
    // marker that the line width gives.
    select(inspector.get(), {}, 0);
    EXPECT_EQ(describe(inspector->valueForKey("completion")), "<n/a>");
    // The percent sign is added only when it is missing, so completing a finished text leaves it
    // as it is.
    EXPECT_EQ(QXBranchInspector::completedCompletionString("30"), "30%");
    EXPECT_EQ(QXBranchInspector::completedCompletionString("30%"), "30%");
}

TEST_F(QXBranchInspectorTest, DurationUnitChangeKeepsTheNumberAndTypedUnitsSwitchEveryBranch) {
    window.document->setTimeScaleType(6);
    window.layout = 0;
    select(inspector.get(), {a, b}, 0);
    // The typed text carries both number and unit: it sets the duration and also moves the format
    // to scale 2, days.
    inspector->setValueForKey(QXInspectorValue("5 days"), "duration");
    EXPECT_EQ(inspector->valueForKey("durationFormat").integerValue(), 2);
    EXPECT_EQ(inspector->valueForKey("duration").stringValue(), "5 days");

    // Changing the unit keeps the 5 and turns 5 days into 5 weeks; it does not convert the span
    // into a fraction of a week. Both branches must end up with the same new duration and scale.
    inspector->setValueForKey(QXInspectorValue(int64_t(3)), "durationFormat");
    EXPECT_EQ(inspector->valueForKey("duration").stringValue(), "5 wks");
    for (const auto& branch : {a, b}) {
        EXPECT_EQ(QXTimeSpanFormatter::scaleForFormat(branch->durationFormat()), 3);
        EXPECT_EQ(branch->duration(), a->duration());
    }

    // A unit typed with the number overrides the chosen one for both branches, here from scale 3
    // back to scale 1. It is shown in the short form, hrs.
    inspector->setValueForKey(QXInspectorValue("3 hours"), "duration");
    for (const auto& branch : {a, b})
        EXPECT_EQ(QXTimeSpanFormatter::scaleForFormat(branch->durationFormat()), 1);
    EXPECT_EQ(inspector->valueForKey("duration").stringValue(), "3 hrs");
}

TEST_F(QXBranchInspectorTest, TypedResourceIsCreatedAndGivenToEverySelectedBranch) {
    window.document->setTimeScaleType(6);
    auto existing = QXTaskResourceNode::taskResourceWithName("Anna");
    window.document->addTaskResource(existing);
    select(inspector.get(), {a, b}, 0);
    // The match ignores case, as "an" finds "Anna".
    EXPECT_EQ(inspector->completionsForSubstring("an"), std::vector<std::string>{"Anna"});
    EXPECT_TRUE(inspector->completionsForSubstring("x").empty());

    // Resolving the typed name does the whole work: an unknown name adds a resource to the
    // document and a reference to it on both selected branches.
    auto made = inspector->representedObjectForEditingString("Bert");
    ASSERT_TRUE(made);
    EXPECT_EQ(window.document->taskResources().size(), 2u);
    EXPECT_EQ(made->name(), std::string("Bert"));
    for (const auto& branch : {a, b})
        ASSERT_EQ(branch->taskResourceReferences().size(), 1u);
    // Two branches refer to the resource, but it is listed once.
    EXPECT_EQ(inspector->selectedTaskResources(), std::vector<std::shared_ptr<QXTaskResourceNode>>{made});
    // A known name is taken, not made again.
    auto anna = inspector->representedObjectForEditingString("Anna");
    // Compares the pointers, so a second resource of the same name would fail here. The branches
    // gain a second reference while the document keeps its two resources.
    EXPECT_EQ(anna, existing);
    EXPECT_EQ(window.document->taskResources().size(), 2u);
    EXPECT_EQ(b->taskResourceReferences().size(), 2u);
    // The cache of completions was dropped by the change: Anna is no longer offered.
    EXPECT_TRUE(inspector->completionsForSubstring("a").empty());
}

TEST_F(QXBranchInspectorTest, DateFieldsShowMultipleValuesAndRefuseAnEndBeforeTheBegin) {
    window.layout = 0;
    const auto day = HSDateTime::withYearsMonthDay(2026, 3, 2);
    a->setBeginDate(day);
    b->setBeginDate(day);
    // The begin dates agree and the end dates differ, so the begin field shows a date while the
    // end field shows the placeholder and stays editable.
    a->setEndDate(HSDateTime::withYearsMonthDay(2026, 3, 4));
    b->setEndDate(HSDateTime::withYearsMonthDay(2026, 3, 6));
    select(inspector.get(), {a, b}, 0);
    inspector->inspectorView();
    inspector->updateControls();
    auto* begin = inspector->beginDateField();
    auto* end = inspector->endDateField();
    ASSERT_TRUE(begin && end);
    EXPECT_TRUE(begin->placeholderString().empty());
    EXPECT_FALSE(begin->stringValue().empty());
    EXPECT_EQ(end->placeholderString(), "Multiple Values");
    EXPECT_TRUE(end->isEditable());

    // An end before the begin: a critical alert, nothing changes, the field empties.
    int alerts = 0;
    // Answers the modal alert in place of a user, so the test does not wait for a click, and
    // counts how often one was run.
    platform::Application::shared().setModalResponder([&](platform::Window&) {
        ++alerts;
        return platform::AlertFirstButtonReturn;
    });
    // Puts the date into the cell and calls the action directly, which stands for a typed entry. 1
    // March lies one day before the common begin of 2 March.
    end->dateCell().setObjectValue(HSDateTime::withYearsMonthDay(2026, 3, 1));
    inspector->endDateAction();
    EXPECT_EQ(alerts, 1);
    EXPECT_EQ(a->endDate()->day(), 4);
    EXPECT_EQ(b->endDate()->day(), 6);

    // One branch without a begin date: the end field is disabled.
    auto c = child("C");
    // Selecting another branch updates the same field, so the pointer taken earlier is used again.
    select(inspector.get(), {c}, 0);
    inspector->updateControls();
    EXPECT_FALSE(end->isEnabled());
}

TEST_F(QXBranchInspectorTest, EndDateSnapsToTheEndOfTheWorkingDayOnlyForThePickThatAskedForIt) {
    window.document->setTimeScaleType(6);
    auto project = window.document->project();
    ASSERT_TRUE(project);
    window.layout = 0;
    // The begin has to lie before the Wednesday used below, or the end date would be refused.
    a->setBeginDate(HSDateTime::withYearsMonthDay(2026, 3, 2));
    select(inspector.get(), {a}, 0);
    inspector->inspectorView();
    auto* end = inspector->endDateField();
    // Wednesday 4 March 2026 at 10:00, in a calendar whose working day ends at 17:00.
    const auto wednesday = HSDateTime::withYearsMonthDayHoursMinutesSeconds(2026, 3, 4, 10, 0, 0);
    auto snapped = inspector->endOfWorkingDay(wednesday);
    ASSERT_TRUE(snapped);
    auto day = project->day(wednesday, false);
    ASSERT_TRUE(day && day->isWorkingDay());
    EXPECT_EQ(snapped->day(), 4);
    EXPECT_EQ(snapped->month(), 3);
    // Compares seconds since midnight; a working day ending at 17:00 gives 17 * 3600 = 61200. The
    // date itself must stay 4 March.
    EXPECT_EQ(snapped->hour() * 3600 + snapped->minute() * 60 + snapped->second(), day->endWorkingSeconds());

    // The flag holds for one pick. The first action uses it and moves 10:00 to the end of the
    // working day; the second action, with the same date and no new flag, keeps 10:00.
    inspector->setEndTimeOptionPicked(true);
    end->dateCell().setObjectValue(wednesday);
    inspector->endDateAction();
    EXPECT_EQ(a->endDate()->hour() * 3600 + a->endDate()->minute() * 60, day->endWorkingSeconds());
    // The next typed end date is taken as it stands.
    end->dateCell().setObjectValue(wednesday);
    inspector->endDateAction();
    EXPECT_EQ(a->endDate()->hour(), 10);
}

TEST_F(QXBranchInspectorTest, CommentsAndConnections) {
    auto comment = std::make_shared<QXCommentNode>();
    window.document->addComment(comment);
    comment->setTitle("Note");
    window.layout = 0;
    // Type 0 shows the single properties section of a comment, type 2 its text, frame and fill
    // sections.
    select(comments.get(), {comment}, 0);
    EXPECT_TRUE(comments->isApplicable());
    EXPECT_EQ(describe(comments->valueForKey("includeInExport")), "<n/a>");
    comments->inspectorView();
    EXPECT_EQ(names(comments->sectionNames()), "_commentPropView");
    select(comments.get(), {comment}, 2);
    comments->inspectorView();
    EXPECT_EQ(names(comments->sectionNames()), "_commentTextView _commentFrameView _commentFillView _commentFillSet1View");
    // Tying the floating comment to a branch gives it a connecting line, which adds the line
    // section at the end after the comment is selected again.
    comment->setFloatingTargetNode(a.get());
    select(comments.get(), {comment}, 2);
    comments->inspectorView();
    EXPECT_EQ(names(comments->sectionNames()),
              "_commentTextView _commentFrameView _commentFillView _commentFillSet1View _connLineViewNEW");
    EXPECT_EQ(comments->barViews().size(), 3u);
    // A comment together with a branch is a mixed selection, which this inspector turns down.
    select(comments.get(), {comment, a}, 2);
    EXPECT_FALSE(comments->isApplicable());
    window.styleTemplate = true;
    select(comments.get(), {comment}, 0);
    EXPECT_FALSE(comments->isApplicable());
    // Put back because the connection checks below use the same window.
    window.styleTemplate = false;

    auto first = a->addConnection();
    auto second = b->addConnection();
    // Widths 1 and 2 differ on purpose, so the inspector first shows the multiple-values marker,
    // and undoing the common width 3 must bring that marker back.
    window.document->styleSheet()->styleForNode(first.get())->setConnectionLineWidth(1);
    window.document->styleSheet()->styleForNode(second.get())->setConnectionLineWidth(2);
    window.undo->removeAllActions();
    select(connections.get(), {first, second}, 2);
    EXPECT_TRUE(connections->isApplicable());
    EXPECT_EQ(describe(connections->valueForKey("connectionLineWidth")), "<multiple>");
    connections->setValueForKey(QXInspectorValue(int64_t(3)), "connectionLineWidth");
    EXPECT_EQ(window.document->styleSheet()->styleForNode(first.get())->connectionLineWidth(), 3);
    EXPECT_EQ(window.document->styleSheet()->styleForNode(second.get())->connectionLineWidth(), 3);
    window.undo->undo();
    // Runs pending work on the main loop before reading again, so that an update queued by the
    // undo has reached the inspector.
    platform::RunLoop::main().runUntilIdle();
    EXPECT_EQ(describe(connections->valueForKey("connectionLineWidth")), "<multiple>");
    select(connections.get(), {first, a}, 2);
    EXPECT_FALSE(connections->isApplicable());
    window.layout = 9;
    // Layout 9 leaves the inspector without connections, even though one is selected.
    select(connections.get(), {first}, 2);
    EXPECT_TRUE(connections->connections().empty());
    window.layout = 0;
    select(connections.get(), {first}, 2);
    // Removes the connection from its branch while it is selected; the inspector must let go of it
    // without a new selection.
    a->removeReference(first);
    EXPECT_TRUE(connections->connections().empty());
}

// The format bar's views of a branch, its picture, a comment and a connection, at the usual and at a 14-point
// interface font: each one row as high as the bar, its labels and controls inside it side by side, each label as
// wide as its text (a picture's name, width and height all show).
TEST_F(QXBranchInspectorTest, BarViewsStandInOneRowAsHighAsTheBar) {
    namespace look = platform::controlLook;
    // The appearance is shared by the whole process, so it is kept here and restored at the end;
    // otherwise later tests would measure with the larger font.
    const look::Appearance before = look::appearance();
    a->setPicture(std::make_shared<QXPictureNode>());
    auto comment = std::make_shared<QXCommentNode>();
    window.document->addComment(comment);
    comment->setTitle("Note");
    auto connection = a->addConnection();
    // 14.0 / 11 is about 1.27, which takes an 11-point font to 14 points.
    for (double scale : {1.0, 14.0 / 11}) {
        SCOPED_TRACE(scale);
        look::Appearance appearance = before;
        appearance.fontScale = scale;
        look::setAppearance(appearance);
        // The inspectors are made anew for each scale, after the appearance is set, so no view
        // measured at the other font size is used again. The picture inspector is given the branch
        // that carries the picture, not the picture node.
        const std::vector<std::pair<std::shared_ptr<QXInspectorController>, std::shared_ptr<QXNode>>> cases{
            {std::make_shared<QXBranchInspector>(), a},
            {std::make_shared<QXPictureInspector>(), a},
            {std::make_shared<QXCommentInspector>(), comment},
            {std::make_shared<QXConnectionInspector>(), connection}};
        for (const auto& [each, node] : cases) {
            each->setController(&window);
            select(each.get(), {node}, 0);
            ASSERT_TRUE(each->isApplicableForBar());
            for (const auto& view : each->barViews()) {
                const platform::Rect bar = view->frame();
                EXPECT_EQ(bar.height(), QXInspectorSections::barHeight());
                // Holds the right edge of the view before. Each view has to start at or after it,
                // so the subviews must be stored from left to right; touching is allowed,
                // overlapping is not.
                double x = 0;
                for (const auto& sub : view->subviews()) {
                    const platform::Rect frame = sub->frame();
                    EXPECT_GE(frame.minX(), x);
                    EXPECT_LE(frame.maxX(), bar.width());
                    EXPECT_GE(frame.minY(), 0);
                    EXPECT_LE(frame.maxY(), bar.height());
                    // A text field that cannot be edited counts as a label and must be at least as
                    // wide as its text. Editable fields may be narrower than their content.
                    if (auto* label = dynamic_cast<platform::TextField*>(sub.get()); label && !label->isEditable()) {
                        EXPECT_GE(frame.width(), look::labelWidth(label->stringValue(), label->font()))
                            << label->stringValue();
                    }
                    x = frame.maxX();
                }
            }
            // These inspectors are local to the loop and TearDown does not reach them, so they are
            // detached from the nodes here.
            each->setSelection(nullptr);
            each->invalidate();
        }
    }
    look::setAppearance(before);
}
