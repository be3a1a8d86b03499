/*
 * Plays the user against windows, sheets, alerts, file panels and drags, and checks which codes,
 * actions and events come out. Two means drive the tests: a modal responder, which the application
 * asks about a sheet or modal window, and events put in the queue before the press whose handling
 * will take them. The small views, delegates and backends write what reaches them into logs that
 * are compared with the exact expected order. The tests share Application::shared() with its
 * responder, backend and queue, the standard defaults and the drag pasteboard, so a test sets the
 * state it relies on, and setModalResponder(nullptr) makes sure that nothing answers.
 */
#include "UITestSupport.h"

#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Button.h"
#include "platform/ui/OpenPanel.h"
#include "platform/ui/Panel.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/SavePanel.h"
#include "platform/ui/TextField.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace platform;

namespace {

// TearDown also runs when an ASSERT leaves a test early, so windows still open then are closed
// before the next test starts.
struct WindowTest : ::testing::Test {
    void TearDown() override { uitest::closeAllWindows(); }
};

// beginSheet returns at once with the sheet up, and the responder is asked only when the run loop
// makes a pass. The checks before runUntilIdle therefore see a sheet that is still waiting, and
// those after it see the same sheet ended with the responder's 42.
TEST_F(WindowTest, SheetIsAnsweredByTheScriptedResponderInTheNextPass) {
    auto window = std::make_shared<Window>(Rect{100, 100, 400, 300}, Window::Titled);
    window->makeKeyAndOrderFront();
    auto sheet = std::make_shared<Panel>(Rect{0, 0, 200, 100}, Window::Titled);
    std::vector<int64_t> codes;
    Window* asked = nullptr;
    // A value returned from here ends the sheet with that code. Noting the window shows that the
    // question was about the sheet and not about its parent.
    Application::shared().setModalResponder([&](Window& w) -> std::optional<int64_t> {
        asked = &w;
        return 42;
    });
    window->beginSheet(sheet, [&](int64_t code) { codes.push_back(code); });
    EXPECT_EQ(window->attachedSheet(), sheet.get());
    EXPECT_TRUE(sheet->isSheet());
    EXPECT_TRUE(sheet->isKeyWindow());
    // The sheet was made at the origin and its parent 100 higher and 200 taller, so equal top
    // edges hold only because beginSheet moves the sheet.
    EXPECT_EQ(sheet->frame().maxY(), window->frame().maxY());
    // The parent takes no clicks while the sheet is up.
    int clicks = 0;
    // The button is given no target, so its action has to reach this handler on the content view.
    // The same wiring counts one click in the test of sheets closed on their own, so a count of 0
    // here comes from the sheet.
    window->contentView()->setActionHandler("x:", [&](UserInterfaceItem*) { ++clicks; });
    auto button = Button::buttonWithTitle("X", "x:");
    window->contentView()->addSubview(button);
    uitest::click(*window, uitest::centerOf(*button));
    EXPECT_EQ(clicks, 0);
    EXPECT_TRUE(codes.empty());

    RunLoop::main().runUntilIdle();
    EXPECT_EQ(asked, sheet.get());
    EXPECT_EQ(codes, std::vector<int64_t>{42});
    EXPECT_EQ(window->attachedSheet(), nullptr);
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_TRUE(window->isKeyWindow());
}

// A sheet ended while a drawing of it was pending (its button just clicked) draws again when it is shown again.
TEST_F(WindowTest, ASheetEndedWithADrawingPendingDrawsWhenShownAgain) {
    // Counts the calls of drawRect, which tells a view that was really drawn from one that was
    // merely marked for drawing.
    struct Counting : View {
        using View::View;
        int drawings = 0;
        void drawRect(const Rect&) override { ++drawings; }
    };
    // With no responder the sheet stays up through the passes of the loop, until endSheet is
    // called by hand.
    Application::shared().setModalResponder(nullptr);
    auto window = std::make_shared<Window>(Rect{100, 100, 400, 300}, Window::Titled);
    window->makeKeyAndOrderFront();
    auto sheet = std::make_shared<Panel>(Rect{0, 0, 200, 100}, Window::Titled);
    auto view = std::make_shared<Counting>(Rect{0, 0, 200, 100});
    sheet->contentView()->addSubview(view);
    window->beginSheet(sheet, [](int64_t) {});
    RunLoop::main().runUntilIdle();
    // The mark and endSheet follow each other with no pass between them, so the drawing is still
    // owed when the sheet goes. A pass here would pay it off and the test would check nothing.
    view->setNeedsDisplay(true);
    window->endSheet(*sheet, ModalResponseCancel);
    RunLoop::main().runUntilIdle();

    window->beginSheet(sheet, [](int64_t) {});
    RunLoop::main().runUntilIdle();
    // Taken after the pass that shows the sheet, so drawings made for the showing are already
    // counted and only the mark that follows can raise the number.
    const int before = view->drawings;
    view->setNeedsDisplay(true);
    RunLoop::main().runUntilIdle();
    EXPECT_GT(view->drawings, before) << "the sheet shown again never draws";
    window->endSheet(*sheet, ModalResponseCancel);
}

// Escape always leaves a sheet or a modal window: through its Cancel button, else its Done button, else by ending
// it as cancelled. A window that is neither keeps the key for its views.
TEST_F(WindowTest, EscapeLeavesASheetOrAModalWindow) {
    // One set of buttons with the expected outcome of Escape. The button handlers below end with 0
    // for Cancel and 1 for any other title, so the code tells which way was taken; with OK alone
    // no button runs and the code is ModalResponseCancel.
    struct Case {
        std::vector<const char*> buttons;
        const char* pressed; // the button whose action runs, or nullptr
        int64_t code;        // how the sheet or the session ends
    };
    const Case cases[] = {
        {{"New Source…", "Cancel", "Add"}, "Cancel", 0},
        {{"New Source…", "Done"}, "Done", 1},
        {{"OK"}, nullptr, ModalResponseCancel},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.buttons.size());
        // Each set of buttons is tried first as a sheet and then as a modal window, because the
        // two end by different calls; the lambda `end` picks the one that fits.
        for (const bool modal : {false, true}) {
            auto window = std::make_shared<Window>(Rect{100, 100, 400, 300}, Window::Titled);
            window->makeKeyAndOrderFront();
            auto panel = std::make_shared<Panel>(Rect{0, 0, 300, 100}, Window::Titled);
            std::string pressed;
            auto end = [&](int64_t code) {
                if (modal)
                    Application::shared().stopModalWithCode(code);
                else
                    window->endSheet(*panel, code);
            };
            double x = 10;
            auto target = std::make_shared<Responder>();
            for (const char* title : c.buttons) {
                // The position makes each action name distinct: x runs 10, 100, 190, giving
                // "press10:", "press100:" and "press190:". The names say nothing of Cancel or
                // Done, so Escape cannot find its button by the action.
                std::string action = std::string("press") + std::to_string(int(x)) + ":";
                // The title is captured by value because the loop variable changes with each
                // button, while the handler runs after the loop is over.
                target->setActionHandler(action, [&, title](UserInterfaceItem*) {
                    pressed = title;
                    end(std::string(title) == "Cancel" ? 0 : 1);
                });
                auto button = Button::buttonWithTitle(title, action);
                button->setTarget(target);
                button->setFrameOrigin({x, 10});
                x += 90;
                panel->contentView()->addSubview(button);
            }
            std::vector<int64_t> codes;
            if (modal) {
                // runModalForWindow does not return until the session ends, so Escape has to be
                // pressed from inside it, by the responder. Returning nullopt leaves the result to
                // the key. A sheet needs no such detour, since beginSheet returns and the key can
                // be sent straight after.
                Application::shared().setModalResponder([&](Window& w) -> std::optional<int64_t> {
                    uitest::key(w, keycode::Escape, "\x1b");
                    return std::nullopt;
                });
                codes.push_back(Application::shared().runModalForWindow(*panel));
                Application::shared().setModalResponder(nullptr);
            } else {
                window->beginSheet(panel, [&](int64_t code) { codes.push_back(code); });
                uitest::key(*panel, keycode::Escape, "\x1b");
            }
            EXPECT_EQ(pressed, c.pressed ? c.pressed : "") << (modal ? "modal" : "sheet");
            // Comparing with a list of one code also checks that the sheet or session ended
            // exactly once. For the sheet no pass of the loop is needed: the code has arrived when
            // the key press returns.
            EXPECT_EQ(codes, std::vector<int64_t>{c.code}) << (modal ? "modal" : "sheet");
            EXPECT_FALSE(panel->isVisible());
        }
    }
    // A document window, or one that cannot be closed, takes Escape as any key.
    for (const bool document : {true, false}) {
        // The two windows miss the rule for different reasons: the first can be closed but shows
        // the main menu, the second shows no menu but has no close box. Both hold a Cancel button,
        // which must stay unpressed.
        auto window = std::make_shared<Window>(Rect{100, 100, 400, 300},
                                               document ? Window::Titled | Window::Closable : Window::Titled);
        window->setShowsMainMenu(document);
        window->makeKeyAndOrderFront();
        int cancels = 0;
        window->contentView()->setActionHandler("cancel:", [&](UserInterfaceItem*) { ++cancels; });
        auto cancel = Button::buttonWithTitle("Cancel", "cancel:");
        window->contentView()->addSubview(cancel);
        uitest::key(*window, keycode::Escape, "\x1b");
        EXPECT_EQ(cancels, 0);
        EXPECT_TRUE(window->isVisible());
    }
}

