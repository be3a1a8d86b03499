/*
 * Drives the map inspector through its key-value interface and its controls, then checks the
 * styles, document, window and print settings it writes to. The usual path is show(), which sets
 * the layout and tab type on the test window and hands over a selection, followed by
 * setValueForKey() or a control's action. What can be seen depends on layout, type, selection,
 * time scale and template flag together, which one table covers. Later tests cover undo, saving,
 * the warning before a time scale change, bounds, and the release of observed objects.
 */
#include "InspectorTestSupport.h"
#include "support/TestSupport.h"

#include "inspectors/QXInspectorView.h"
#include "inspectors/QXMindMapInspector.h"
#include "model/QXStyleNode.h"
#include "platform/ui/Application.h"
#include "platform/ui/ColorWell.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/TextField.h"

#include <gtest/gtest.h>

namespace {

class QXMindMapInspectorTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = window.root("Root");
        inspector->setController(&window);
    }
    // The modal responder belongs to the shared application and may hold references to a test's
    // local variables, so it must be cleared before the next test. Queued work runs last, while
    // the window member is still alive.
    void TearDown() override {
        inspector->invalidate();
        platform::Application::shared().setModalResponder(nullptr);
        platform::RunLoop::main().runUntilIdle();
    }
    // Layout and type must be set before the selection, because the inspector reads them when it
    // works out its tab. Passing null first makes the second call a real change, even if the same
    // node was selected before.
    void show(int layout, int64_t type, QXSelection::Ptr selection) {
        window.layout = layout;
        window.type = type;
        inspector->setSelection(nullptr);
        inspector->setSelection(selection);
    }
    QXSelection::Ptr documentSelection() { return QXSelection::selectionWithNode(window.document); }
    QXSelection::Ptr branchSelection() { return QXSelection::selectionWithNode(root); }
    // Tells two empty results apart: "none" means that the inspector has no view at all, an empty
    // string that it has a view without sections.
    std::string sections() {
        std::string names;
        auto view = inspector->inspectorView();
        if (!view)
            return "none";
        for (const auto& section : view->subviews())
            names += (names.empty() ? "" : " ") + inspector->sectionName(section.get());
        return names;
    }

    TestWindow window;
    std::shared_ptr<QXBranchNode> root;
    std::shared_ptr<QXMindMapInspector> inspector = std::make_shared<QXMindMapInspector>();
};

} // namespace

