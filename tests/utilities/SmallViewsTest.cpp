#include "AssertionReason.h"
#include "ViewPixels.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Button.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Workspace.h"
#include "utilities/HSAdditions.h"
#include "utilities/HSBorderlessWindow.h"
#include "utilities/HSColoredView.h"
#include "utilities/HSControlsFrameBox.h"
#include "utilities/HSFontTextField.h"
#include "utilities/HSSynchroScrollView.h"
#include "utilities/NCLinkButton.h"
#include "utilities/QXCollapseButton.h"
#include "utilities/QXListView.h"
#include "utilities/SyncScroll.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

TEST(ViewAdditions, AllSubviewsAndRemovingThem) {
    auto root = std::make_shared<View>();
    auto a = std::make_shared<View>(), b = std::make_shared<View>(), c = std::make_shared<View>();
    root->addSubview(a);
    root->addSubview(b);
    a->addSubview(c);
    EXPECT_EQ(allSubviews(*root), (std::vector<std::shared_ptr<View>>{a, b, c}));
    removeAllSubviews(*root);
    EXPECT_TRUE(root->subviews().empty());
    EXPECT_EQ(c->superview(), a.get());

    ScrollView scroll({0, 0, 100, 100});
    scroll.setDocumentView(std::make_shared<View>(Rect{0, 0, 300, 300}));
    removeAllSubviews(scroll);
    EXPECT_EQ(scroll.documentView(), nullptr);
    EXPECT_FALSE(scroll.subviews().empty()); // the clip view stays
}

TEST(QXListView, StacksOnceOnTheNextPass) {
    RunLoop::main().runUntilIdle();
    auto list = std::make_shared<QXListView>(Rect{0, 0, 10, 10});
    auto wide = std::make_shared<View>(Rect{0, 0, 200, 30});
    auto sizable = std::make_shared<View>(Rect{0, 0, 50, 20});
    sizable->setAutoresizingMask(View::WidthSizable);
    auto fixed = std::make_shared<View>(Rect{0, 0, 80, 40});
    list->addSubview(wide);
    list->addSubview(sizable);
    list->addSubview(fixed);
    EXPECT_TRUE(list->isTilePending());
    EXPECT_EQ(fixed->frame().origin.y, 0); // nothing yet
    RunLoop::main().runUntilIdle();
    EXPECT_FALSE(list->isTilePending());
    EXPECT_EQ(list->frame().size, (Size{200, 90}));
    EXPECT_EQ(sizable->frame(), (Rect{0, 30, 200, 20}));
    EXPECT_EQ(fixed->frame(), (Rect{0, 50, 80, 40}));

    // A subview growing retiles; removing one too.
    wide->setFrameSize({200, 60});
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(fixed->frame().origin.y, 80);
    sizable->removeFromSuperview();
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(list->frame().size, (Size{200, 100}));
    list->removeAllSubviews();
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(list->frame().size, (Size{0, 0}));
}

TEST(HSControlsFrameBox, DisablesNestedControlsAndSwallowsClicks) {
    auto window = uitest::makeTestWindow({100, 100, 300, 200}, false);
    auto content = window->contentView();
    auto box = std::make_shared<HSControlsFrameBox>(Rect{10, 10, 200, 150});
    auto inner = std::make_shared<View>(Rect{5, 5, 150, 100});
    auto button = std::make_shared<Button>(Rect{10, 10, 80, 24}, "Deep");
    int clicks = 0;
    button->setActionHandler("pressed:", [&](UserInterfaceItem*) { ++clicks; });
    button->setAction("pressed:");
    button->setTarget(button);
    inner->addSubview(button);
    box->addSubview(inner);
    content->addSubview(box);
    window->makeKeyAndOrderFront();

    Point buttonCentre = uitest::centerOf(*button);
    uitest::click(*window, buttonCentre);
    EXPECT_EQ(clicks, 1);
    box->setEnabled(false);
    EXPECT_FALSE(button->isEnabled());
    EXPECT_EQ(content->hitTest(content->convertPointFromView(buttonCentre, nullptr)), box.get());
    uitest::click(*window, buttonCentre);
    EXPECT_EQ(clicks, 1);
    box->setEnabled(true);
    EXPECT_TRUE(button->isEnabled());
    uitest::click(*window, buttonCentre);
    EXPECT_EQ(clicks, 2);
    uitest::closeAllWindows();
}