// Escape leaves a dialog that is neither modal nor a sheet (a panel, a library window) through its Cancel, else
// its Done, else as its close box would, also while one of its fields is being edited; the keyboard goes back to
// the main window.
TEST_F(WindowTest, EscapeClosesADialogAndTheMainWindowTakesTheKeyboard) {
    // Counts the question and agrees to it: the comma expression raises the count first and then
    // returns true. A close that skips the delegate leaves the count at 0.
    struct Asking : WindowDelegate {
        int asked = 0;
        bool windowShouldClose(Window&) override { return ++asked, true; }
    };
    // Cancel stands before Done where both are present, so the button expected to answer is the
    // first of each list. The empty list is the case where Escape has to act as the close box.
    const std::vector<std::vector<const char*>> cases = {{"Cancel", "Done"}, {"Done"}, {}};
    for (const auto& titles : cases) {
        SCOPED_TRACE(titles.size());
        auto document = std::make_shared<Window>(Rect{100, 100, 400, 300}, Window::Titled | Window::Closable);
        document->setShowsMainMenu(true);
        // The document takes the keyboard first, so that there is a window for it to return to
        // once the panel has gone.
        document->makeKeyAndOrderFront();
        auto panel = std::make_shared<Panel>(Rect{0, 0, 300, 100}, Window::Titled | Window::Closable);
        Asking delegate;
        panel->setDelegate(&delegate);
        std::string pressed;
        auto target = std::make_shared<Responder>();
        double x = 10;
        for (const char* title : titles) {
            std::string action = std::string(title) == "Cancel" ? "cancel:" : "done:";
            // The handler closes the panel with close(), which does not ask the delegate. That is
            // why the expected count of questions is 0 whenever a button answers and 1 when there
            // is none.
            target->setActionHandler(action, [&, title](UserInterfaceItem*) {
                pressed = title;
                panel->close();
            });
            auto button = Button::buttonWithTitle(title, action);
            button->setTarget(target);
            button->setFrameOrigin({x, 10});
            x += 90;
            panel->contentView()->addSubview(button);
        }
        auto field = std::make_shared<TextField>(Rect{10, 50, 200, 22});
        panel->contentView()->addSubview(field);
        panel->makeKeyAndOrderFront();
        // Puts the keyboard in the text field, so that Escape arrives while the field is being
        // edited and still has to get as far as the panel.
        panel->makeFirstResponder(field.get());
        ASSERT_TRUE(panel->isKeyWindow());
        uitest::key(*panel, keycode::Escape, "\x1b");
        EXPECT_EQ(pressed, titles.empty() ? "" : titles.front());
        EXPECT_EQ(delegate.asked, titles.empty() ? 1 : 0) << "the close box's question";
        EXPECT_FALSE(panel->isVisible());
        EXPECT_TRUE(document->isKeyWindow());
        // The panel was given the address of a local that ends with this pass of the loop, so the
        // pointer is taken back first.
        panel->setDelegate(nullptr);
    }
}

