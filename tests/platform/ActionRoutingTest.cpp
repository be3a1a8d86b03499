#include "UITestSupport.h"

#include "platform/graphics/Screen.h"
#include "platform/ui/Application.h"
#include "platform/ui/ItemValidation.h"
#include "platform/ui/Panel.h"
#include "platform/ui/Popover.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowDelegate.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

using namespace platform;

namespace {

// A window's delegate that answers actions, as a document window's controller does.
struct NamedDelegate : Responder, WindowDelegate {};

class ChildPanel : public Panel {
public:
    using Panel::Panel;
    bool canBecomeKeyChildWindow() const override { return true; }
};

struct Tool : EventInterceptor {
    Responder* responder = nullptr;
    bool throws = false;
    Responder* targetForAction(const std::string& action) override {
        if (throws)
            throw std::runtime_error("broken tool");
        return action == "shared:" ? responder : nullptr;
    }
};

// A document window W, a panel glued to it (P), a key child panel (K), a free utility panel (U) and a popover
// shown from W; every one answers "shared:", some answer one action of their own.
struct ActionRoutingTest : ::testing::Test {
    void SetUp() override {
        Screen::setScreens({Screen({0, 0, 1000, 800}, {0, 0, 1000, 780})});
        document = std::make_shared<Window>(Rect{100, 100, 400, 300}, Window::Titled);
        document->setDelegate(&documentDelegate);
        glued = std::make_shared<Panel>(Rect{120, 120, 100, 100}, Window::Titled | Window::UtilityWindow);
        child = std::make_shared<ChildPanel>(Rect{140, 140, 100, 100}, Window::Titled | Window::UtilityWindow);
        utility = std::make_shared<Panel>(Rect{600, 100, 100, 100}, Window::Titled | Window::UtilityWindow);
        document->makeKeyAndOrderFront();
        document->addChildWindow(glued);
        document->addChildWindow(child);
        utility->orderFront();
        anchor = std::make_shared<View>(Rect{50, 250, 40, 20});
        document->contentView()->addSubview(anchor);
        popover = std::make_shared<Popover>();
        popover->setContentView(std::make_shared<View>(Rect{0, 0, 120, 80}));
        auto answer = [this](Responder& responder, const std::string& name, const std::string& own) {
            responder.setActionHandler("shared:", [this, name](UserInterfaceItem*) { log.push_back(name); });
            if (!own.empty())
                responder.setActionHandler(own, [this, name](UserInterfaceItem*) { log.push_back(name); });
        };
        answer(documentDelegate, "document", "mainOnly:");
        documentDelegate.setActionHandler("selectAll:", [this](UserInterfaceItem*) { log.push_back("document"); });
        // The windows themselves end their responder chains.
        answer(*glued, "glued", "");
        answer(*child, "child", "childOnly:");
        answer(*utility, "utility", "");
        documentDelegate.setActionHandler("ownerOnly:", [this](UserInterfaceItem*) { log.push_back("document"); });
        documentDelegate.setActionHandler("fails:", [](UserInterfaceItem*) { throw std::runtime_error("fails"); });
        tool.responder = &toolResponder;
        toolResponder.setActionHandler("shared:", [this](UserInterfaceItem*) { log.push_back("tool"); });
    }
    void TearDown() override {
        Application::shared().setEventInterceptor(nullptr);
        Application::shared().setKeyChildWindow(nullptr);
        popover->close();
        uitest::closeAllWindows();
        Screen::setScreens({Screen::headless()});
    }