struct ShiftedClip : ClipView, SyncScrollCorrecting {
    using ClipView::ClipView;
    double scrollCorrection() const override { return 7; }
};

TEST(HSSynchroScrollView, FollowsVerticallyOnly) {
    auto followed = std::make_shared<ScrollView>(Rect{0, 0, 100, 100});
    followed->setDocumentView(std::make_shared<View>(Rect{0, 0, 400, 1000}));
    HSSynchroScrollView follower({0, 0, 100, 100});
    follower.setDocumentView(std::make_shared<View>(Rect{0, 0, 400, 1000}));
    follower.contentView().scrollToPoint({30, 0});
    follower.setSynchronizedScrollView(followed);

    followed->contentView().scrollToPoint({0, 250});
    EXPECT_EQ(follower.contentView().bounds().origin, (Point{30, 250}));
    followed->contentView().scrollToPoint({120, 250});
    EXPECT_EQ(follower.contentView().bounds().origin, (Point{30, 250}));
    follower.stopSynchronizing();
    followed->contentView().scrollToPoint({0, 400});
    EXPECT_EQ(follower.contentView().bounds().origin.y, 250);
    EXPECT_EQ(scrollCorrection(followed->contentView()), 0);
    EXPECT_EQ(scrollCorrection(ShiftedClip()), 7);
}

TEST(HSColoredView, FillsPlainRoundedOrNothing) {
    struct Case {
        std::optional<Color> color;
        float radius;
        Point probe;
        Color expected;
    } cases[] = {
        {Color::rgb(0, 0.5, 1), 0, {0, 0}, Color::rgb(0, 0.5, 1)},
        {Color::rgb(0, 0.5, 1), 8, {0, 0}, Color::whiteColor()}, // the rounded corner stays white
        {Color::rgb(0, 0.5, 1), 8, {20, 10}, Color::rgb(0, 0.5, 1)},
        {Color::clearColor(), 0, {20, 10}, Color::whiteColor()},
        {std::nullopt, 0, {20, 10}, Color::whiteColor()},
    };
    for (const auto& c : cases) {
        auto view = std::make_shared<HSColoredView>(Rect{0, 0, 40, 20});
        view->setBackgroundColor(c.color);
        view->setXRadius(c.radius);
        view->setYRadius(c.radius);
        auto bitmap = uitest::paintView(view);
        EXPECT_TRUE(uitest::nearColor(bitmap->colorAtPixel(int(c.probe.x), int(c.probe.y)), c.expected))
            << c.radius << " " << c.probe.x;
    }
}

TEST(HSBorderlessWindow, IsBorderlessWhateverItIsAsked) {
    HSBorderlessWindow window({0, 0, 100, 100}, Window::Titled | Window::Closable);
    EXPECT_EQ(window.styleMask(), uint64_t(Window::Borderless));
    EXPECT_TRUE(window.canBecomeKeyWindow());
    EXPECT_EQ(window.backgroundColor().alphaComponent(), 0);
}

TEST(QXCollapseButton, TogglesBetweenTheTriangles) {
    auto window = uitest::makeTestWindow({100, 100, 100, 60}, false);
    auto content = window->contentView();
    auto button = std::make_shared<QXCollapseButton>(Rect{10, 10, 20, 20});
    content->addSubview(button);
    window->makeKeyAndOrderFront();
    ASSERT_TRUE(button->alternateImage());
    EXPECT_EQ(button->state(), ControlStateValue::Off);
    window->display();
    auto before = window->backingBitmap()->colorAtPixel(22, 31);
    uitest::click(*window, uitest::centerOf(*button));
    EXPECT_EQ(button->state(), ControlStateValue::On);
    window->display();
    auto after = window->backingBitmap()->colorAtPixel(22, 31);
    EXPECT_NE(before, after); // the triangle turned
    uitest::click(*window, uitest::centerOf(*button));
    EXPECT_EQ(button->state(), ControlStateValue::Off);
    uitest::closeAllWindows();
}