// A sheet closed on its own (from its title bar or by a caller) ends once, as cancelled, and its parent takes
// clicks again; a delegate that refuses the close keeps it up.
TEST_F(WindowTest, ASheetClosedOnItsOwnEndsAsCancelled) {
    // Starts out refusing. Only performClose puts the question to it; close() ends the sheet while
    // shouldClose is still false.
    struct Refusing : WindowDelegate {
        bool shouldClose = false;
        bool windowShouldClose(Window&) override { return shouldClose; }
    };
    // The two ways to close differ in whether the delegate is asked, yet both must end the sheet
    // with the same code. Lambdas that capture nothing convert to plain function pointers, which
    // lets them sit in this table.
    const std::pair<const char*, void (*)(Window&)> closings[] = {
        {"performClose", [](Window& w) { w.performClose(); }},
        {"close", [](Window& w) { w.close(); }},
    };
    Application::shared().setModalResponder(nullptr);
    for (const auto& [name, closing] : closings) {
        SCOPED_TRACE(name);
        auto window = std::make_shared<Window>(Rect{100, 100, 400, 300}, Window::Titled);
        window->makeKeyAndOrderFront();
        int clicks = 0;
        window->contentView()->setActionHandler("x:", [&](UserInterfaceItem*) { ++clicks; });
        auto button = Button::buttonWithTitle("X", "x:");
        window->contentView()->addSubview(button);
        auto sheet = std::make_shared<Panel>(Rect{0, 0, 200, 100}, Window::Titled | Window::Closable);
        Refusing delegate;
        sheet->setDelegate(&delegate);
        std::vector<int64_t> codes;
        window->beginSheet(sheet, [&](int64_t code) { codes.push_back(code); });
        // The performClose row first tries a refused close: the sheet stays attached and its
        // handler is not called. After that the delegate agrees, so the common steps below can
        // close it.
        if (std::string(name) == "performClose") {
            sheet->performClose();
            EXPECT_EQ(window->attachedSheet(), sheet.get());
            EXPECT_TRUE(codes.empty());
            delegate.shouldClose = true;
        }
        closing(*sheet);
        // No pass of the loop lies between the close and this check, so the completion handler has
        // to run before the close returns.
        EXPECT_EQ(codes, std::vector<int64_t>{ModalResponseCancel});
        EXPECT_EQ(window->attachedSheet(), nullptr);
        EXPECT_FALSE(sheet->isSheet());
        EXPECT_FALSE(sheet->isVisible());
        EXPECT_TRUE(window->isKeyWindow());
        // A click that counts shows that the parent is free again; had the sheet's hold on it
        // outlived the sheet, the count would stay 0.
        uitest::click(*window, uitest::centerOf(*button));
        EXPECT_EQ(clicks, 1);
        // Closed again, or its parent closed: nothing more ends.
        sheet->close();
        window->close();
        EXPECT_EQ(codes.size(), 1u);
        sheet->setDelegate(nullptr);
    }
}

// A mouse-up queued for a window that closes before any loop takes it (its down closed the window, say) goes with
// the window: the next click in another window is whole.
TEST_F(WindowTest, QueuedInputOfAClosedWindowGoesWithIt) {
    auto& app = Application::shared();
    auto closing = std::make_shared<Window>(Rect{0, 0, 300, 200}, Window::Titled);
    closing->makeKeyAndOrderFront();
    // The release is posted and not sent, so it waits in the queue, tied to its window by pointer,
    // while that window closes.
    app.postEvent(Event::mouseEvent(EventType::LeftMouseUp, {280, 180}, 0, 0, closing.get()));
    closing->close();

    auto window = std::make_shared<Window>(Rect{0, 0, 300, 200}, Window::Titled);
    window->makeKeyAndOrderFront();
    int clicks = 0;
    window->contentView()->setActionHandler("x:", [&](UserInterfaceItem*) { ++clicks; });
    auto button = Button::buttonWithTitle("X", "x:");
    window->contentView()->addSubview(button);
    const Point at = uitest::centerOf(*button);
    // The release is posted before the press is sent, because the button takes it from the queue
    // while it handles the press. Had the closed window's release stayed in front, it could be
    // taken in its place and spoil the click.
    app.postEvent(Event::mouseEvent(EventType::LeftMouseUp, at, 0, 0, window.get()));
    app.sendEvent(Event::mouseEvent(EventType::LeftMouseDown, at, 0, 0, window.get()));
    EXPECT_EQ(clicks, 1);
    // The timeout of 0 means a look without waiting. An empty queue shows that both releases are
    // gone: one dropped with its window, the other used by the click.
    EXPECT_FALSE(app.nextEventMatchingMask(AnyEventMask, 0));
}