TEST_F(QXMindMapInspectorTest, TabsAndSectionsFollowLayoutTypeSelectionScaleAndTemplate) {
    struct Case {
        int layout;
        int64_t type;
        bool document; // else one branch
        int32_t timeScale;
        bool styleTemplate;
        bool applicable;
        const char* title;
        const char* sections;
    };
    // Rows that differ in one value show what that value decides. For a branch in layout 0 the
    // time scale 0, 5 or 6 picks the section ending in TL, TM or PM, and the template flag cuts
    // the document's three sections down to _spacingViewNEW. An applicable inspector may still
    // have an empty title and no view, as for a branch in layout 3 with type 0.
    const std::vector<Case> cases{
        {0, 0, true, 0, false, true, "Mind Map View", "_displayViewNEW _spacingViewNEW _branchDataViewTL"},
        {0, 0, false, 0, false, true, "Branch", "_branchDataViewTL"},
        {0, 0, false, 5, false, true, "Branch", "_branchDataViewTM"},
        {0, 0, false, 6, false, true, "Branch", "_branchDataViewPM"},
        {0, 0, true, 0, true, true, "Mind Map View", "_spacingViewNEW"},
        {1, 2, true, 0, false, true, "Top Down View", "_schemasViewNEW _colorsViewNEW"},
        {0, 2, false, 0, false, false, "", "none"},
        {0, 3, true, 0, false, true, "Document",
         "_documentInfoViewNEW _layoutsViewNEW _documentTypeViewNEW _documentTimeScaleViewTLNEW _outlineViewNEW"},
        {0, 3, true, 6, false, true, "Document",
         "_documentInfoViewNEW _layoutsViewNEW _documentTypeViewNEW _timeScalePMViewNEW _documentProjectViewPNEW "
         "_outlineViewNEW"},
        {3, 0, false, 0, false, true, "", "none"},
        {3, 2, true, 0, false, true, "Outline View", "_outlineSizeView"},
        {4, 0, true, 0, false, true, "Timeline View", "_timelineViewNEW"},
        {4, 2, true, 0, false, true, "Timeline View", "_timelineColorsViewNEW"},
        {7, 0, false, 6, false, true, "", "none"},
        {7, 0, true, 6, false, true, "Gantt View", "_ganttItemsView"},
        {7, 0, true, 5, false, true, "Gantt View", ""},
        {7, 2, true, 6, false, true, "Gantt View", "_outlineSizeView _colorsPMViewNEW _ganttGridView"},
        {9, 3, true, 0, false, true, "Document", "_printOptionsViewNEW"},
        {9, 0, false, 0, false, true, "", "none"},
        {0, 1, true, 0, false, false, "", "none"},
    };
    for (const auto& c : cases) {
        window.styleTemplate = c.styleTemplate;
        // The time scale goes straight into the document here, without the warning that a change
        // through the inspector's keys brings up.
        window.document->setTimeScaleTypeWithoutCreatingPMEngine(c.timeScale);
        show(c.layout, c.type, c.document ? documentSelection() : branchSelection());
        const std::string what = std::to_string(c.layout) + "/" + std::to_string(c.type) + "/" +
                                 (c.document ? "document" : "branch") + "/" + std::to_string(c.timeScale) +
                                 (c.styleTemplate ? "/template" : "");
        EXPECT_EQ(inspector->isApplicable(), c.applicable) << what;
        EXPECT_EQ(inspector->inspectorTitle(), c.title) << what;
        EXPECT_EQ(sections(), c.sections) << what;
    }
    // An empty selection gives no tab at all.
    show(0, 0, QXSelection::selection());
    EXPECT_TRUE(inspector->inspectorTitles().empty());
}

TEST_F(QXMindMapInspectorTest, StyleKeysConvertAsTheirControlsNeed) {
    show(0, 0, documentSelection());
    auto style = inspector->currentStyle();
    ASSERT_TRUE(style);
    // Text is accepted for a number and loses its fraction: "12.7" is stored as 12, not rounded to
    // 13. Reading cuts in the same way, so 12.9 comes back as 12.
    inspector->setValueForKey("12.7", "documentVerticalBranchGap");
    EXPECT_EQ(style->documentGapVertical(), 12);
    style->setDocumentGapHorizontal(12.9f);
    EXPECT_EQ(inspector->valueForKey("documentHorizontalBranchGap"), QXInspectorValue(12));
    // The colour goes in half transparent and is stored opaque.
    inspector->setValueForKey(platform::Color::rgb(1, 0, 0, 0.5), "documentBranchBgColor");
    EXPECT_EQ(style->branchFrameFillColor()->alphaComponent(), 1.0);
    struct Size {
        int64_t stored;
        int64_t step;
    };
    auto outline = window.layoutContext()->styleForNode(window.document.get());
    // Reading sorts a size into one of three steps, with borders at 14 and 18: 13 is still step 0,
    // 17 still step 1, and anything from 18 up to the tested 30 is step 2.
    for (auto [stored, step] : std::vector<Size>{{11, 0}, {13, 0}, {14, 1}, {17, 1}, {18, 2}, {30, 2}}) {
        outline->setOutlineFontSize(stored);
        EXPECT_EQ(inspector->valueForKey("outlineFontSize"), QXInspectorValue(step)) << stored;
    }
    // The names are bound by position, so here the first number is the step and the second the
    // size, the other way round from the struct's fields. A step outside 0 to 2, such as 5, stores
    // the smallest size, 11. Reading and writing back can change a size: 13 reads as step 0, which
    // writes 11.
    for (auto [step, stored] : std::vector<Size>{{1, 14}, {2, 18}, {0, 11}, {5, 11}}) {
        inspector->setValueForKey(step, "outlineFontSize");
        EXPECT_EQ(outline->outlineFontSize(), stored) << step;
    }
    // Branch-data keys go to the window; the legend switch shows and hides the legend.
    inspector->setValueForKey(true, "duration");
    EXPECT_TRUE(window.branchData["duration"]);
    inspector->setValueForKey(true, "showLegend");
    EXPECT_TRUE(window.legend.visible);
    EXPECT_EQ(inspector->valueForKey("showLegend"), QXInspectorValue(true));
    // Without a controller the keys read as no selection.
    inspector->setController(nullptr);
    EXPECT_EQ(inspector->valueForKey("documentWordWrap").marker(), QXInspectorValue::Marker::NoSelection);
    EXPECT_EQ(inspector->valueForKey("documentAuthor").marker(), QXInspectorValue::Marker::NoSelection);
}

