#include "utilities/HSColorPane.h"

#include "ViewPixels.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "utilities/HSColorPaneCell.h"
#include "utilities/HSMatrix.h"
#include "utilities/QXColorComparing.h"
#include "utilities/QXColorsGridController.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

struct ExtendedPalette {
    explicit ExtendedPalette(std::optional<bool> on) {
        if (on)
            UserDefaults::standardUserDefaults().setBoolForKey(*on, "QXUseExtendedColorPalette");
        else
            UserDefaults::standardUserDefaults().removeObjectForKey("QXUseExtendedColorPalette");
    }
    ~ExtendedPalette() { UserDefaults::standardUserDefaults().removeObjectForKey("QXUseExtendedColorPalette"); }
};

TEST(HSColorPane, LayoutFollowsTheDefault) {
    struct Case {
        std::optional<bool> extended;
        int64_t rows, columns;
        Size swatch, pane;
    } cases[] = {
        {std::nullopt, 5, 6, {40, 20}, {253, 112}},
        {false, 5, 6, {40, 20}, {253, 112}},
        {true, 10, 12, {12, 12}, {163, 137}},
    };
    for (const auto& c : cases) {
        ExtendedPalette palette(c.extended);
        HSColorPane pane({0, 0, 256, 128});
        EXPECT_EQ(pane.matrix()->numberOfRows(), c.rows);
        EXPECT_EQ(pane.matrix()->numberOfColumns(), c.columns);
        EXPECT_EQ(pane.matrix()->cellSize(), c.swatch);
        EXPECT_EQ(pane.frame(), (Rect{{0, 1}, c.pane}));
        EXPECT_EQ(pane.matrix()->frame().origin, (Point{4, 4}));
        EXPECT_EQ(int64_t(pane.colors().size()), c.rows * c.columns);
        // Entry k is the swatch at row k / columns, column k mod columns.
        auto last =
            std::static_pointer_cast<HSColorPaneCell>(pane.matrix()->cellAtRowColumn(c.rows - 1, c.columns - 1));
        EXPECT_EQ(last->tag(), c.rows * c.columns - 1);
        EXPECT_EQ(RGBACommaString(*last->backgroundColor()), pane.colors().back());
    }
}

TEST(HSColorPane, SelectsByColourAndAnswersWhiteWithoutSelection) {
    HSColorPane pane;
    EXPECT_EQ(pane.color(), Color::whiteColor());
    Color third = colorFromRGBACommaString(pane.colors()[8]);
    pane.selectColor(third);
    EXPECT_EQ(pane.matrix()->selectedRow(), 1);
    EXPECT_EQ(pane.matrix()->selectedColumn(), 2);
    EXPECT_EQ(RGBACommaString(pane.color()), pane.colors()[8]);
    pane.selectColor(Color::rgb(0.123, 0.456, 0.789));
    EXPECT_EQ(pane.matrix()->selectedRow(), -1);
    EXPECT_EQ(pane.color(), Color::whiteColor());
}

TEST(HSColorPane, SwatchesInEachState) {
    struct Case {
        Color color;
        ControlStateValue state;
        Point probe;
        Color expected;
    } cases[] = {
        {Color::rgb(0.8, 0.2, 0.2), ControlStateValue::Off, {20, 10}, Color::rgb(0.8, 0.2, 0.2)},
        {Color::rgb(0.8, 0.2, 0.2), ControlStateValue::Off, {20, 0}, Color::rgb(0.55, 0, 0)}, // darker outline
        {Color::rgb(0.8, 0.2, 0.2), ControlStateValue::On, {20, 0}, Color::whiteColor()},     // white frame
        {Color::rgb(0.8, 0.2, 0.2), ControlStateValue::On, {20, 1}, Color::blackColor()},     // black inside it
        {Color::rgb(0, 0, 0, 0), ControlStateValue::Off, {5, 10}, Color::whiteColor()},       // transparent: white
        {Color::rgb(0, 0, 0, 0), ControlStateValue::Off, {20, 10}, Color::gray(0.733)},       // with a grey cross
    };
    for (const auto& c : cases) {
        auto cell = std::make_shared<HSColorPaneCell>();
        cell->setBackgroundColor(c.color);
        cell->setState(c.state);
        cell->setBordered(false);
        auto bitmap = uitest::paintCell(cell, {40, 20});
        Color got = bitmap->colorAtPixel(int(c.probe.x), int(c.probe.y));
        EXPECT_TRUE(uitest::nearColor(got, c.expected))
            << int(c.state) << " at " << c.probe.x << "," << c.probe.y << ": " << got.redComponent() << " "
            << got.greenComponent() << " " << got.blueComponent();
    }
}

TEST(HSColorPane, PaneMatchesTheReference) {
    auto pane = std::make_shared<HSColorPane>();
    pane->selectColor(colorFromRGBACommaString(pane->colors()[7]));
    auto bitmap = uitest::paintView(pane);
    EXPECT_LT(uitest::differenceFromReference(*bitmap, "ui/colorpane.png"), 0.01);
}

struct Chooser : QXColorsGridControllerDelegate {
    std::vector<Color> chosen;
    void colorControllerDidChooseColor(QXColorsGridController&, const Color& color) override {
        chosen.push_back(color);
    }
};

TEST(QXColorsGridController, ClickingASwatchReportsItAndCloses) {
    auto window = uitest::makeTestWindow({200, 200, 300, 200});
    auto content = window->contentView();
    auto anchor = std::make_shared<View>(Rect{20, 20, 68, 22});
    content->addSubview(anchor);
    window->makeKeyAndOrderFront();

    auto& controller = QXColorsGridController::sharedColorController();
    Chooser chooser;
    int notified = 0;
    auto token = NotificationCenter::defaultCenter().addObserver(
        nullptr, HSColorPaneColorDidChangeNotification, &controller.pane(), [&](const Notification&) { ++notified; });

    for (bool withDelegate : {true, false}) {
        if (withDelegate)
            controller.setDelegate(&chooser);
        controller.editColor(colorFromRGBACommaString(controller.pane().colors()[0]), *anchor);
        ASSERT_TRUE(controller.isActive());
        EXPECT_EQ(controller.popover()->shownEdge(), RectEdge::MinY);
        EXPECT_EQ(controller.pane().matrix()->selectedColumn(), 0);
        // Click the swatch at row 2, column 3.
        auto& matrix = *controller.pane().matrix();
        Rect cellFrame = matrix.cellFrameAtRowColumn(2, 3);
        Point inWindow = matrix.convertPointToView({cellFrame.midX(), cellFrame.midY()}, nullptr);
        uitest::click(*matrix.window(), inWindow);
        EXPECT_FALSE(controller.isActive());
        EXPECT_EQ(controller.delegate(), nullptr);
        RunLoop::main().runUntilIdle();
    }
    NotificationCenter::defaultCenter().removeObserverWithToken(token);
    EXPECT_EQ(notified, 2);
    ASSERT_EQ(chooser.chosen.size(), 1u);
    EXPECT_EQ(RGBACommaString(chooser.chosen[0]), controller.pane().colors()[15]);
    uitest::closeAllWindows();
}

TEST(HSMatrix, FocusRingRedrawsNoteTheMask) {
    HSMatrix matrix({0, 0, 50, 20}, MatrixMode::Radio, std::make_shared<Cell>(), 1, 2);
    matrix.setKeyboardFocusRingNeedsDisplayInRect({0, 0, 10, 10});
    EXPECT_EQ(matrix.focusRingMaskChanges(), 1);
}

} // namespace