// Covers both ways to run a session: runModalForWindow, which keeps going until there is a code,
// and begin, run and end, where the caller makes each pass. In the second, ModalResponseContinue
// means the session is still on, and every session begun is ended before the next one begins.
TEST_F(WindowTest, ModalSessionTakesTheCodeTheResponderStopsWith) {
    auto panel = std::make_shared<Panel>(Rect{0, 0, 200, 100}, Window::Titled);
    auto ok = Button::buttonWithTitle("OK", "ok:");
    panel->contentView()->addSubview(ok);
    auto stopper = std::make_shared<Responder>();
    stopper->setActionHandler("ok:", [](UserInterfaceItem*) { Application::shared().stopModalWithCode(7); });
    // The stopper belongs to no window, so the action reaches it only because it is set as the
    // button's target.
    ok->setTarget(stopper);
    // The responder presses the button, which stops the session; its own answer then does not count.
    Application::shared().setModalResponder([&](Window& w) -> std::optional<int64_t> {
        EXPECT_EQ(Application::shared().modalWindow(), &w);
        uitest::click(w, uitest::centerOf(*ok));
        return 99;
    });
    EXPECT_EQ(Application::shared().runModalForWindow(*panel), 7);
    EXPECT_EQ(Application::shared().modalWindow(), nullptr);
    EXPECT_FALSE(panel->isVisible());

    // A session run pass by pass.
    Application::shared().setModalResponder([](Window&) -> std::optional<int64_t> { return std::nullopt; });
    auto* session = Application::shared().beginModalSessionForWindow(*panel);
    EXPECT_EQ(Application::shared().runModalSession(session), ModalResponseContinue);
    // Stopping just records the code; the caller learns it from its next runModalSession, and
    // endModalSession comes after that.
    Application::shared().stopModalWithCode(ModalResponseOK);
    EXPECT_EQ(Application::shared().runModalSession(session), ModalResponseOK);
    Application::shared().endModalSession(session);

    // Closed from its title bar, the window ends its session as aborted.
    session = Application::shared().beginModalSessionForWindow(*panel);
    EXPECT_EQ(Application::shared().runModalSession(session), ModalResponseContinue);
    panel->performClose();
    EXPECT_EQ(Application::shared().runModalSession(session), ModalResponseAbort);
    Application::shared().endModalSession(session);

    // Without a responder nothing waits: the session is aborted.
    Application::shared().setModalResponder(nullptr);
    // The same call returned 7 while a responder was there to press OK. With none, it has to
    // return by itself or the test would hang.
    EXPECT_EQ(Application::shared().runModalForWindow(*panel), ModalResponseAbort);
}

// An alert answers by the order in which its buttons were added, not by their titles: Delete is
// the first and Cancel the second. The same alert is run twice, as a modal window and then as a
// sheet, and must give fresh answers each time.
TEST_F(WindowTest, AlertButtonsAnswerInOrderAndAsSheet) {
    auto alert = std::make_shared<Alert>();
    alert->setMessageText("Delete the branch?");
    alert->setInformativeText("This cannot be undone.");
    alert->addButtonWithTitle("Delete");
    alert->addButtonWithTitle("Cancel");
    alert->setShowsSuppressionButton(true);
    std::string seen;
    Application::shared().setModalResponder([&](Window& w) -> std::optional<int64_t> {
        // The responder is handed just a window; alertOfWindow leads back to the alert shown in
        // it. Returning nullopt when there is none ends the lambda before the pointer is used.
        Alert* shown = Alert::alertOfWindow(w);
        EXPECT_NE(shown, nullptr);
        if (!shown)
            return std::nullopt;
        seen = shown->messageText();
        // Press Escape: the Cancel button answers.
        uitest::key(w, keycode::Escape, "\x1b");
        return std::nullopt;
    });
    // Cancel was added second, so Escape gives AlertSecondButtonReturn although the responder
    // itself returned no code.
    EXPECT_EQ(alert->runModal(), AlertSecondButtonReturn);
    EXPECT_EQ(seen, "Delete the branch?");

    auto window = std::make_shared<Window>(Rect{0, 0, 500, 400}, Window::Titled);
    window->makeKeyAndOrderFront();
    int64_t answer = 0;
    Application::shared().setModalResponder([&](Window& w) -> std::optional<int64_t> {
        uitest::key(w, keycode::Return, "\r"); // the default button
        return std::nullopt;
    });
    alert->beginSheetModalForWindow(*window, [&](int64_t code) { answer = code; });
    // The sheet is answered in this pass, where the responder presses Return; before it, `answer`
    // still holds 0.
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(answer, AlertFirstButtonReturn);
    EXPECT_EQ(window->attachedSheet(), nullptr);

    // Escape answers an alert with its Cancel, else its No, else its one button; of other answers only, it does
    // nothing.
    struct Answer {
        std::vector<std::string> buttons;
        int64_t code; // -1: no answer
    };
    const Answer answers[] = {
        {{"Close"}, AlertFirstButtonReturn},
        {{"No", "Yes"}, AlertFirstButtonReturn},
        {{"Yes", "No"}, AlertSecondButtonReturn},
        {{"Save", "Cancel", "Don't Save"}, AlertSecondButtonReturn},
        {{"Replace", "Keep"}, -1},
    };
    for (const Answer& a : answers) {
        SCOPED_TRACE(a.buttons.front());
        auto message = std::make_shared<Alert>();
        message->setMessageText("Word Export");
        for (const auto& title : a.buttons)
            message->addButtonWithTitle(title);
        bool answered = false;
        // The responder hands back -1 just in the row that expects no answer, because Escape
        // leaves that alert up and something must end it. In the other rows it returns nullopt, so
        // the code can come from Escape alone. The flag limits it to one answer per alert.
        Application::shared().setModalResponder([&](Window& w) -> std::optional<int64_t> {
            uitest::key(w, keycode::Escape, "\x1b");
            if (answered)
                return std::nullopt;
            answered = true;
            return a.code == -1 ? std::optional<int64_t>(-1) : std::nullopt;
        });
        EXPECT_EQ(message->runModal(), a.code);
    }
}