TEST_F(QXMindMapInspectorTest, TheBackgroundColourControlWritesOneUndoableChange) {
    show(0, 2, documentSelection());
    inspector->inspectorView();
    inspector->updateControls();
    auto well = std::dynamic_pointer_cast<platform::ColorWell>(inspector->controlForKey("documentPageColor"));
    ASSERT_TRUE(well);
    // The old colour is kept so that one undo can be shown to bring it back. Had the control made
    // two changes, a single undo would stop halfway.
    const auto before = window.layoutContext()->documentPageColor();
    const platform::Color blue = platform::Color::rgb(0.2, 0.3, 0.9);
    well->takeColorFromUser(blue);
    EXPECT_EQ(window.layoutContext()->documentPageColor(), blue);
    // Updates that the change has queued run here. The well must still show the chosen colour
    // afterwards and not fall back to an older one.
    platform::RunLoop::main().runUntilIdle();
    EXPECT_EQ(well->color(), blue);
    window.undo->undo();
    EXPECT_EQ(window.layoutContext()->documentPageColor(), before);
}

TEST_F(QXMindMapInspectorTest, MapKeyWritesSurviveSavingAndReopening) {
    show(0, 2, documentSelection());
    inspector->setValueForKey(false, "documentShowsBranchConnections");
    inspector->setValueForKey("31", "documentMinimumBranchLength");
    inspector->setValueForKey(platform::Color::rgb(0, 0.5, 0), "documentPageColor");
    inspector->setValueForKey(platform::Color::rgb(0.5, 0, 0), "documentTextColor");
    // The layout changes without a new selection. The print keys are still expected in the
    // "mindmap" layout's style, next to the values written above.
    window.layout = 9;
    inspector->setValueForKey(3, "printPageHorizontalCount");
    inspector->setValueForKey(2.5, "printMapScale");
    platform::Error error;
    // The archive is kept in memory and read back into a second document, so the checks below see
    // just what was saved and not the live objects.
    auto data = window.document->zipData(&error);
    ASSERT_TRUE(data) << error.description;
    auto reopened = QXDocumentNode::withZipData(*data, &error);
    ASSERT_TRUE(reopened) << error.description;
    auto mindmap = reopened->layoutForName("mindmap")->style();
    EXPECT_FALSE(mindmap->documentShowsBranchConnections());
    EXPECT_EQ(mindmap->documentBranchMinLength(), 31);
    EXPECT_EQ(mindmap->branchTextColor(), platform::Color::rgb(0.5, 0, 0));
    EXPECT_EQ(mindmap->printPageSpreadHorizontal(), 3);
    EXPECT_FLOAT_EQ(mindmap->printMapScale(), 2.5f);
    // The page colour is looked up in the document's own style, while the text colour set beside
    // it is found in the mindmap layout's style as branchTextColor.
    EXPECT_EQ(reopened->style()->documentPageColor(), platform::Color::rgb(0, 0.5, 0));
}

