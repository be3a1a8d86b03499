#include "model/QXStyleNode.h"

#include "model/StyleTestSupport.h"

#include "platform/foundation/UserDefaults.h"
#include "utilities/QXCustomXMLAttributes.h"

#include <gtest/gtest.h>

namespace {

using platform::Color;

// Styles of the document sheet with empty masters, so every getter shows its default.
struct QXStyleKeysTest : ::testing::Test, StyleFixture {
    std::shared_ptr<QXStyleSheetNode> sheet = document->styleSheet();
    std::shared_ptr<QXStyleNode> style;

    QXStyleKeysTest() {
        sheet->setMasters({});
        style = sheet->styleForNode(main.get());
        undo->removeAllActions();
        recorder->take();
    }
    std::string own(const std::string& key) const {
        const QXStyleValue* value = style->_attribute(key);
        return value ? styleValueDescription(*value) : "none";
    }
};

std::string colorText(const std::optional<Color>& color) {
    return color ? NSStringFromColor(*color) : "none";
}

} // namespace

TEST_F(QXStyleKeysTest, DefaultsOnAnEmptyChain) {
    struct Case {
        const char* name;
        std::string shown, expected;
    };
    const std::vector<Case> cases{
        {"documentGapVertical", std::to_string(style->documentGapVertical()), std::to_string(24.0f)},
        {"documentBranchMinLength", std::to_string(style->documentBranchMinLength()), std::to_string(40.0f)},
        {"documentWordWrap", std::to_string(style->documentWordWrap()), "1"},
        {"documentLayoutTimelineScale", std::to_string(style->documentLayoutTimelineScale()), "1000"},
        {"printPageSpreadVertical", std::to_string(style->printPageSpreadVertical()), "1"},
        {"printLegendScale", std::to_string(style->printLegendScale()), std::to_string(0.5f)},
        {"documentNumberingStartLevel", std::to_string(style->documentNumberingStartLevel()), "1"},
        {"branchLineType", std::to_string(style->branchLineType()), "4"},
        {"branchFillType", std::to_string(style->branchFillType()), "1"},
        {"branchCollapserType", std::to_string(style->branchCollapserType()), "2"},
        {"branchFrameShadowColor", colorText(style->branchFrameShadowColor()), "0.5,0.5,0.5,0.8"},
        {"branchFrameFillColor", colorText(style->branchFrameFillColor()), "g:0,0"},
        {"branchFrameInnerColor", colorText(style->branchFrameInnerColor()), "none"},
        {"branchTextBackgroundColor", colorText(style->branchTextBackgroundColor()), "g:1,1"},
        {"pictureSize", platform::stringFromSize(style->pictureSize()), "{100, 100}"},
        {"boundaryLineWidth", std::to_string(style->boundaryLineWidth()), std::to_string(5.0f)},
        {"floatingLineColor", colorText(style->floatingLineColor()), "g:0.5,1"},
        {"floatingTargetOffset", platform::stringFromPoint(style->floatingTargetOffset()), "{16, 16}"},
        {"floatingTextBackgroundColor", colorText(style->floatingTextBackgroundColor()), "g:0,1"},
        {"connectionColor", colorText(style->connectionColor()), "0,0,1"},
        {"connectionOffset2", platform::stringFromPoint(style->connectionOffset2()), "{50, 50}"},
        {"connectionArrowTypeStart", std::to_string(style->connectionArrowTypeStart()), "4"},
        {"connectionTextAlignment", std::to_string(style->connectionTextAlignment()), "2"},
        {"infoFillType", std::to_string(style->infoFillType()), "1"},
        {"outlineFontSize", std::to_string(style->outlineFontSize()), "11"},
        {"outlineGridlineColor", colorText(style->outlineGridlineColor()), "none"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.shown, c.expected) << c.name;
    EXPECT_TRUE(style->attributes().empty()) << "getters store nothing";
    EXPECT_FALSE(undo->canUndo());
}

TEST_F(QXStyleKeysTest, SetterRules) {
    struct Case {
        const char* what;
        std::function<void()> change;
        std::string key, stored;
    };
    const std::vector<Case> cases{
        {"spread 0 clamps to the default 1", [&] { style->setPrintPageSpreadVertical(0); }, "print.page.vcount",
         "none"},
        {"spread 25 clamps to 20", [&] { style->setPrintPageSpreadVertical(25); }, "print.page.vcount", "20"},
        {"min length equal to default", [&] { style->setDocumentBranchMinLength(40); }, "document.branch.minlength",
         "none"},
        {"min length 24", [&] { style->setDocumentBranchMinLength(24); }, "document.branch.minlength", "24"},
        {"line type 4 is the default", [&] { style->setBranchLineType(4); }, "branch.line.type", "none"},
        {"shadow angle 7 turns back", [&] { style->setBranchFrameShadowAngle(7.0f); }, "branch.frame.shadow.angle",
         "0.7168147"},
        {"shadow angle 3 as given", [&] { style->setBranchFrameShadowAngle(3.0f); }, "branch.frame.shadow.angle", "3"},
        {"boundary width 9", [&] { style->setBoundaryLineWidth(9); }, "boundary.line.width", "6"},
        {"boundary width -1", [&] { style->setBoundaryLineWidth(-1); }, "boundary.line.width", "0"},
        {"boundary roundness 60", [&] { style->setBoundaryLineRoundness(60); }, "boundary.roundness", "50"},
        {"picture size has no default",
         [&] {
             style->setPictureSize({100, 100});
         },
         "picture.size", "{100, 100}"},
        {"show info -1 on nothing", [&] { style->setShowInfoForProperty(-1, "priority"); }, "info.showpriority",
         "none"},
        {"show info 0 stored", [&] { style->setShowInfoForProperty(0, "work"); }, "info.showwork", "0"},
    };
    for (const auto& c : cases) {
        c.change();
        EXPECT_EQ(own(c.key), c.stored) << c.what;
    }
    EXPECT_EQ(style->showInfoForProperty("priority"), -1);
    EXPECT_EQ(style->documentShowInfoForProperty("priority"), 0);
}

TEST_F(QXStyleKeysTest, FillTypeResetsHighPatternsAndBaselineFollowsTheFrame) {
    style->setBranchFillPattern(5);
    endEvent();
    recorder->take();
    style->setBranchFillType(2);
    EXPECT_EQ(own("branch.frame.fill.mode"), "0");
    EXPECT_EQ(own("branch.frame.fill.type"), "2");
    EXPECT_EQ(recorder->take(), (std::vector<std::string>{"M:branch.frame.fill.mode", "M:branch.frame.fill.type"}));
    endEvent();
    undo->undo();
    EXPECT_EQ(own("branch.frame.fill.mode"), "5");
    style->setBoundaryFillPattern(3);
    style->setBoundaryFillType(2);
    EXPECT_EQ(own("boundary.fill.mode"), "3");

    EXPECT_EQ(style->branchBaseline(), 0);
    style->setBranchBaseline(0);
    EXPECT_EQ(own("branch.baseline"), "0") << "an unframed default counts as none";
    style->removeAttributes({"branch.baseline"});
    style->setBranchFrameType(3);
    EXPECT_EQ(style->branchBaseline(), 1);
    style->setBranchBaseline(1);
    EXPECT_EQ(own("branch.baseline"), "none");
}

TEST_F(QXStyleKeysTest, PictureSizeKeepsItsAspect) {
    style->setPictureSize({100, 80});
    style->setPictureSizeWidth(50);
    EXPECT_EQ(platform::stringFromSize(style->pictureSize()), "{50, 40}");
    style->setPictureKeepAspect(false);
    style->setPictureSize({100, 80});
    style->setPictureSizeWidth(50);
    EXPECT_EQ(platform::stringFromSize(style->pictureSize()), "{50, 80}");
    style->setPictureKeepAspect(true);
    style->setPictureSizeHeight(160);
    EXPECT_EQ(platform::stringFromSize(style->pictureSize()), "{100, 160}");
}

TEST_F(QXStyleKeysTest, FillColourStopsWrapAround) {
    EXPECT_EQ(style->branchFrameFillColorAtIndex(0), std::nullopt);
    style->setValueForAttribute(int32_t(3), "branch.frame.fill.bgcolor.count");
    style->setValueForAttribute(Color::rgb(1, 0, 0), "branch.frame.fill.bgcolor.[1]");
    EXPECT_EQ(colorText(style->branchFrameFillColorAtIndex(4)), "1,0,0");
    EXPECT_EQ(colorText(style->branchFrameFillColorAtIndex(1)), "1,0,0");
}

TEST_F(QXStyleKeysTest, FontsAndTextAttributes) {
    auto helvetica = platform::Font::withName("Helvetica", 14);
    ASSERT_TRUE(helvetica);
    style->setBranchTextFont(*helvetica);
    EXPECT_EQ(own("branch.text.font.size"), "none");
    EXPECT_EQ(own("branch.text.font.name"), "none");
    EXPECT_EQ(own("branch.text.font.family"), helvetica->familyName());
    EXPECT_EQ(own("branch.text.font.bold"), "0");
    EXPECT_EQ(own("branch.text.font.italic"), "0");

    style->setValueForAttribute(3.0f, "branch.text.font.size");
    EXPECT_EQ(style->branchTextFont()->pointSize(), 14) << "below 4 points: the default font";
    style->setValueForAttribute(20.0f, "branch.text.font.size");
    style->setValueForAttribute(true, "branch.text.font.bold");
    auto bold = style->branchTextFont();
    ASSERT_TRUE(bold);
    EXPECT_EQ(bold->pointSize(), 20);
    EXPECT_TRUE(bold->traits() & platform::BoldFontMask);
    style->setValueForAttribute(std::string("NoSuchFont-Anywhere"), "branch.text.font.name");
    EXPECT_FALSE(style->branchTextFont());

    auto connection = style->connectionTextAttributes();
    ASSERT_TRUE(connection.font);
    EXPECT_EQ(connection.font->pointSize(), 13);
    ASSERT_TRUE(connection.paragraphStyle);
    EXPECT_EQ(connection.paragraphStyle->alignment, platform::TextAlignment::Center);
    EXPECT_FALSE(connection.foregroundColor);
    EXPECT_FALSE(style->branchTextAttributes().font) << "no stored font keys, no default set";

    style->setBranchTextColor(Color::rgb(1, 0, 0));
    style->setBranchTextBackgroundColor(Color::rgb(0, 0, 1, 0.1));
    style->setValueForAttribute(true, "branch.text.underline");
    auto attributes = style->branchTextAttributes();
    EXPECT_EQ(colorText(attributes.foregroundColor), "1,0,0");
    EXPECT_FALSE(attributes.backgroundColor) << "alpha 0.1 or less is left out";
    EXPECT_EQ(attributes.underlineStyle, 1);
}

TEST_F(QXStyleKeysTest, InformationPropertiesAndOutlineHeights) {
    EXPECT_EQ(QXStyleNode::infoPropertiesForTimeScale(0), std::vector<std::string>{"startend"});
    EXPECT_EQ(QXStyleNode::infoPropertiesForTimeScale(5).size(), 4u);
    EXPECT_EQ(QXStyleNode::infoPropertiesForTimeScale(6).size(), 11u);
    style->setAllShowInfo(1);
    EXPECT_EQ(own("info.showresourcecost"), "1");
    style->removeAllShowInfoProperties();
    EXPECT_TRUE(style->attributes().empty());
    for (const auto& [size, row, header] :
         std::vector<std::tuple<int, double, double>>{{13, 20, 28}, {14, 24, 28}, {17, 24, 28}, {18, 34, 34}}) {
        style->setOutlineFontSize(size);
        EXPECT_EQ(style->outlineRowHeight(), row) << size;
        EXPECT_EQ(style->outlineHeaderHeight(), header) << size;
    }
}

TEST_F(QXStyleKeysTest, PageColourBelongsToTheDocumentSheet) {
    auto documentStyle = document->style();
    documentStyle->setDocumentPageColor(Color::rgb(1, 0, 0, 0.5));
    EXPECT_EQ(colorText(documentStyle->documentPageColor()), "1,0,0");
    auto layoutStyle = document->layoutForName("outline")->style();
    layoutStyle->setValueForAttribute(Color::rgb(0, 1, 0), "document.bgcolor");
    EXPECT_EQ(colorText(layoutStyle->documentPageColor()), "g:1,1");
    layoutStyle->setDocumentPageColor(Color::rgb(0, 0, 1));
    EXPECT_EQ(colorText(layoutStyle->colorValueForAttributeDefaults("document.bgcolor", std::nullopt)), "0,1,0");
}

TEST_F(QXStyleKeysTest, CurrencyAndEffortGettersStoreNothing) {
    auto& defaults = platform::UserDefaults::standardUserDefaults();
    defaults.setObjectForKey(std::string("€"), "QXCurrencySymbol");
    defaults.setBoolForKey(true, "QXEffortDriven");
    auto documentStyle = document->style();
    EXPECT_EQ(documentStyle->documentCurrencySymbols(), "€");
    EXPECT_TRUE(documentStyle->documentDefaultTaskEffortDriven());
    EXPECT_TRUE(documentStyle->attributes().empty());
    EXPECT_FALSE(undo->canUndo());
    defaults.removeObjectForKey("QXCurrencySymbol");
    defaults.removeObjectForKey("QXEffortDriven");
    EXPECT_EQ(documentStyle->documentCurrencySymbols(), std::nullopt);
    documentStyle->setDocumentCurrencySymbols("$");
    EXPECT_EQ(documentStyle->documentCurrencySymbols(), "$");
}

TEST_F(QXStyleKeysTest, BranchNumberingLabels) {
    // Root R; main branches M, M2, M3; M3 has five sub-branches; M has sub S.
    auto m2 = root->addSub(document.get(), "M2");
    auto m3 = root->addSub(document.get(), "M3");
    std::vector<std::shared_ptr<TestBranch>> m3subs;
    for (int i = 0; i < 5; ++i)
        m3subs.push_back(m3->addSub(document.get(), "M3." + std::to_string(i)));
    auto deep = sub->addSub(document.get(), "D");
    auto documentStyle = document->style();
    auto label = [&](const std::shared_ptr<TestBranch>& branch) {
        return documentStyle->documentBranchNumberForNode(branch.get()).value_or("none");
    };
    struct Case {
        int numbering;
        int startLevel;
        std::shared_ptr<TestBranch> branch;
        std::string expected;
    };
    const std::vector<Case> cases{
        {0, 1, main, "none"},    {1, 1, root, "none"},   {1, 1, m3, "3. "},      {1, 1, m3subs[4], "3.5. "},
        {10, 1, main, "1. "},    {10, 1, sub, "none"},   {31, 1, m2, "II. "},    {31, 1, sub, "I.1. "},
        {6, 1, deep, "1.a.i. "}, {120, 1, sub, "1.i. "}, {120, 1, deep, "none"}, {1, 0, root, "1. "},
        {7, 1, deep, "I.A.1. "},
    };
    for (const auto& c : cases) {
        document->setDocumentNumbering(c.numbering);
        document->setDocumentNumberingStartLevel(c.startLevel);
        EXPECT_EQ(label(c.branch), c.expected) << c.numbering << " from " << c.startLevel;
    }
    // Many siblings: Roman numerals with L, C, D and M; letters in base 26.
    std::vector<std::shared_ptr<TestBranch>> many;
    for (int i = 0; i < 702; ++i)
        many.push_back(deep->addSub(nullptr, "N" + std::to_string(i)));
    document->setDocumentNumberingStartLevel(4);
    struct Numeral {
        int numbering;
        size_t index;
        std::string expected;
    };
    for (const auto& n : std::vector<Numeral>{{2, 13, "xiv. "},
                                              {2, 39, "xl. "},
                                              {2, 48, "xlix. "},
                                              {2, 443, "cdxliv. "},
                                              {3, 0, "I. "},
                                              {3, 99, "C. "},
                                              {4, 26, "aa. "},
                                              {4, 51, "az. "},
                                              {4, 701, "zz. "},
                                              {5, 0, "A. "},
                                              {5, 52, "BA. "}}) {
        document->setDocumentNumbering(n.numbering);
        EXPECT_EQ(label(many[n.index]), n.expected) << n.numbering << " at " << n.index;
    }
    auto stray = std::make_shared<TestBranch>();
    stray->up = deep.get();
    document->setDocumentNumbering(1);
    document->setDocumentNumberingStartLevel(1);
    EXPECT_EQ(label(stray), "1.1.1. ") << "missing from its parent's list: the parents' label";
}

// Task bar keys: the fallbacks of each kind, the keys the setters write, and the gradient fill rule.
TEST_F(QXStyleKeysTest, TaskBarKeys) {
    struct Case {
        const char* name;
        std::string shown, expected;
    };
    const std::vector<Case> defaults{
        {"taskStandardFillColor", colorText(style->taskStandardFillColor()), "g:0.6667,1"},
        {"taskSummaryFillColor", colorText(style->taskSummaryFillColor()), "g:0.5,1"},
        {"taskMilestoneFillColor", colorText(style->taskMilestoneFillColor()), "g:0,1"},
        {"taskStandardFillColorAlt", colorText(style->taskStandardFillColorAlt()), "g:0.5,1"},
        {"taskSummaryFillColorAlt", colorText(style->taskSummaryFillColorAlt()), "g:0.6667,1"},
        {"taskStandardBorderColor", colorText(style->taskStandardBorderColor()), "g:0.3333,1"},
        {"taskMilestoneBorderColor", colorText(style->taskMilestoneBorderColor()), "g:0,1"},
        {"taskSummaryInnerborderColor", colorText(style->taskSummaryInnerborderColor()), "g:0,1"},
        {"taskMilestoneInnerborderColor", colorText(style->taskMilestoneInnerborderColor()), "g:0.3333,1"},
        {"taskStandardCompletionColor", colorText(style->taskStandardCompletionColor()), "g:0,1"},
        {"taskStandardBarHeight", std::to_string(style->taskStandardBarHeight()), std::to_string(10.0f)},
        {"taskSummaryBarHeight", std::to_string(style->taskSummaryBarHeight()), std::to_string(12.0f)},
        {"taskMilestoneBarHeight", std::to_string(style->taskMilestoneBarHeight()), std::to_string(4.0f)},
        {"taskSummaryBorderCornerHeight", std::to_string(style->taskSummaryBorderCornerHeight()), std::to_string(4.0f)},
        {"taskMilestoneBorderCornerWidth", std::to_string(style->taskMilestoneBorderCornerWidth()),
         std::to_string(1.0f)},
        {"taskStandardCompletionHeight", std::to_string(style->taskStandardCompletionHeight()), std::to_string(4.0f)},
        {"taskSummaryCompletionYPos", std::to_string(style->taskSummaryCompletionYPos()), std::to_string(2.0f)},
        {"taskStandardBorderWidth", std::to_string(style->taskStandardBorderWidth()), std::to_string(1.0f)},
        {"taskStandardBorderType", std::to_string(style->taskStandardBorderType()), "1"},
        {"taskSummaryBorderType", std::to_string(style->taskSummaryBorderType()), "3"},
        {"taskMilestoneBorderType", std::to_string(style->taskMilestoneBorderType()), "0"},
        {"taskSummaryFillType", std::to_string(style->taskSummaryFillType()), "1"},
        {"taskMilestoneFillMode", std::to_string(style->taskMilestoneFillMode()), "1"},
        {"taskResourceColor", colorText(style->taskResourceColor()), "g:0,1"},
        {"taskShowTaskName", std::to_string(style->taskShowTaskName()), "0"},
        {"taskHidden", std::to_string(style->taskHidden()), "0"},
    };
    for (const auto& c : defaults)
        EXPECT_EQ(c.shown, c.expected) << c.name;
    EXPECT_TRUE(style->attributes().empty()) << "getters store nothing";

    struct Change {
        const char* what;
        std::function<void()> change;
        std::string key, stored;
    };
    const std::vector<Change> changes{
        {"summary height equal to its fallback", [&] { style->setTaskSummaryBarHeight(12); }, "task.summery.barheight",
         "none"},
        {"summary height 14", [&] { style->setTaskSummaryBarHeight(14); }, "task.summery.barheight", "14"},
        {"standard fill colour", [&] { style->setTaskStandardFillColor(Color::rgb(1, 0, 0)); },
         "task.standard.fillcolor1", "1,0,0"},
        {"milestone border colour equal to black", [&] { style->setTaskMilestoneBorderColor(Color::blackColor()); },
         "task.milestone.border.color", "none"},
        {"a zero fallback takes no part", [&] { style->setTaskStandardInnerBorderWidth(0); },
         "task.standard.innerborder.width", "0"},
        {"dash type", [&] { style->setTaskMilestoneBorderDash(2); }, "task.milestone.border.dashtype", "2"},
        {"summary border type 3 is its fallback", [&] { style->setTaskSummaryBorderType(3); },
         "task.summery.border.type", "none"},
        {"shared text colour", [&] { style->setTaskTextColor(Color::whiteColor()); }, "task.textcolor", "g:1,1"},
        {"show resources", [&] { style->setTaskShowResources(true); }, "task.showresources", "1"},
        {"hidden NO is stored", [&] { style->setTaskHidden(false); }, "task.hidden", "0"},
    };
    for (const auto& c : changes) {
        c.change();
        EXPECT_EQ(own(c.key), c.stored) << c.what;
    }
    EXPECT_EQ(style->taskSummaryBarHeight(), 14.0f);
    EXPECT_TRUE(undo->canUndo());

    // A gradient gets one of the three directions; other fill types keep the mode.
    style->setTaskSummaryFillMode(7);
    style->setTaskSummaryFillType(2);
    EXPECT_EQ(style->taskSummaryFillType(), 2);
    EXPECT_EQ(style->taskSummaryFillMode(), 1);
    style->setTaskStandardFillMode(7);
    style->setTaskStandardFillType(3);
    EXPECT_EQ(style->taskStandardFillMode(), 7);
    style->setTaskMilestoneFillMode(3);
    style->setTaskMilestoneFillType(2);
    EXPECT_EQ(style->taskMilestoneFillMode(), 3);
}