TEST(NCLinkButton, OpensItsAddressOrSendsItsAction) {
    std::vector<std::string> opened;
    Workspace::shared().setOpener([&](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    auto window = uitest::makeTestWindow({100, 100, 200, 60}, false);
    auto content = window->contentView();
    auto link = std::make_shared<NCLinkButton>(Rect{10, 10, 150, 20});
    link->setTitle("Visit the site");
    link->setURL("https://example.org/help");
    content->addSubview(link);
    window->makeKeyAndOrderFront();

    EXPECT_EQ(link->getURL(), "https://example.org/help");
    auto attributes = link->attributedTitle().attributesAtIndex(3);
    EXPECT_EQ(attributes.foregroundColor, Color::rgb(0, 0, 1));
    EXPECT_EQ(attributes.underlineStyle, 1);
    ASSERT_TRUE(attributes.link);
    EXPECT_EQ(attributes.link->target, "https://example.org/help");
    link->resetCursorRects();
    ASSERT_EQ(link->cursorRects().size(), 1u);

    uitest::click(*window, uitest::centerOf(*link));
    EXPECT_EQ(opened, (std::vector<std::string>{"https://example.org/help"}));

    auto target = std::make_shared<Responder>();
    int sent = 0;
    target->setActionHandler("openHelp:", [&](UserInterfaceItem*) { ++sent; });
    link->setAction("openHelp:");
    link->setTarget(target);
    uitest::click(*window, uitest::centerOf(*link));
    EXPECT_EQ(sent, 1);
    EXPECT_EQ(opened.size(), 1u);

    link->setEnabled(false);
    EXPECT_TRUE(link->cursorRects().empty());
    uitest::click(*window, uitest::centerOf(*link));
    EXPECT_FALSE(link->sendAction("openHelp:", target.get()));
    EXPECT_EQ(sent, 1);
    link->setEnabled(true);
    EXPECT_TRUE(link->sendAction("openHelp:", target.get()));
    EXPECT_EQ(sent, 3); // the synthesized click and the action itself
    Workspace::shared().setOpener(nullptr);
    uitest::closeAllWindows();
}

struct FontModel : KeyValueCoding {
    PropertyValue value;
    PropertyValue valueForKeyPath(const std::string&) const override { return value; }
    void setValueForKeyPath(const PropertyValue& v, const std::string&) override { value = v; }
};

TEST(HSFontTextField, PanelChangesReachTheBoundObject) {
    HSFontTextField field({0, 0, 100, 22});
    auto model = std::make_shared<FontModel>();
    field.bindings().bind("value", {model, "font.attributes", nullptr, {}});
    EXPECT_EQ(field.currentFont().pointSize(), Font::systemFont().pointSize());
    field.changeFont([](const Font& font) { return Font::systemFont(font.pointSize() + 6); });
    ASSERT_TRUE(field.selectedFontAttributes());
    EXPECT_EQ(field.selectedFontAttributes()->size, Font::systemFont().pointSize() + 6);
    ASSERT_TRUE(model->value.isDictionary());
    EXPECT_EQ(model->value.dictionaryValue().at("size"), PropertyValue(Font::systemFont().pointSize() + 6));
    // The stored attributes are the next starting point.
    field.changeFont([](const Font& font) { return Font::systemFont(font.pointSize() * 2); });
    EXPECT_EQ(field.selectedFontAttributes()->size, (Font::systemFont().pointSize() + 6) * 2);
}

} // namespace