// Runs the same change with the warning declined and then accepted. A declined warning must leave
// both the scale and the layout as they were.
TEST_F(QXMindMapInspectorTest, TheTimeScaleChangesOnlyAfterTheWarningIsAccepted) {
    window.document->setTimeScaleTypeWithoutCreatingPMEngine(6);
    show(7, 3, documentSelection());
    int asked = 0;
    // The responder answers in place of a user, so the modal alert does not hold up the test. The
    // second button declines, and the counter proves that the question was asked once.
    platform::Application::shared().setModalResponder([&](platform::Window&) {
        ++asked;
        return std::optional<int64_t>(platform::AlertSecondButtonReturn);
    });
    inspector->setValueForKey(0, "documentTimeScale");
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(window.document->timeScaleType(), 6);
    EXPECT_EQ(window.layout, 7);
    platform::Application::shared().setModalResponder(
        [&](platform::Window&) { return std::optional<int64_t>(platform::AlertFirstButtonReturn); });
    // Accepted this time, and through the other key: document type 0 also resets the scale from 6
    // to 0. The window leaves layout 7 for layout 3.
    inspector->setValueForKey(0, "documentType");
    EXPECT_EQ(window.document->timeScaleType(), 0);
    EXPECT_EQ(window.layout, 3);
    // Choosing the standard document type while tasks are managed stores the standard scale.
    window.document->setTimeScaleTypeWithoutCreatingPMEngine(5);
    // The accepting responder set above is still in place and answers any question this change
    // asks.
    inspector->setValueForKey(0, "documentType");
    EXPECT_EQ(window.document->timeScaleType(), 0);
    EXPECT_EQ(inspector->valueForKey("allowDocumentScale"), QXInspectorValue(true));
}

TEST_F(QXMindMapInspectorTest, PrintOptionsKeepTheirBounds) {
    show(9, 3, documentSelection());
    auto style = inspector->currentStyle();
    style->setPrintPageSpreadHorizontal(20);
    EXPECT_EQ(inspector->valueForKey("shouldAddPrintPageHorizontal"), QXInspectorValue(false));
    // The method keeps the limit itself and does not count on the button being disabled: at 20
    // pages the call changes nothing, while from 19 it still reaches 20.
    inspector->addPrintPageHorizontal();
    EXPECT_EQ(style->printPageSpreadHorizontal(), 20);
    style->setPrintPageSpreadHorizontal(19);
    inspector->addPrintPageHorizontal();
    EXPECT_EQ(style->printPageSpreadHorizontal(), 20);
    // At one page removing is not offered and does nothing.
    style->setPrintPageSpreadVertical(1);
    EXPECT_EQ(inspector->valueForKey("shouldDelPrintPageVertical"), QXInspectorValue(false));
    inspector->delPrintPageVertical();
    EXPECT_EQ(style->printPageSpreadVertical(), 1);
    style->setPrintPageSpreadVertical(2);
    EXPECT_EQ(inspector->valueForKey("shouldDelPrintPageVertical"), QXInspectorValue(true));
    inspector->delPrintPageVertical();
    EXPECT_EQ(style->printPageSpreadVertical(), 1);

    // A scale outside 0.1 to 4.0 is refused with a message.
    testsupport::LogCapture log;
    // A refused value is not clamped to the nearest bound. The scale stays at 1.0, both for 5 and
    // for 0.05 given as text.
    inspector->setValueForKey(5, "printMapScale");
    EXPECT_FLOAT_EQ(style->printMapScale(), 1.0f);
    EXPECT_TRUE(log.contains("outside the range"));
    inspector->setValueForKey("0.05", "printMapScale");
    EXPECT_FLOAT_EQ(style->printMapScale(), 1.0f);
    // The bound itself is allowed, so 4.0 is stored.
    inspector->setValueForKey(4.0, "printMapScale");
    EXPECT_FLOAT_EQ(style->printMapScale(), 4.0f);
}