TEST_F(WindowTest, SaveAndOpenPanelsTakeScriptedPaths) {
    auto panel = std::make_shared<SavePanel>();
    SavePanel& save = *panel;
    // The allowed type also completes a name given without an extension: "/tmp/map" is set below
    // and "/tmp/map.zvd" is read back.
    save.setAllowedFileTypes({"zvd"});
    Application::shared().setModalResponder([](Window& w) -> std::optional<int64_t> {
        // The window handed to the responder is the panel being run, which is what makes the
        // static_cast valid. A responder left in place for another kind of window would cast
        // wrongly, so it is replaced before the open panel runs.
        static_cast<SavePanel&>(w).setURL("/tmp/map");
        return ModalResponseOK;
    });
    EXPECT_EQ(save.runModal(), ModalResponseOK);
    EXPECT_EQ(save.URL(), "/tmp/map.zvd");

    Application::shared().setModalResponder([](Window&) -> std::optional<int64_t> { return ModalResponseCancel; });
    EXPECT_EQ(save.runModal(), ModalResponseCancel);
    // The path chosen in the run before must not show through after a cancel, so the URL is empty
    // and not still "/tmp/map.zvd".
    EXPECT_EQ(save.URL(), "");

    auto open = std::make_shared<OpenPanel>();
    Application::shared().setModalResponder([](Window& w) -> std::optional<int64_t> {
        static_cast<OpenPanel&>(w).setURLs({"/a.zvd", "/b.zvd"});
        return ModalResponseOK;
    });
    EXPECT_EQ(open->runModal(), ModalResponseOK);
    // The responder sets two paths, but without multiple selection only the first is kept. The
    // same responder answers again after the setting is changed, and then both come through.
    EXPECT_EQ(open->URLs(), std::vector<std::string>{"/a.zvd"});
    open->setAllowsMultipleSelection(true);
    EXPECT_EQ(open->runModal(), ModalResponseOK);
    EXPECT_EQ(open->URLs().size(), 2u);

    // Headless with no responder: cancel at once.
    Application::shared().setModalResponder(nullptr);
    EXPECT_EQ(open->runModal(), ModalResponseCancel);
    EXPECT_TRUE(open->URLs().empty());
}

TEST_F(WindowTest, FrameAutosaveRestoresAndRejectsBadText) {
    const std::string name = "UITestFrame";
    auto& defaults = UserDefaults::standardUserDefaults();
    // The standard defaults are shared with other code and may outlast the test, so the key is
    // removed before the first window takes the name, and again at the end.
    defaults.removeObjectForKey("Window Frame " + name);
    auto first = std::make_shared<Window>(Rect{100, 200, 300, 250}, Window::Titled);
    // The name is set before the frame changes, so that the change is saved under it. The second
    // window starts at 50 by 50 and takes the saved 320 by 260 as soon as it is given the same
    // name.
    first->setFrameAutosaveName(name);
    first->setFrame({120, 220, 320, 260});
    auto second = std::make_shared<Window>(Rect{0, 0, 50, 50}, Window::Titled);
    second->setFrameAutosaveName(name);
    EXPECT_EQ(second->frame(), (Rect{120, 220, 320, 260}));

    // These are an empty text, one with no numbers, a negative width, a width that is not a
    // number, and a frame one number short. Each must be refused as a whole, leaving the window
    // where it was.
    for (const char* bad : {"", "garbage", "1 2 -3 4", "1 2 nan 4", "1 2 3"})
        EXPECT_FALSE(second->setFrameFromString(bad)) << bad;
    EXPECT_EQ(second->frame(), (Rect{120, 220, 320, 260}));
    // A frame from a screen that is gone comes back onto the screen.
    EXPECT_TRUE(second->setFrameFromString("5000 5000 200 100 0 0 6000 6000"));
    // The text is accepted and the frame moved; the check asks for some overlap with the visible
    // screen and not for an exact place, which would depend on the screen in use.
    EXPECT_TRUE(second->frame().intersects(Screen::mainScreen().visibleFrame()));
    defaults.removeObjectForKey("Window Frame " + name);
}

TEST_F(WindowTest, ChildWindowsMoveWithTheirParent) {
    auto parent = std::make_shared<Window>(Rect{100, 100, 300, 300}, Window::Titled);
    auto child = std::make_shared<Window>(Rect{150, 150, 50, 50}, Window::Borderless);
    parent->addChildWindow(child);
    // The parent moves by (10, -10), from (100, 100) to (110, 90), and the child by the same
    // amount, from (150, 150) to (160, 140). Once it is removed, the parent's next move leaves it
    // there.
    parent->setFrameOrigin({110, 90});
    EXPECT_EQ(child->frame().origin, (Point{160, 140}));
    EXPECT_EQ(child->parentWindow(), parent.get());
    parent->removeChildWindow(child.get());
    parent->setFrameOrigin({0, 0});
    EXPECT_EQ(child->frame().origin, (Point{160, 140}));
}

TEST_F(WindowTest, DragLoopsTakeTheNextMatchingEventFromTheQueue) {
    class Dragger : public View {
    public:
        using View::View;
        // Runs its own event loop inside the press, asking for drags and the release alone. The
        // release is stored before the loop ends, so the path includes its point.
        void mouseDown(const Event&) override {
            while (auto e = window()->nextEventMatchingMask(eventMaskFromType(EventType::LeftMouseDragged) |
                                                            eventMaskFromType(EventType::LeftMouseUp))) {
                path.push_back(e->locationInWindow());
                if (e->type() == EventType::LeftMouseUp)
                    break;
            }
        }
        std::vector<Point> path;
    };
    auto window = std::make_shared<Window>(Rect{0, 0, 100, 100}, Window::Titled);
    auto view = std::make_shared<Dragger>(Rect{0, 0, 100, 100});
    window->contentView()->addSubview(view);
    auto& app = Application::shared();
    // All of this is queued before the press is sent, since sendEvent returns only after the
    // view's loop has finished. The key stands in front on purpose: the loop must pass over it
    // without dropping it.
    app.postEvent(Event::keyEvent(EventType::KeyDown, {}, 0, 0, window.get(), "a", "a", false, keycode::A));
    app.postEvent(Event::mouseEvent(EventType::LeftMouseDragged, {10, 10}, 0, 0, window.get()));
    app.postEvent(Event::mouseEvent(EventType::LeftMouseDragged, {20, 20}, 0, 0, window.get()));
    app.postEvent(Event::mouseEvent(EventType::LeftMouseUp, {30, 30}, 0, 0, window.get()));
    app.sendEvent(Event::mouseEvent(EventType::LeftMouseDown, {5, 5}, 0, 0, window.get()));
    EXPECT_EQ(view->path, (std::vector<Point>{{10, 10}, {20, 20}, {30, 30}}));
    // The key event the loop did not ask for is still queued.
    auto left = app.nextEventMatchingMask(AnyEventMask, 0);
    ASSERT_TRUE(left);
    EXPECT_EQ(left->type(), EventType::KeyDown);
}