    NamedDelegate documentDelegate;
    Responder toolResponder;
    Tool tool;
    std::shared_ptr<Window> document;
    std::shared_ptr<Panel> glued, utility;
    std::shared_ptr<ChildPanel> child;
    std::shared_ptr<View> anchor;
    std::shared_ptr<Popover> popover;
    std::vector<std::string> log;
};

TEST_F(ActionRoutingTest, ActionsWithoutTargetFollowTheSearchOrder) {
    auto& app = Application::shared();
    struct Case {
        const char* name;
        std::function<void()> arrange;
        const char* action;
        const char* receiver;
    };
    const Case cases[] = {
        // The interaction tool answers before every window.
        {"tool first", [&] { app.setEventInterceptor(&tool); }, "shared:", "tool"},
        // A panel glued to the document window: the parent window is searched before the panel itself.
        {"parent first", [&] { glued->makeKeyWindow(); }, "shared:", "document"},
        // Text being edited in the glued panel keeps its own commands.
        {"text being edited",
         [&] {
             glued->makeKeyWindow();
             auto text = std::make_shared<TextView>(Rect{0, 0, 80, 20});
             glued->contentView()->addSubview(text);
             glued->makeFirstResponder(text.get());
             text->setActionHandler("selectAll:", [this](UserInterfaceItem*) { log.push_back("text"); });
         },
         "selectAll:", "text"},
        // The key child window answers for its parent, which stays key.
        {"key child window", [&] { app.setKeyChildWindow(child.get()); },
         "childOnly:", "child"},
        // A free panel is key: what it cannot answer goes to the main window.
        {"main after key", [&] { utility->makeKeyWindow(); }, "mainOnly:",
         "document"},
        {"key before main", [&] { utility->makeKeyWindow(); }, "shared:",
         "utility"},
        // A popover's commands reach the window it belongs to.
        {"popover owner",
         [&] { popover->showRelativeToRect(anchor->bounds(), *anchor, RectEdge::MaxY); }, "ownerOnly:", "document"},
        {"popover itself",
         [&] {
             popover->showRelativeToRect(anchor->bounds(), *anchor, RectEdge::MaxY);
             popover->window()->setActionHandler("shared:", [this](UserInterfaceItem*) { log.push_back("popover"); });
         },
         "shared:", "popover"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        document->makeKeyAndOrderFront();
        c.arrange();
        EXPECT_TRUE(app.sendAction(c.action, nullptr, nullptr));
        EXPECT_EQ(log, std::vector<std::string>{c.receiver});
        app.setEventInterceptor(nullptr);
        app.setKeyChildWindow(nullptr);
        popover->close();
    }
}

TEST_F(ActionRoutingTest, FailuresAreLoggedAndSwallowed) {
    auto& app = Application::shared();
    document->makeKeyAndOrderFront();
    // The action throws: it was sent, so the answer is yes.
    EXPECT_TRUE(app.sendAction("fails:", nullptr, nullptr));
    // The search throws: without a target nothing receives it.
    tool.throws = true;
    app.setEventInterceptor(&tool);
    EXPECT_FALSE(app.sendAction("shared:", nullptr, nullptr));
    // With a target, the target still gets it.
    log.clear();
    EXPECT_TRUE(app.sendAction("shared:", &documentDelegate, nullptr));
    EXPECT_EQ(log, std::vector<std::string>{"document"});
}

TEST_F(ActionRoutingTest, MenusAndToolbarsAreRevalidatedAfterEveryChange) {
    auto& app = Application::shared();
    struct Case {
        const char* name;
        std::function<void()> change;
        int64_t passes;
    };
    const Case cases[] = {
        {"dispatched action", [&] { app.sendAction("mainOnly:", nullptr, nullptr); }, 1},
        {"action nobody takes", [&] { app.sendAction("nobody:", nullptr, nullptr); }, 0},
        {"key window", [&] { utility->makeKeyWindow(); }, 1},
        {"main window", [&] { app.setMainWindow(nullptr); }, 1},
        {"key child window", [&] { app.setKeyChildWindow(child.get()); }, 1},
        {"popover closes",
         [&] {
             popover->showRelativeToRect(anchor->bounds(), *anchor, RectEdge::MaxY);
             RunLoop::main().runUntilIdle();
             popover->close();
         },
         1},
        {"panel ordered out", [&] { utility->orderOut(); }, 1},
        {"mode change", [&] { setNeedsItemValidation(); }, 1},
        // Several changes in one pass make one revalidation.
        {"coalesced",
         [&] {
             app.sendAction("mainOnly:", nullptr, nullptr);
             utility->makeKeyWindow();
             setNeedsItemValidation();
         },
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        document->makeKeyAndOrderFront();
        utility->orderFront();
        app.setKeyChildWindow(nullptr);
        RunLoop::main().runUntilIdle();
        const int64_t before = itemValidationCount();
        c.change();
        // "popover closes" ran one pass for the show; only the close is counted from here.
        const int64_t atOnce = itemValidationCount();
        EXPECT_EQ(atOnce - before, c.passes && std::string(c.name) == "popover closes" ? 1 : 0);
        RunLoop::main().runUntilIdle();
        EXPECT_EQ(itemValidationCount() - atOnce, c.passes);
    }
}

// The first window that appears is key and main at once, and its menus are revalidated then.
TEST_F(ActionRoutingTest, ANewWindowIsKeyAndMainWhenItAppears) {
    auto& app = Application::shared();
    RunLoop::main().runUntilIdle();
    const int64_t before = itemValidationCount();
    auto fresh = std::make_shared<Window>(Rect{200, 200, 300, 200}, Window::Titled);
    fresh->makeKeyAndOrderFront();
    EXPECT_EQ(app.keyWindow(), fresh.get());
    EXPECT_EQ(app.mainWindow(), fresh.get());
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(itemValidationCount() - before, 1);
    fresh->close();
}

} // namespace