TEST_F(QXMindMapInspectorTest, AlignmentCodesSplitIntoDigitsAndComeFromTheSegmentTags) {
    show(9, 3, documentSelection());
    auto style = inspector->currentStyle();
    // The tens digit is the horizontal place and the units digit the vertical one, so 21 reads as
    // 2 and 1.
    style->setPrintLegendAlignment(21);
    EXPECT_EQ(inspector->valueForKey("alignHorizontal"), QXInspectorValue(2));
    EXPECT_EQ(inspector->valueForKey("alignVertical"), QXInspectorValue(1));
    // Writing this key has no effect, and the code stays 21. The alignment changes through the
    // segmented controls below.
    inspector->setValueForKey(0, "alignHorizontal");
    EXPECT_EQ(style->printLegendAlignment(), 21);
    inspector->inspectorView();
    struct Case {
        const char* item;
        int64_t horizontal, vertical, code;
    };
    // The expected code is horizontal * 10 + vertical: 1 and 2 give 12, 2 and 0 give 20, 0 and 1
    // give 1.
    for (const auto& c : std::vector<Case>{{"legend", 1, 2, 12}, {"logo", 2, 0, 20}, {"info", 0, 1, 1}}) {
        auto* h = inspector->alignControl(std::string(c.item) + "H");
        auto* v = inspector->alignControl(std::string(c.item) + "V");
        ASSERT_TRUE(h && v);
        h->setSelectedSegment(c.horizontal);
        v->setSelectedSegment(c.vertical);
        // Just the vertical control sends its action, after both have been set. One action
        // therefore has to read both controls of the pair.
        EXPECT_TRUE(v->sendAction()) << c.item;
    }
    EXPECT_EQ(style->printLegendAlignment(), 12);
    EXPECT_EQ(style->printLogoAlignment(), 20);
    EXPECT_EQ(style->printDocInfoAlign(), 1);
}

TEST_F(QXMindMapInspectorTest, PapersComeFromThePrintingSystemOrTheStandardList) {
    show(9, 3, documentSelection());
    auto papers = inspector->papers();
    ASSERT_FALSE(papers.empty());
    // The last paper of a given name wins; an unknown name leaves the page format alone.
    window.printInfo.setPaperName("A4");
    inspector->setCurrentPaperName("no such paper");
    EXPECT_EQ(window.printInfo.paperName(), "A4");
    // With printers installed the papers depend on the machine, so the names are checked just for
    // the standard list. There the shown name "US Letter" stands for the paper name "Letter", and
    // reading the key turns it back into the shown name.
    if (inspector->printers().empty()) {
        inspector->setCurrentPaperName("US Letter");
        EXPECT_EQ(window.printInfo.paperName(), "Letter");
        EXPECT_EQ(inspector->valueForKey("currentPaperName"), QXInspectorValue("US Letter"));
    }
}

TEST_F(QXMindMapInspectorTest, ObservingEndsSafelyWhenTheDocumentGoesFirst) {
    // The inspector observes the document, its style and the branch's styles; then the document goes while
    // the inspector lives on (a window closed while its document is destroyed). Stopping touches none of them.
    show(0, 2, branchSelection());
    // A weak pointer watches the document without keeping it alive. The contexts, the window's
    // selection and the branch are let go first, so that the last reset can really destroy it.
    std::weak_ptr<QXDocumentNode> gone = window.document;
    for (auto& [layout, context] : window.contexts)
        context->invalidate();
    window.contexts.clear();
    window.currentSelection.reset();
    root.reset();
    window.document.reset();
    // The inspector still has its selection at this point, so this also proves that neither of
    // them owns the document. Without it the calls below would prove nothing about objects that
    // are gone.
    ASSERT_TRUE(gone.expired());
    inspector->setSelection(nullptr);
    // TearDown() calls invalidate() again, so a second call must do no harm.
    inspector->invalidate();
}