// A display that delivers its scripted input at the first wait for events.
class ScriptedInputBackend : public Backend {
public:
    bool waitForEvents(double) override {
        if (input.empty())
            return false;
        // The list is emptied before any event is handed on, because handling one may run a loop
        // that waits again; that wait then finds nothing and returns false instead of delivering
        // the same input twice.
        auto delivered = std::exchange(input, {});
        for (const Event& event : delivered)
            Application::shared().handleNativeEvent(event);
        return true;
    }
    std::vector<Event> input;
};

// Logs the input it gets; a press runs a loop that waits for the release only.
class InputLog : public View {
public:
    using View::View;
    bool acceptsFirstResponder() const override { return true; }
    void mouseDown(const Event&) override {
        log.push_back("down");
        // The last argument, false, leaves the event in the queue, so the wait below finds the
        // same release: the log reads "peek 3" and then "loop 3".
        if (peekFirst) {
            auto peeked =
                Application::shared().nextEventMatchingMask(eventMaskFromType(EventType::LeftMouseUp), 1, false);
            log.push_back(peeked ? "peek " + name(*peeked) : "no peek");
        }
        if (auto up = window()->nextEventMatchingMask(eventMaskFromType(EventType::LeftMouseUp)))
            log.push_back("loop " + name(*up));
    }
    void mouseUp(const Event& e) override { log.push_back("up " + name(e)); }
    void keyDown(const Event& e) override { log.push_back("key " + e.characters()); }
    // Names a mouse event by its x position cut to a whole number, which is how the tests tell one
    // release from another.
    static std::string name(const Event& e) { return std::to_string(int(e.locationInWindow().x)); }
    std::vector<std::string> log;
    bool peekFirst = false;
};

TEST_F(WindowTest, NativeInputThatNoLoopTakesIsRoutedInOrderOnceTheLoopEnds) {
    auto backend = std::make_unique<ScriptedInputBackend>();
    // The application takes ownership of the backend, so this plain pointer is good until the
    // backend is replaced on the last line of the test.
    ScriptedInputBackend* display = backend.get();
    auto& app = Application::shared();
    app.setBackend(std::move(backend));
    auto window = std::make_shared<Window>(Rect{0, 0, 100, 100}, Window::Titled);
    auto view = std::make_shared<InputLog>(Rect{0, 0, 100, 100});
    window->contentView()->addSubview(view);
    window->makeFirstResponder(view.get());
    // The key and the second click come while the first press waits for its release.
    display->input = {Event::keyEvent(EventType::KeyDown, {}, 0, 0, window.get(), "a", "a", false, keycode::A),
                      Event::mouseEvent(EventType::LeftMouseUp, {1, 1}, 0, 0, window.get()),
                      Event::mouseEvent(EventType::LeftMouseUp, {2, 2}, 0, 0, window.get())};
    app.handleNativeEvent(Event::mouseEvent(EventType::LeftMouseDown, {5, 5}, 0, 0, window.get()));
    // The loop took the first release, at x 1. The key and the release at x 2 came in during the
    // same wait, but nothing is routed to the view while its press is still being handled.
    EXPECT_EQ(view->log, (std::vector<std::string>{"down", "loop 1"}));
    // Newer input waits behind what the loop left; then the next pass has nothing more to route.
    app.handleNativeEvent(Event::keyEvent(EventType::KeyDown, {}, 0, 0, window.get(), "b", "b", false, keycode::B));
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(view->log, (std::vector<std::string>{"down", "loop 1", "key a", "up 2", "key b"}));
    EXPECT_FALSE(app.nextEventMatchingMask(AnyEventMask, 0));

    // A press that peeks at its release first still finds it; the key is routed on the next pass.
    view->log.clear();
    view->peekFirst = true;
    display->input = {Event::mouseEvent(EventType::LeftMouseUp, {3, 3}, 0, 0, window.get()),
                      Event::keyEvent(EventType::KeyDown, {}, 0, 0, window.get(), "c", "c", false, keycode::C)};
    app.handleNativeEvent(Event::mouseEvent(EventType::LeftMouseDown, {5, 5}, 0, 0, window.get()));
    EXPECT_EQ(view->log, (std::vector<std::string>{"down", "peek 3", "loop 3"}));
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(view->log, (std::vector<std::string>{"down", "peek 3", "loop 3", "key c"}));
    app.setBackend(nullptr);
}

TEST_F(WindowTest, KeysGivenToAWindowThatNeverTakesThemGoToTheKeyWindow) {
    auto& app = Application::shared();
    auto window = std::make_shared<Window>(Rect{0, 0, 100, 100}, Window::Titled);
    auto view = std::make_shared<InputLog>(Rect{0, 0, 100, 100});
    window->contentView()->addSubview(view);
    window->makeKeyAndOrderFront();
    window->makeFirstResponder(view.get());
    // A borderless window shown over it (a picker) that the window manager gave the keyboard on a click.
    auto picker = std::make_shared<Window>(Rect{0, 0, 50, 50}, Window::Borderless);
    auto pickerView = std::make_shared<InputLog>(Rect{0, 0, 50, 50});
    picker->contentView()->addSubview(pickerView);
    picker->makeFirstResponder(pickerView.get());
    picker->orderFront();
    // These two facts are what the test rests on: the picker can never be key, and the window
    // below it still is. If either failed, the logs would prove nothing, so the test stops here.
    ASSERT_FALSE(picker->canBecomeKeyWindow());
    ASSERT_EQ(app.keyWindow(), window.get());
    app.handleNativeEvent(Event::keyEvent(EventType::KeyDown, {}, 0, 0, picker.get(), "\r", "\r", false,
                                          keycode::Return));
    app.handleNativeEvent(Event::keyEvent(EventType::KeyDown, {}, 0, 0, picker.get(), "a", "a", false, keycode::A));
    EXPECT_EQ(view->log, (std::vector<std::string>{"key \r", "key a"}));
    EXPECT_TRUE(pickerView->log.empty());
    // A window that can be key keeps the keys given to it.
    auto other = std::make_shared<Window>(Rect{0, 0, 50, 50}, Window::Titled);
    auto otherView = std::make_shared<InputLog>(Rect{0, 0, 50, 50});
    other->contentView()->addSubview(otherView);
    other->makeFirstResponder(otherView.get());
    // Brought to the front without being made key, so it receives the "b" because the event names
    // it.
    other->orderFront();
    app.handleNativeEvent(Event::keyEvent(EventType::KeyDown, {}, 0, 0, other.get(), "b", "b", false, keycode::B));
    EXPECT_EQ(otherView->log, (std::vector<std::string>{"key b"}));
}

