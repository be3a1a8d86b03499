#include "UITestSupport.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Document.h"
#include "platform/ui/Menu.h"
#include "platform/ui/Panel.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ToolbarItem.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowController.h"

#include <gtest/gtest.h>

#include <tuple>

using namespace platform;

namespace {

struct ResponderTest : ::testing::Test {
    void TearDown() override { uitest::closeAllWindows(); }
};

class KeyView : public View {
public:
    using View::View;
    bool acceptsFirstResponder() const override { return true; }
};

class ResponderRecorder : public View {
public:
    using View::View;
    bool acceptsFirstResponder() const override { return true; }
    std::vector<std::string>* log = nullptr;
};

TEST_F(ResponderTest, SendActionWalksTheChainAndValidatesByName) {
    auto window = std::make_shared<Window>(Rect{0, 0, 200, 200}, Window::Titled);
    auto controller = std::make_shared<WindowController>(window);
    auto document = std::make_shared<Document>();
    document->addWindowController(controller);
    auto field = std::make_shared<KeyView>(Rect{10, 10, 50, 20});
    window->contentView()->addSubview(field);
    window->makeKeyAndOrderFront();
    ASSERT_TRUE(window->makeFirstResponder(field.get()));

    std::vector<std::string> log;
    field->setActionHandler("cut:", [&](UserInterfaceItem*) { log.push_back("view cut"); });
    window->contentView()->setActionHandler("paste:", [&](UserInterfaceItem*) { log.push_back("content paste"); });
    controller->setActionHandler("zoom:", [&](UserInterfaceItem*) { log.push_back("controller zoom"); });
    document->setActionHandler("export:", [&](UserInterfaceItem*) { log.push_back("document export"); });
    Application::shared().setActionHandler("about:", [&](UserInterfaceItem*) { log.push_back("app about"); });

    struct Case {
        std::string action;
        bool handled;
        Responder* target;
    };
    const Case cases[] = {
        {"cut:", true, field.get()},
        {"paste:", true, window->contentView().get()},
        {"zoom:", true, controller.get()},
        {"export:", true, document.get()},
        {"about:", true, &Application::shared()},
        {"unknown:", false, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.action);
        EXPECT_EQ(Application::shared().targetForAction(c.action), c.target);
        EXPECT_EQ(Application::shared().sendAction(c.action, nullptr, nullptr), c.handled);
    }
    EXPECT_EQ(log, (std::vector<std::string>{"view cut", "content paste", "controller zoom", "document export",
                                             "app about"}));

    // An explicit target gets the action even when the chain would find another.
    auto other = std::make_shared<Responder>();
    other->setActionHandler("cut:", [&](UserInterfaceItem*) { log.push_back("other cut"); });
    EXPECT_TRUE(Application::shared().sendAction("cut:", other.get(), nullptr));
    EXPECT_EQ(log.back(), "other cut");

    // Menu validation: no target disables; a target's validation decides.
    class Validating : public Responder {
    public:
        bool validateUserInterfaceItem(const UserInterfaceItem& item) override { return item.tag() != 7; }
    };
    auto validating = std::make_shared<Validating>();
    validating->setActionHandler("copy:", [](UserInterfaceItem*) {});
    Menu menu;
    auto copy = menu.addItemWithTitle("Copy", "copy:");
    copy->setTarget(validating);
    auto copyTagged = menu.addItemWithTitle("Copy 7", "copy:");
    copyTagged->setTarget(validating);
    copyTagged->setTag(7);
    auto cut = menu.addItemWithTitle("Cut", "cut:");
    auto nothing = menu.addItemWithTitle("Nothing", "nothing:");
    Application::shared().updateMenu(menu);
    EXPECT_TRUE(copy->isEnabled());
    EXPECT_FALSE(copyTagged->isEnabled());
    EXPECT_TRUE(cut->isEnabled());
    EXPECT_FALSE(nothing->isEnabled());

    // Toolbar items validate the same way; items that do not autovalidate keep their state.
    ToolbarItem cutItem("Cut");
    cutItem.setAction("cut:");
    ToolbarItem tagged("Copy");
    tagged.setAction("copy:");
    tagged.setTarget(validating);
    tagged.setTag(7);
    ToolbarItem fixed("Fixed");
    fixed.setAction("nothing:");
    fixed.setAutovalidates(false);
    for (auto* item : {&cutItem, &tagged, &fixed})
        item->validate();
    EXPECT_TRUE(cutItem.isEnabled());
    EXPECT_FALSE(tagged.isEnabled());
    EXPECT_TRUE(fixed.isEnabled());
    Application::shared().setActionHandler("about:", nullptr);
}

TEST_F(ResponderTest, ControlActionsReachTheChainWhenTheyHaveNoTarget) {
    auto window = std::make_shared<Window>(Rect{0, 0, 200, 100}, Window::Titled);
    auto button = Button::buttonWithTitle("Go", "go:");
    button->setFrameOrigin({10, 10});
    window->contentView()->addSubview(button);
    window->makeKeyAndOrderFront();
    int fired = 0;
    UserInterfaceItem* sender = nullptr;
    window->contentView()->setActionHandler("go:", [&](UserInterfaceItem* s) {
        ++fired;
        sender = s;
    });
    uitest::click(*window, uitest::centerOf(*button));
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(sender, button.get());
    // A press released outside does nothing.
    auto& app = Application::shared();
    app.postEvent(Event::mouseEvent(EventType::LeftMouseDragged, {150, 90}, 0, 0, window.get()));
    app.postEvent(Event::mouseEvent(EventType::LeftMouseUp, {150, 90}, 0, 0, window.get()));
    app.sendEvent(Event::mouseEvent(EventType::LeftMouseDown, uitest::centerOf(*button), 0, 0, window.get()));
    EXPECT_EQ(fired, 1);
    EXPECT_FALSE(button->cell().isHighlighted());
}

TEST_F(ResponderTest, KeyViewLoopRunsInReadingOrderAndSkipsWhatCannotBeKey) {
    auto window = std::make_shared<Window>(Rect{0, 0, 300, 200}, Window::Titled);
    // Added out of order; reading order is a (top left), b (top right), c (below), d (bottom).
    auto c = std::make_shared<KeyView>(Rect{10, 100, 50, 20});
    auto a = std::make_shared<KeyView>(Rect{10, 150, 50, 20});
    auto d = std::make_shared<KeyView>(Rect{10, 10, 50, 20});
    auto b = std::make_shared<KeyView>(Rect{100, 150, 50, 20});
    auto plain = std::make_shared<View>(Rect{100, 100, 50, 20});
    for (auto& v : {c, a, d, b})
        window->contentView()->addSubview(v);
    window->contentView()->addSubview(plain);
    window->recalculateKeyViewLoop();
    window->makeKeyAndOrderFront();

    std::vector<View*> order;
    for (int i = 0; i < 5; ++i) {
        uitest::key(*window, keycode::Tab, "\t");
        order.push_back(dynamic_cast<View*>(window->firstResponder()));
    }
    EXPECT_EQ(order, (std::vector<View*>{a.get(), b.get(), c.get(), d.get(), a.get()}));

    c->setHidden(true);
    window->makeFirstResponder(b.get());
    uitest::key(*window, keycode::Tab, "\t");
    EXPECT_EQ(window->firstResponder(), d.get());
    uitest::key(*window, keycode::Tab, "\t", ShiftKeyMask);
    EXPECT_EQ(window->firstResponder(), b.get());
}

TEST_F(ResponderTest, FirstResponderChangesAskBothSides) {
    class Stubborn : public KeyView {
    public:
        using KeyView::KeyView;
        bool resignFirstResponder() override { return allowResign; }
        bool allowResign = false;
    };
    auto window = std::make_shared<Window>(Rect{0, 0, 100, 100}, Window::Titled);
    auto stubborn = std::make_shared<Stubborn>(Rect{0, 0, 10, 10});
    auto other = std::make_shared<KeyView>(Rect{20, 0, 10, 10});
    auto plain = std::make_shared<View>(Rect{40, 0, 10, 10});
    for (auto v : {std::shared_ptr<View>(stubborn), std::shared_ptr<View>(other), plain})
        window->contentView()->addSubview(v);
    EXPECT_FALSE(window->makeFirstResponder(plain.get()));
    EXPECT_EQ(window->firstResponder(), window.get());
    EXPECT_TRUE(window->makeFirstResponder(stubborn.get()));
    EXPECT_FALSE(window->makeFirstResponder(other.get()));
    EXPECT_EQ(window->firstResponder(), stubborn.get());
    stubborn->allowResign = true;
    EXPECT_TRUE(window->makeFirstResponder(other.get()));
    // A first responder leaving the window gives the status back to the window.
    other->removeFromSuperview();
    EXPECT_EQ(window->firstResponder(), window.get());
}

TEST_F(ResponderTest, TerminateAsksTheDelegateFirst) {
    struct Delegate : ApplicationDelegate {
        ApplicationTerminateReply reply = ApplicationTerminateReply::Cancel;
        int willTerminate = 0;
        ApplicationTerminateReply applicationShouldTerminate() override { return reply; }
        void applicationWillTerminate() override { ++willTerminate; }
    } delegate;
    auto& app = Application::shared();
    app.setDelegate(&delegate);
    int notified = 0;
    NotificationCenter::defaultCenter().addObserver(this, ApplicationWillTerminateNotification, nullptr,
                                                    [&](const Notification&) { ++notified; });
    app.terminate();
    EXPECT_FALSE(app.isTerminated());
    EXPECT_EQ(delegate.willTerminate, 0);
    delegate.reply = ApplicationTerminateReply::Now;
    app.terminate();
    EXPECT_TRUE(app.isTerminated());
    EXPECT_EQ(delegate.willTerminate, 1);
    EXPECT_EQ(notified, 1);
    NotificationCenter::defaultCenter().removeObserver(this);
    app.setDelegate(nullptr);
    app.run(); // headless: one pass, and the application is running again
    EXPECT_FALSE(app.isTerminated());
}

TEST_F(ResponderTest, KeyAndMainStatusMoveWithOrdering) {
    auto first = std::make_shared<Window>(Rect{0, 0, 100, 100}, Window::Titled);
    auto second = std::make_shared<Window>(Rect{0, 0, 100, 100}, Window::Titled);
    first->makeKeyAndOrderFront();
    second->makeKeyAndOrderFront();
    EXPECT_TRUE(second->isKeyWindow());
    EXPECT_TRUE(second->isMainWindow());
    EXPECT_FALSE(first->isKeyWindow());
    second->close();
    EXPECT_TRUE(first->isKeyWindow());
    EXPECT_TRUE(first->isMainWindow());
}

// A sheet is modal for its window: keys go to the sheet's controls (Escape cancels, Return takes the default
// button), and the main menu's key equivalents reach what the sheet's chain or the application handles, never the
// window under it. Once the sheet ends, the window takes its keys again.
TEST_F(ResponderTest, ASheetTakesTheKeysOfTheWindowUnderIt) {
    auto window = std::make_shared<Window>(Rect{0, 0, 400, 300}, Window::Titled);
    auto controller = std::make_shared<WindowController>(window);
    auto document = std::make_shared<Document>();
    document->addWindowController(controller);
    std::vector<std::string> log;
    document->setActionHandler("undo:", [&](UserInterfaceItem*) { log.push_back("document undo"); });
    controller->setActionHandler("export:", [&](UserInterfaceItem*) { log.push_back("controller export"); });
    window->contentView()->setActionHandler("delete:", [&](UserInterfaceItem*) { log.push_back("window delete"); });
    controller->setActionHandler("selectAll:", [&](UserInterfaceItem*) { log.push_back("controller all"); });
    Application::shared().setActionHandler("newDocument:", [&](UserInterfaceItem*) { log.push_back("app new"); });

    auto menu = std::make_shared<Menu>("Main Menu");
    auto edit = std::make_shared<Menu>("Edit");
    menu->addItemWithTitle("Edit")->setSubmenu(edit);
    for (auto [title, action, key] : {std::tuple{"Undo", "undo:", "z"}, {"Select All", "selectAll:", "a"},
                                      {"Delete", "delete:", "\x7f"}, {"Export...", "export:", "e"},
                                      {"New", "newDocument:", "n"}}) {
        auto item = edit->addItemWithTitle(title, action);
        item->setKeyEquivalent(key);
        item->setKeyEquivalentModifierMask(std::string(key) == "\x7f" ? 0 : uint64_t(CommandKeyMask));
    }
    Application::shared().setMainMenu(menu);
    window->makeKeyAndOrderFront();

    auto sheet = std::make_shared<Panel>(Rect{0, 0, 300, 120}, Window::Titled);
    auto field = TextField::textFieldWithString("draft");
    field->setFrame({20, 70, 200, 22});
    sheet->contentView()->addSubview(field);
    auto cancel = Button::buttonWithTitle("Cancel", "cancelSheet:");
    cancel->setKeyEquivalent("\x1b");
    auto ok = Button::buttonWithTitle("OK", "confirmSheet:");
    ok->setKeyEquivalent("\r");
    for (const auto& button : {cancel, ok})
        sheet->contentView()->addSubview(button);
    std::vector<int64_t> codes;
    sheet->contentView()->setActionHandler("cancelSheet:", [&](UserInterfaceItem*) {
        window->endSheet(*sheet, ModalResponseCancel);
    });
    sheet->contentView()->setActionHandler("confirmSheet:", [&](UserInterfaceItem*) { log.push_back("sheet ok"); });
    window->beginSheet(sheet, [&](int64_t code) { codes.push_back(code); });
    ASSERT_TRUE(sheet->makeFirstResponder(field.get()));

    struct Case {
        const char* keys;
        uint64_t modifiers;
        std::vector<std::string> log;
    };
    const Case onTheSheet[] = {
        {"z", CommandKeyMask, {}},
        {"e", CommandKeyMask, {}},
        {"\x7f", 0, {}},
        {"n", CommandKeyMask, {"app new"}},
        {"\r", 0, {"sheet ok"}},
    };
    for (const auto& c : onTheSheet) {
        SCOPED_TRACE(c.keys);
        log.clear();
        uitest::key(*sheet, 0xFFFF, c.keys, c.modifiers);
        EXPECT_EQ(log, c.log);
        EXPECT_EQ(window->attachedSheet(), sheet.get());
    }
    // Select All reaches the field being edited, so typing replaces its text.
    uitest::key(*sheet, 0xFFFF, "a", CommandKeyMask);
    uitest::type(*sheet, "x");
    EXPECT_EQ(field->currentEditor()->string(), "x");

    // The parent's own chain stays out of reach for keys sent to it while the sheet is up.
    log.clear();
    uitest::key(*window, 0xFFFF, "z", CommandKeyMask);
    EXPECT_TRUE(log.empty());

    uitest::key(*sheet, 0xFFFF, "\x1b");
    EXPECT_EQ(codes, std::vector<int64_t>{ModalResponseCancel});
    EXPECT_EQ(window->attachedSheet(), nullptr);
    log.clear();
    for (const char* key : {"z", "e", "a"})
        uitest::key(*window, 0xFFFF, key, CommandKeyMask);
    EXPECT_EQ(log, (std::vector<std::string>{"document undo", "controller export", "controller all"}));
    Application::shared().setMainMenu(nullptr);
    Application::shared().setActionHandler("newDocument:", nullptr);
}

} // namespace