// A display whose input arrives just as a wait for it runs out: a wait with time left takes all of it and reads
// nothing; the input is read at the next look.
class InputAtTheDeadline : public Backend {
public:
    // A wait with time sleeps through all of it and returns true without delivering anything, so
    // true does not promise an event. The input comes with the next look that has no time left. A
    // caller that gave up straight after the timed wait would miss it.
    bool waitForEvents(double timeout) override {
        ++looks;
        if (timeout > 0) {
            std::this_thread::sleep_for(std::chrono::duration<double>(timeout));
            return true;
        }
        for (const Event& event : std::exchange(input, {}))
            Application::shared().handleNativeEvent(event);
        return true;
    }
    std::vector<Event> input;
    int looks = 0;
};

TEST_F(WindowTest, InputSentBeforeTheTimeIsUpIsNeverMissed) {
    auto& app = Application::shared();
    auto window = std::make_shared<Window>(Rect{0, 0, 100, 100}, Window::Titled);
    const EventMask up = eventMaskFromType(EventType::LeftMouseUp);
    struct Case {
        const char* what;
        double timeout;
        bool sent;
    };
    const Case cases[] = {
        {"asked with no time to wait", 0, true},
        {"the input arriving as the wait runs out", 0.01, true},
        {"nothing sent, no time to wait", 0, false},
        {"nothing sent in the time", 0.01, false},
    };
    for (const Case& c : cases) {
        // Each case gets a new backend, so its count of looks starts at 0 and no input is left
        // from the case before.
        auto backend = std::make_unique<InputAtTheDeadline>();
        InputAtTheDeadline* display = backend.get();
        app.setBackend(std::move(backend));
        if (c.sent)
            display->input = {Event::mouseEvent(EventType::LeftMouseUp, {7, 7}, 0, 0, window.get())};
        auto found = app.nextEventMatchingMask(up, c.timeout);
        EXPECT_EQ(found.has_value(), c.sent) << c.what;
        if (found) {
            EXPECT_EQ(found->locationInWindow(), (Point{7, 7})) << c.what;
        }
        // The display was looked at without waiting once the time was up, and not again after that look.
        EXPECT_EQ(display->looks, c.timeout > 0 ? 2 : 1) << c.what;
        // This call looks at the display too, so it has to come after the count is checked. It
        // shows that the event found was taken out of the queue.
        EXPECT_FALSE(app.nextEventMatchingMask(AnyEventMask, 0)) << c.what;
        app.setBackend(nullptr);
    }
}

} // namespace

namespace {

// Presses at `from`, drags along the path and lets go at its last point.
void dragFrom(Window& window, Point from, const std::vector<Point>& path) {
    // The whole path is queued before the press, because the drag runs inside the view's mouseDown
    // and sendEvent returns when it is over. Four points give three drags and a release; a single
    // point gives a release alone. An empty path would queue no release, so give at least one
    // point.
    auto& app = Application::shared();
    for (size_t i = 0; i < path.size(); ++i)
        app.postEvent(Event::mouseEvent(i + 1 == path.size() ? EventType::LeftMouseUp : EventType::LeftMouseDragged,
                                        path[i], 0, 0, &window));
    app.sendEvent(Event::mouseEvent(EventType::LeftMouseDown, from, 0, 0, &window));
}

class Source : public View {
public:
    using View::View;
    void mouseDown(const Event& event) override {
        auto& pasteboard = Pasteboard::pasteboardWithName(PasteboardNameDrag);
        pasteboard.declareTypes({"QXPictureNodePboardType", PasteboardTypeString}, nullptr);
        pasteboard.setStringForType("node-1", "QXPictureNodePboardType");
        pasteboard.setStringForType("Branch", PasteboardTypeString);
        // Returns once the drag is over, with the operation that was carried out. The types are
        // declared before their values are set, and the starting value of 99 would show that the
        // press never reached this view.
        result = dragPasteboard(pasteboard, event, mask);
    }
    uint64_t mask = DragOperationCopy | DragOperationMove;
    uint64_t result = 99;
};

// Gives the same answer on entering and on each update, and logs the calls in order. The perform
// entry includes the text read from the pasteboard, so the log also proves that the data arrived.
class Target : public View {
public:
    using View::View;
    uint64_t draggingEntered(DraggingInfo&) override {
        log.push_back("enter");
        return answer;
    }
    uint64_t draggingUpdated(DraggingInfo&) override {
        log.push_back("update");
        return answer;
    }
    void draggingExited(DraggingInfo*) override { log.push_back("exit"); }
    bool performDragOperation(DraggingInfo& info) override {
        log.push_back("perform " + info.draggingPasteboard().stringForType("QXPictureNodePboardType").value_or(""));
        return true;
    }
    void concludeDragOperation(DraggingInfo&) override { log.push_back("conclude"); }
    uint64_t answer = DragOperationMove;
    std::vector<std::string> log;
};

TEST_F(WindowTest, DragsFindRegisteredDestinationsAndHonourTheSourceMask) {
    auto window = std::make_shared<Window>(Rect{0, 0, 300, 100}, Window::Titled);
    auto source = std::make_shared<Source>(Rect{0, 0, 50, 50});
    auto target = std::make_shared<Target>(Rect{100, 0, 100, 100});
    auto inner = std::make_shared<View>(Rect{10, 10, 20, 20}); // drags over it reach its registered superview
    target->addSubview(inner);
    target->registerForDraggedTypes({"QXPictureNodePboardType"});
    window->contentView()->addSubview(source);
    window->contentView()->addSubview(target);
    auto drag = [&](const std::vector<Point>& path) { dragFrom(*window, {10, 10}, path); };

    // The first point lies over neither view. (115, 15) and (120, 20) are over the inner view,
    // which covers x 110 to 130 and y 10 to 30 in the window, and (150, 50) is over the target
    // itself. Passing from one to the other gives no exit, and the release counts as an update
    // before the drop.
    drag({{60, 10}, {115, 15}, {120, 20}, {150, 50}});
    EXPECT_EQ(source->result, DragOperationMove);
    EXPECT_EQ(target->log, (std::vector<std::string>{"enter", "update", "update", "perform node-1", "conclude"}));

    // Leaving the destination before the drop: nothing performed.
    target->log.clear();
    drag({{150, 50}, {250, 50}});
    EXPECT_EQ(source->result, DragOperationNone);
    EXPECT_EQ(target->log, (std::vector<std::string>{"enter", "exit"}));

    // The destination wants a move; a source that only copies gets nothing.
    target->log.clear();
    source->mask = DragOperationCopy;
    // One release over the target is enough for an enter. The move it asks for is not in the
    // source's mask, so the drag ends with an exit and neither perform nor conclude follows.
    drag({{150, 50}});
    EXPECT_EQ(source->result, DragOperationNone);
    EXPECT_EQ(target->log, (std::vector<std::string>{"enter", "exit"}));

    // A destination registered for other types is not asked.
    target->log.clear();
    // Registering again replaces the earlier types; had they been added to, the target would still
    // be asked. The mask is opened to every operation so that the types alone can be the reason
    // for the empty log.
    target->registerForDraggedTypes({PasteboardTypeTIFF});
    source->mask = DragOperationEvery;
    drag({{150, 50}});
    EXPECT_TRUE(target->log.empty());
}

// Drags a 20 x 10 image from a flipped view.
class ImageSource : public View {
public:
    using View::View;
    bool isFlipped() const override { return true; }
    void mouseDown(const Event& event) override {
        auto& pasteboard = Pasteboard::pasteboardWithName(PasteboardNameDrag);
        pasteboard.declareTypes({"QXPictureNodePboardType"}, nullptr);
        pasteboard.setStringForType("node-2", "QXPictureNodePboardType");
        // The drawing function is empty because the test looks at the image's size and place and
        // not at its pixels.
        Image image = Image::withSize({20, 10}, false, [](const Rect&) {});
        result = dragImage(image, {2, 30}, {3, 4}, event, pasteboard, DragOperationCopy);
    }
    uint64_t result = 99;
};

// Notes where the destination sees the image, and whether the window shows it there.
class ImageTarget : public View {
public:
    using View::View;
    uint64_t draggingEntered(DraggingInfo& info) override {
        note(info);
        return DragOperationCopy;
    }
    bool performDragOperation(DraggingInfo& info) override {
        note(info);
        return true;
    }
    // Compares two accounts of the drag: what the destination is told and what the window itself
    // is showing. "shown" is added only if the window has an image of 20 x 10 at the very same
    // place; with no image for the destination, the entry is "none".
    void note(DraggingInfo& info) {
        const Image* image = info.draggedImage();
        Point at = info.draggedImageLocation();
        Window* w = window();
        bool shown = w->draggedImage() && w->draggedImage()->size() == Size{20, 10} && w->draggedImageLocation() == at;
        seen.push_back(image ? std::to_string(int(at.x)) + "," + std::to_string(int(at.y)) + " " +
                                   std::to_string(int(image->size().width)) + "x" +
                                   std::to_string(int(image->size().height)) + (shown ? " shown" : "")
                             : "none");
    }
    std::vector<std::string> seen;
};

TEST_F(WindowTest, DragImagesFollowTheMouseAndGoWhenTheDragEnds) {
    auto window = std::make_shared<Window>(Rect{0, 0, 300, 100}, Window::Titled);
    auto source = std::make_shared<ImageSource>(Rect{0, 0, 50, 50});
    auto target = std::make_shared<ImageTarget>(Rect{100, 0, 100, 100});
    target->registerForDraggedTypes({"QXPictureNodePboardType"});
    window->contentView()->addSubview(source);
    window->contentView()->addSubview(target);
    auto drag = [&](const std::vector<Point>& path) { dragFrom(*window, {10, 10}, path); };
    // (2, 30) in the flipped source is (2, 20) in the window, moved by the offset to (5, 24); the image
    // then moves as the mouse does from (10, 10).
    drag({{60, 10}, {115, 15}, {120, 20}, {150, 50}});
    EXPECT_EQ(source->result, DragOperationCopy);
    // The image starts at (5, 24). At (115, 15) the mouse has moved by (105, 5), giving (110, 29);
    // at (150, 50) it has moved by (140, 40), giving (145, 64), seen once as an update and once at
    // the drop. The target overrides no draggingUpdated, so the two middle entries rely on updates
    // coming through draggingEntered.
    EXPECT_EQ(target->seen, (std::vector<std::string>{"110,29 20x10 shown", "115,34 20x10 shown", "145,64 20x10 shown",
                                                      "145,64 20x10 shown"}));
    EXPECT_FALSE(window->draggedImage());

    // A drag dropped where nothing takes it clears the image too.
    target->seen.clear();
    // The release at x 250 is past the target, which ends at 200, so the target notes nothing and
    // the window must still drop the image.
    drag({{250, 50}});
    EXPECT_EQ(source->result, DragOperationNone);
    EXPECT_TRUE(target->seen.empty());
    EXPECT_FALSE(window->draggedImage());
}

} // namespace
