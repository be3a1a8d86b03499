// Runs on a real X display (see run-under-xvfb.sh): a window of the ui layer shown through GTK takes a
// real click and real typing, and the screen shows the same pixels as the headless rendering.
#ifdef PLEXMORA_HAS_GTK

#include "ControlGallery.h"
#include "UITestSupport.h"
#include "support/TestSupport.h"

#include "platform/foundation/Timer.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Button.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/KeyCodes.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/NativeWindowEffects.h"
#include "platform/ui/OpenPanel.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/PrintOperation.h"
#include "platform/ui/SavePanel.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableColumn.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextView.h"
#include "platform/ui/gtk/GtkBackend.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <spawn.h>
#include <thread>
#include <sys/wait.h>

extern char** environ;

using namespace platform;

namespace {

class GtkBackendTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("PLEXMORA_UI_DISPLAY_TEST"))
            GTEST_SKIP() << "runs under run-under-xvfb.sh";
        auto backend = GtkBackend::make();
        if (!backend)
            GTEST_SKIP() << "no display";
        gtk = backend.get();
        Application::shared().setBackend(std::move(backend));
    }
    void TearDown() override {
        uitest::closeAllWindows();
        if (gtk)
            Application::shared().setBackend(nullptr);
    }
    // Shows the window and waits until the X server has it on screen.
    void show(Window& window) {
        window.makeKeyAndOrderFront();
        gtk->runUntil(
            [&] { return gtk->screenPointOfWindowPoint(window, {0, 0}).has_value() && gtk->paintedFrames(window) > 0; },
            5);
    }
    // The fraction of the window's pixels on screen that differ from `expected`. A loaded machine may take a
    // while to bring a frame to the screen, so the screen is looked at again, after each frame the window paints
    // (and at least every quarter second), until it matches or 10 s pass. Pictures taken without a pause between
    // them keep GTK from painting at all.
    double differingOnScreen(Window& window, const BitmapImageRep& expected, std::shared_ptr<BitmapImageRep>& shot) {
        double differing = 1;
        uint64_t seen = 0;
        auto taken = std::chrono::steady_clock::time_point();
        gtk->runUntil(
            [&] {
                const uint64_t painted = gtk->paintedFrames(window);
                if (painted == seen && std::chrono::steady_clock::now() - taken < std::chrono::milliseconds(250))
                    return false;
                seen = painted;
                taken = std::chrono::steady_clock::now();
                shot = gtk->captureContent(window);
                if (shot)
                    differing = uitest::differingFraction(*shot, expected);
                return shot && differing < 0.002;
            },
            10);
        return differing;
    }
    void clickAt(Window& window, Point point) {
        auto at = gtk->screenPointOfWindowPoint(window, point);
        ASSERT_TRUE(at);
        char arguments[96];
        std::snprintf(arguments, sizeof arguments, "mousemove --sync %d %d click 1", int(at->x), int(at->y));
        ASSERT_TRUE(testsupport::xdotool(arguments));
    }
    // Shows the window holding `view` alone and clicks the view, making it first responder.
    void showFocused(Window& window, const std::string& title, const std::shared_ptr<View>& view) {
        window.setTitle(title);
        window.contentView()->addSubview(view);
        show(window);
        clickAt(window, uitest::centerOf(*view));
        ASSERT_TRUE(gtk->runUntil([&] { return window.firstResponder() == view.get(); }, uitest::hangBound));
    }
    GtkBackend* gtk = nullptr;
};

TEST_F(GtkBackendTest, RealClickRunsTheActionAndTypedTextReachesTheField) {
    auto window = std::make_shared<Window>(Rect{0, 0, 300, 120}, Window::Titled);
    window->setTitle("Click test");
    auto button = Button::buttonWithTitle("Press me", "pressed:");
    button->setFrame({20, 70, 120, 28});
    auto field = TextField::textFieldWithString("");
    field->setFrame({20, 20, 200, 24});
    window->contentView()->addSubview(button);
    window->contentView()->addSubview(field);
    int presses = 0;
    window->setActionHandler("pressed:", [&](UserInterfaceItem* sender) {
        EXPECT_EQ(sender, button.get());
        ++presses;
    });
    show(*window);

    clickAt(*window, uitest::centerOf(*button));
    EXPECT_TRUE(gtk->runUntil([&] { return presses == 1; }, uitest::hangBound));

    clickAt(*window, uitest::centerOf(*field));
    EXPECT_TRUE(gtk->runUntil([&] { return window->firstResponder() == field.get(); }, uitest::hangBound));
    ASSERT_TRUE(testsupport::xdotool("type --delay 30 'Hello map'"));
    EXPECT_TRUE(gtk->runUntil([&] { return field->stringValue() == "Hello map"; }, uitest::hangBound)) << field->stringValue();
    ASSERT_TRUE(testsupport::xdotool("key Return"));
    gtk->runUntil([&] { return field->currentEditor() && field->currentEditor()->selectedRange().length == 9; }, 5);

    // What the screen shows is what the window painted.
    window->displayIfNeeded();
    std::shared_ptr<BitmapImageRep> shot;
    EXPECT_LT(differingOnScreen(*window, *window->backingBitmap(), shot), 0.002);
    ASSERT_TRUE(shot);
}

// Squares of colour on white, each repainted alone when its colour changes.
class SquaresView : public View {
public:
    using View::View;
    std::vector<std::pair<Rect, Color>> squares;
    void drawRect(const Rect&) override {
        Color::whiteColor().setFill();
        BezierPath::fillRect(bounds());
        for (const auto& [rect, colour] : squares) {
            colour.setFill();
            BezierPath::fillRect(rect);
        }
    }
    void paint(size_t square, const Color& colour) {
        squares[square].second = colour;
        setNeedsDisplayInRect(squares[square].first);
    }
};

// The screen follows small repaints, each of a part of the window, as it follows a whole one: the last of many
// small ones in a row, one inside an earlier one, one over several earlier ones and a whole repaint between them.
TEST_F(GtkBackendTest, TheScreenFollowsRepaintsOfPartsOfTheWindow) {
    auto window = std::make_shared<Window>(Rect{0, 0, 320, 200}, Window::Titled);
    window->setTitle("Repaints");
    auto view = std::make_shared<SquaresView>(Rect{0, 0, 320, 200});
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 6; ++column)
            view->squares.push_back({Rect{10.0 + column * 50, 10.0 + row * 60, 40, 40}, Color::gray(0.5)});
    // Inside the first square, and over the first two of the second row.
    view->squares.push_back({Rect{20, 20, 20, 20}, Color::gray(0.5)});
    view->squares.push_back({Rect{5, 65, 100, 50}, Color::whiteColor()});
    window->contentView()->addSubview(view);
    show(*window);
    struct Step {
        std::vector<size_t> squares;
        Color colour;
        bool whole;
    };
    const Step steps[] = {
        {{0}, Color::rgb(1, 0, 0), false},
        {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, Color::rgb(0, 0, 1), false},
        {{18}, Color::rgb(0, 1, 0), false},
        {{0}, Color::blackColor(), false},
        {{19}, Color::rgb(1, 1, 0), false},
        {{13, 14}, Color::rgb(1, 0, 0), true},
        {{15}, Color::rgb(0, 0, 1), false},
        {{16, 17, 19}, Color::blackColor(), false},
    };
    for (size_t i = 0; i < std::size(steps); ++i) {
        for (size_t square : steps[i].squares)
            view->paint(square, steps[i].colour);
        if (steps[i].whole)
            view->setNeedsDisplay(true);
        window->displayIfNeeded();
        std::shared_ptr<BitmapImageRep> shot;
        EXPECT_LT(differingOnScreen(*window, *window->backingBitmap(), shot), 0.002) << "step " << i;
    }
}

TEST_F(GtkBackendTest, TextOfAnyScriptReachesTheTextViewThroughTheInputMethod) {
    auto window = std::make_shared<Window>(Rect{0, 0, 320, 120}, Window::Titled);
    auto text = std::make_shared<TextView>(Rect{10, 10, 300, 100});
    ASSERT_NO_FATAL_FAILURE(showFocused(*window, "Typing test", text));

    // Real key presses of characters beyond ASCII. xdotool binds a missing character to a spare key only for
    // the moment of its press, before GTK reads the event, so the keys are bound beforehand.
    if (std::system("command -v xmodmap >/dev/null") != 0)
        GTEST_SKIP() << "xmodmap is not installed";
    ASSERT_TRUE(std::system("xmodmap -e 'keycode any = udiaeresis' -e 'keycode any = ssharp' "
                            "-e 'keycode any = U6771' -e 'keycode any = U4EAC'") == 0);
    auto mapped = [&] { return gtk->keyboardHasKeysyms({"udiaeresis", "ssharp", "U6771", "U4EAC"}); };
    ASSERT_TRUE(gtk->runUntil(mapped, uitest::hangBound)) << "GTK never read the new keyboard map";
    const std::string typed = "Gr\xC3\xBC\xC3\x9F"
                              "e \xE6\x9D\xB1\xE4\xBA\xAC"; // "Grüße 東京"
    ASSERT_TRUE(testsupport::xdotool("type --delay 60 '" + typed + "'"));
    EXPECT_TRUE(gtk->runUntil([&] { return text->string() == typed; }, uitest::hangBound)) << text->string();

    // Text an input method composes arrives whole, as one typing step after the keys.
    ASSERT_TRUE(gtk->commitInputMethodText(*window, "\xE3\x81\x8B\xE3\x81\xAA")); // "かな"
    EXPECT_EQ(text->string(), typed + "\xE3\x81\x8B\xE3\x81\xAA");
    testsupport::xdotool("key BackSpace");
    EXPECT_TRUE(gtk->runUntil([&] { return text->string() == typed + "\xE3\x81\x8B"; }, uitest::hangBound)) << text->string();
}

TEST_F(GtkBackendTest, TheInputMethodsPreeditShowsAsMarkedTextUntilCommitted) {
    // Not the typing test's size: xdotool's synchronous move waits long when the pointer is already there.
    auto window = std::make_shared<Window>(Rect{0, 0, 360, 140}, Window::Titled);
    auto text = std::make_shared<TextView>(Rect{10, 10, 340, 120});
    ASSERT_NO_FATAL_FAILURE(showFocused(*window, "Composing test", text));
    if (std::system("command -v xmodmap >/dev/null") != 0)
        GTEST_SKIP() << "xmodmap is not installed";
    // A dead key starts a composition that the input method shows as its pre-edit; the next letter commits.
    ASSERT_TRUE(std::system("xmodmap -e 'keycode any = dead_acute'") == 0);
    ASSERT_TRUE(gtk->runUntil([&] { return gtk->keyboardHasKeysyms({"dead_acute"}); }, uitest::hangBound))
        << "GTK never read the new keyboard map";
    text->insertText("caf");
    ASSERT_TRUE(testsupport::xdotool("key dead_acute"));
    ASSERT_TRUE(gtk->runUntil([&] { return text->hasMarkedText(); }, uitest::hangBound)) << text->string();
    EXPECT_EQ(text->markedRange(), (Range{3, 1}));
    EXPECT_EQ(text->selectedRange(), (Range{4, 0}));
    ASSERT_TRUE(testsupport::xdotool("key e"));
    EXPECT_TRUE(gtk->runUntil([&] { return text->string() == "caf\xC3\xA9" && !text->hasMarkedText(); }, uitest::hangBound))
        << text->string();
    // The composition undoes as one step, leaving the text before it.
    RunLoop::main().runUntilIdle();
    text->undoManager().undo();
    EXPECT_EQ(text->string(), "caf");

    // Escape cancels a composition: nothing is typed.
    ASSERT_TRUE(testsupport::xdotool("key dead_acute"));
    ASSERT_TRUE(gtk->runUntil([&] { return text->hasMarkedText(); }, uitest::hangBound));
    ASSERT_TRUE(testsupport::xdotool("key Escape"));
    EXPECT_TRUE(gtk->runUntil([&] { return !text->hasMarkedText(); }, uitest::hangBound));
    // Whatever the Escape would type arrives before the letter pressed after it.
    ASSERT_TRUE(testsupport::xdotool("key x"));
    EXPECT_TRUE(gtk->runUntil([&] { return text->string().size() > 3; }, uitest::hangBound)) << text->string();
    EXPECT_EQ(text->string(), "cafx");
}

// A key grabbed on the X root window fires whichever window has the focus (here none of ours), also with
// Num Lock on; other modifiers do not fire it, and once given up it fires no more.
TEST_F(GtkBackendTest, AGlobalHotKeyFiresOnlyForItsKeyAndModifiers) {
    std::vector<uint32_t> pressed;
    const uint64_t modifiers = CommandKeyMask | AlternateKeyMask | ShiftKeyMask;
    ASSERT_TRUE(gtk->registerGlobalHotKey(7, "test", keycode::Four, modifiers,
                                          [&](uint32_t identifier) { pressed.push_back(identifier); }));
    // A key the keyboard does not have cannot be grabbed.
    EXPECT_FALSE(gtk->registerGlobalHotKey(8, "test", keycode::F20, modifiers, [](uint32_t) {}));
    ASSERT_TRUE(testsupport::xdotool("key ctrl+alt+shift+4"));
    ASSERT_TRUE(gtk->runUntil([&] { return !pressed.empty(); }, uitest::hangBound));
    EXPECT_EQ(pressed, std::vector<uint32_t>{7});
    ASSERT_TRUE(testsupport::xdotool("key Num_Lock ctrl+alt+shift+4 Num_Lock"));
    ASSERT_TRUE(gtk->runUntil([&] { return pressed.size() == 2; }, uitest::hangBound));
    // Keys that must not fire are each followed by a key grabbed as well: the display sends the key events in
    // order, so once the later key has fired, the earlier one would have.
    ASSERT_TRUE(gtk->registerGlobalHotKey(9, "test", keycode::Five, modifiers,
                                          [&](uint32_t identifier) { pressed.push_back(identifier); }));
    testsupport::xdotool("key ctrl+alt+4 ctrl+alt+shift+5");
    ASSERT_TRUE(gtk->runUntil([&] { return pressed.size() >= 3; }, uitest::hangBound));
    EXPECT_EQ(pressed, (std::vector<uint32_t>{7, 7, 9}));
    gtk->unregisterGlobalHotKey(7);
    testsupport::xdotool("key ctrl+alt+shift+4 ctrl+alt+shift+5");
    ASSERT_TRUE(gtk->runUntil([&] { return pressed.size() >= 4; }, uitest::hangBound));
    EXPECT_EQ(pressed, (std::vector<uint32_t>{7, 7, 9, 9}));
    gtk->unregisterGlobalHotKey(9);
}

TEST_F(GtkBackendTest, ModalAlertWaitsForARealClick) {
    auto alert = std::make_shared<Alert>();
    alert->setMessageText("Save the changes?");
    alert->addButtonWithTitle("Save");
    auto dontSave = alert->addButtonWithTitle("Don't Save");
    // Once the alert is on screen, a timer of the main run loop (which the modal session keeps running)
    // clicks its second button. A click the display drops while it is still mapping the panel on a busy
    // machine is given again; the session is aborted rather than left waiting for ever.
    int clicks = 0;
    int ticks = 0;
    auto timer = Timer::scheduledTimer(0.2, true, [&](Timer& t) {
        if (++ticks > 150) {
            t.invalidate();
            Application::shared().abortModal();
            return;
        }
        Window* panel = dontSave->window();
        if (!panel || !gtk->screenPointOfWindowPoint(*panel, {0, 0}) || (clicks > 0 && ticks % 10 != 0))
            return;
        clickAt(*panel, uitest::centerOf(*dontSave));
        ++clicks;
    });
    EXPECT_EQ(alert->runModal(), AlertSecondButtonReturn);
    EXPECT_GE(clicks, 1);
    timer->invalidate();
}

TEST_F(GtkBackendTest, PopUpButtonChoosesFromARealMenu) {
    auto window = std::make_shared<Window>(Rect{0, 0, 240, 200}, Window::Titled);
    auto popup = std::make_shared<PopUpButton>(Rect{20, 150, 150, 24});
    popup->addItemsWithTitles({"Small", "Medium", "Large"});
    popup->setAction("sized:");
    window->contentView()->addSubview(popup);
    int sent = 0;
    window->setActionHandler("sized:", [&](UserInterfaceItem*) { ++sent; });
    show(*window);
    // While the menu is up (the backend runs the main context), the keyboard picks the third item.
    auto timer =
        Timer::scheduledTimer(0.5, false, [](Timer&) { testsupport::xdotool("key --delay 80 Down Down Down Return"); });
    clickAt(*window, uitest::centerOf(*popup));
    EXPECT_TRUE(gtk->runUntil([&] { return sent == 1; }, uitest::hangBound));
    EXPECT_EQ(popup->titleOfSelectedItem(), "Large");
    timer->invalidate();
}

TEST_F(GtkBackendTest, RealDragTracksASlider) {
    auto window = std::make_shared<Window>(Rect{0, 0, 300, 80}, Window::Titled);
    auto slider = std::make_shared<Slider>(Rect{20, 30, 216, 20});
    slider->setMaxValue(100);
    slider->setContinuous(true);
    slider->setAction("slid:");
    window->contentView()->addSubview(slider);
    std::vector<double> values;
    window->setActionHandler("slid:", [&](UserInterfaceItem*) { values.push_back(slider->doubleValue()); });
    show(*window);
    auto from = gtk->screenPointOfWindowPoint(*window, {28, 40}); // the track's start
    auto to = gtk->screenPointOfWindowPoint(*window, {128, 40});  // half way
    ASSERT_TRUE(from && to);
    // The slider tracks the drag inside its own loop: later steps come from a run-loop timer.
    auto command = [](Point p, const char* action) {
        char arguments[96];
        std::snprintf(arguments, sizeof arguments, "mousemove --sync %d %d %s", int(p.x), int(p.y), action);
        return std::string(arguments);
    };
    std::vector<std::string> steps = {command({(from->x + to->x) / 2, to->y}, ""), command(*to, "mouseup 1")};
    size_t next = 0;
    // Each step once the slider has taken the one before: motions that reach the window together are merged into
    // the last one, as on a loaded machine.
    auto timer = Timer::scheduledTimer(0.05, true, [&](Timer& t) {
        if (next >= steps.size())
            t.invalidate();
        else if (values.size() == next)
            testsupport::xdotool(steps[next++]);
    });
    ASSERT_TRUE(testsupport::xdotool(command(*from, "mousedown 1")));
    EXPECT_TRUE(gtk->runUntil([&] { return !values.empty() && values.back() == 50; }, uitest::hangBound));
    EXPECT_EQ(values.size(), 2u); // continuous: 25 on the way, then 50
    timer->invalidate();
}

// Notes the click count of each press and release. Its first press keeps the program busy for `busy`, as a loaded
// machine may between reading a click and the next.
class ClickCountLog : public View {
public:
    using View::View;
    void mouseDown(const Event& e) override {
        presses.push_back(e.clickCount());
        if (presses.size() == 1)
            std::this_thread::sleep_for(busy);
    }
    void mouseUp(const Event& e) override { releases.push_back(e.clickCount()); }
    std::vector<int64_t> presses, releases;
    std::chrono::milliseconds busy{0};
};

TEST_F(GtkBackendTest, ClicksCountByTheDisplaysTimesNotByWhenTheyAreRead) {
    auto window = std::make_shared<Window>(Rect{0, 0, 240, 120}, Window::Titled);
    window->setTitle("Click counts");
    auto view = std::make_shared<ClickCountLog>(Rect{0, 0, 240, 120});
    window->contentView()->addSubview(view);
    show(*window);
    const int interval = int(gtk->doubleClickInterval() * 1000);
    struct Case {
        const char* what;
        int busy;  // ms the program is busy after reading the first press
        int apart; // ms between the clicks, as the user makes them
        std::vector<int64_t> counts;
    };
    const Case cases[] = {
        {"a double click read at once", 0, 80, {1, 2}},
        {"a double click read after the interval", interval + 300, 80, {1, 2}},
        {"two clicks further apart than the interval", 0, interval + 200, {1, 1}},
    };
    double x = 40;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case clicks elsewhere, so that its first click does not continue the last case's.
        auto at = gtk->screenPointOfWindowPoint(*window, {x, 60});
        ASSERT_TRUE(at);
        x += 80;
        view->presses.clear();
        view->releases.clear();
        view->busy = std::chrono::milliseconds(c.busy);
        // Both clicks are in the display's queue before the program reads the first.
        char arguments[128];
        std::snprintf(arguments, sizeof arguments, "mousemove --sync %d %d click --repeat 2 --delay %d 1", int(at->x),
                      int(at->y), c.apart);
        ASSERT_TRUE(testsupport::xdotool(arguments));
        EXPECT_TRUE(gtk->runUntil([&] { return view->releases.size() == 2; }, uitest::hangBound));
        EXPECT_EQ(view->presses, c.counts);
        EXPECT_EQ(view->releases, c.counts);
    }
}

TEST_F(GtkBackendTest, SavePanelAnswersFromTheFileChooser) {
    testsupport::TemporaryFolder folder;
    auto panel = std::make_shared<SavePanel>();
    panel->setTitle("Save the map");
    panel->setDirectoryURL(folder.path().string());
    panel->setNameFieldStringValue("Untitled");
    panel->setAllowedFileTypes({"zvd"});
    // Once the chooser is up, a run-loop timer focuses it, types a name and accepts.
    int attempts = 0;
    auto timer = Timer::scheduledTimer(0.5, true, [&](Timer& t) {
        if (++attempts > 20 ||
            (testsupport::xdotool(
                 "search --sync --onlyvisible --name 'Save the map' windowfocus --sync key ctrl+a type 'Plan'") &&
             testsupport::xdotool("key Return")))
            t.invalidate();
    });
    EXPECT_EQ(panel->runModal(), ModalResponseOK);
    EXPECT_EQ(panel->URL(), (folder.path() / "Plan.zvd").string());
    timer->invalidate();
}

// The chooser's choices come up as set (not on their first option) and come back as shown on OK; an editable
// choice comes back as typed in its field.
TEST_F(GtkBackendTest, FileChooserChoicesComeUpAsSetAndBackAsChosen) {
    testsupport::TemporaryFolder folder;
    auto panel = std::make_shared<OpenPanel>();
    panel->setTitle("Pick a folder");
    panel->setCanChooseFiles(false);
    panel->setCanChooseDirectories(true);
    panel->setDirectoryURL(folder.path().string());
    panel->addChoice({"kind", "Kind:", {{"0", "Images"}, {"1", "Sounds"}, {"5", "Extensions"}}, "5"});
    panel->addChoice({"extensions", "Extensions:", {{"*.png", "*.png"}, {"*.gif", "*.gif"}}, "*.gif", true});
    panel->addChoice({"recursive", "Sub-folders", {}, "true"});
    // Once the chooser is up, a run-loop timer accepts it as it stands.
    int attempts = 0;
    auto timer = Timer::scheduledTimer(0.5, true, [&](Timer& t) {
        if (++attempts > 20 ||
            testsupport::xdotool("search --sync --onlyvisible --name 'Pick a folder' windowfocus --sync key Return"))
            t.invalidate();
    });
    EXPECT_EQ(panel->runModal(), ModalResponseOK);
    timer->invalidate();
    EXPECT_EQ(panel->selectedChoice("kind"), "5");
    EXPECT_EQ(panel->selectedChoice("extensions"), "*.gif");
    EXPECT_EQ(panel->selectedChoice("recursive"), "true");
}

TEST_F(GtkBackendTest, PrintDialogIsAnsweredOrCancelled) {
    testsupport::TemporaryFolder folder;
    PrintInfo info;
    ASSERT_TRUE(info.setPaperName("A4"));
    info.setJobDisposition(PrintInfo::JobDisposition::Save);
    info.setSavePath(folder.file("printed.pdf"));
    auto view = std::make_shared<View>(Rect{0, 0, 400, 1200}); // two pages of A4
    // Once the dialog is up, a run-loop timer focuses it and presses a key.
    auto answer = [&](const std::string& key) {
        auto attempts = std::make_shared<int>(0);
        return Timer::scheduledTimer(0.5, true, [attempts, key](Timer& t) {
            if (++*attempts > 20 ||
                (testsupport::xdotool("search --sync --onlyvisible --name 'Print' windowfocus --sync") &&
                 testsupport::xdotool("key --delay 200 " + key)))
                t.invalidate();
        });
    };

    auto operation = PrintOperation::printOperationWithView(view, info);
    operation->setJobTitle("Cancelled job");
    auto timer = answer("Escape");
    EXPECT_FALSE(operation->runOperation());
    timer->invalidate();
    EXPECT_FALSE(std::filesystem::exists(folder.file("printed.pdf")));

    // Accepted, the dialog prints through its file printer to the chosen PDF.
    operation = PrintOperation::printOperationWithView(view, info);
    operation->setJobTitle("Printed job");
    timer = answer("Return");
    EXPECT_TRUE(operation->runOperation());
    timer->invalidate();
    std::string pdfinfo = "pdfinfo '" + folder.file("printed.pdf") + "' | grep -q '^Pages: *2$'";
    EXPECT_TRUE(gtk->runUntil([&] { return std::system(pdfinfo.c_str()) == 0; }, uitest::hangBound));
}

TEST_F(GtkBackendTest, TerminateEndsTheMainLoop) {
    auto window = std::make_shared<Window>(Rect{0, 0, 100, 100}, Window::Titled);
    show(*window);
    auto timer = Timer::scheduledTimer(0.1, false, [](Timer&) { Application::shared().terminate(); });
    Application::shared().run(); // returns once terminated
    EXPECT_TRUE(Application::shared().isTerminated());
}

// A wait whose every look takes longer than the backend's own period (a look at the screen) still lets GTK paint
// between looks: the window's new drawing reaches the screen.
TEST_F(GtkBackendTest, AWindowIsPaintedWhileASlowConditionIsAwaited) {
    auto window = std::make_shared<Window>(Rect{100, 100, 300, 200}, Window::Titled);
    show(*window);
    const uint64_t before = gtk->paintedFrames(*window);
    window->contentView()->setNeedsDisplay(true);
    EXPECT_TRUE(gtk->runUntil(
        [&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            return gtk->paintedFrames(*window) > before;
        },
        5))
        << "the window was not painted while the condition was looked at";
}

// The loop run while a shown window's picture is awaited may close the window (a splash ended by the first map's
// window): the wait ends there, touching nothing of the gone window, and GTK has nothing to complain of.
TEST_F(GtkBackendTest, AWindowClosedWhileItsPictureIsAwaitedEndsTheWait) {
    int criticals = 0;
    struct Handler {
        guint id;
        ~Handler() { g_log_remove_handler("Gtk", id); }
    } handler{g_log_set_handler(
        "Gtk", G_LOG_LEVEL_CRITICAL,
        [](const gchar*, GLogLevelFlags, const gchar*, gpointer count) { ++*static_cast<int*>(count); }, &criticals)};
    for (int round = 0; round < 5; ++round) {
        auto window = std::make_shared<Window>(Rect{100, 100, 240, 160}, Window::Titled);
        show(*window);
        auto* effects = dynamic_cast<NativeWindowEffects*>(window->nativeWindow());
        ASSERT_TRUE(effects);
        RunLoop::main().performAfterDelay(window.get(), [&window] { window->close(); }, 0);
        effects->displayNow();
        EXPECT_FALSE(window->nativeWindow()) << "the window was not closed while its picture was awaited";
    }
    EXPECT_EQ(criticals, 0);
}

// What waits for a window's picture (the splash's seconds) runs once the first frame is painted, not when the window
// is asked to show; for a window painted already it runs at once.
TEST_F(GtkBackendTest, WhatWaitsForTheFirstPictureRunsOnceItIsPainted) {
    auto window = std::make_shared<Window>(Rect{100, 100, 240, 160}, Window::Borderless);
    window->makeKeyAndOrderFront();
    auto* effects = dynamic_cast<NativeWindowEffects*>(window->nativeWindow());
    ASSERT_TRUE(effects);
    ASSERT_EQ(gtk->paintedFrames(*window), 0u) << "painted before the loop ran";
    uint64_t paintedWhenCalled = 0;
    int calls = 0;
    effects->whenDrawn([&] {
        ++calls;
        paintedWhenCalled = gtk->paintedFrames(*window);
    });
    EXPECT_EQ(calls, 0);
    ASSERT_TRUE(gtk->runUntil([&] { return calls > 0; }, uitest::hangBound)) << "never called";
    EXPECT_GE(paintedWhenCalled, 1u);
    window->contentView()->setNeedsDisplay(true);
    const uint64_t before = gtk->paintedFrames(*window);
    ASSERT_TRUE(gtk->runUntil([&] { return gtk->paintedFrames(*window) > before; }, uitest::hangBound));
    EXPECT_EQ(calls, 1) << "called again for a later frame";
    bool atOnce = false;
    effects->whenDrawn([&] { atOnce = true; });
    EXPECT_TRUE(atOnce);
    window->orderOut();
}

// A main menu set once its window is on the screen brings the window its menu bar: the window grows by the bar and
// its content keeps its size, as when the menu came first.
TEST_F(GtkBackendTest, AMenuBarThatComesLateLeavesTheContentItsSize) {
    Application::shared().setMainMenu(nullptr);
    auto window = std::make_shared<Window>(Rect{100, 100, 420, 300}, Window::Titled | Window::Resizable);
    window->setShowsMainMenu(true);
    show(*window);
    ASSERT_EQ(window->frame().size, (Size{420, 300}));
    auto menu = std::make_shared<Menu>("Main Menu");
    menu->addItemWithTitle("Edit")->setSubmenu(std::make_shared<Menu>("Edit"));
    Application::shared().setMainMenu(menu);
    // Laid out together with the content, whose size the window knows once the bar has its place.
    ASSERT_TRUE(gtk->runUntil([&] { return gtk->screenPointOfMenuBarItem(*window, "Edit").has_value(); }, 5));
    EXPECT_TRUE(gtk->runUntil([&] { return window->frame().size == Size{420, 300}; }, 5))
        << "the content is " << window->frame().width() << " x " << window->frame().height();
    auto bar = gtk->screenPointOfMenuBarItem(*window, "Edit");
    auto top = gtk->screenPointOfWindowPoint(*window, {0, window->frame().height()});
    ASSERT_TRUE(bar && top);
    EXPECT_LT(bar->y, top->y) << "the menu bar lies over the content";
    Application::shared().setMainMenu(nullptr);
}

// A titled window moved on the screen (by the user, or a window manager placing it) takes its new place as its
// frame, and its child window moves with it.
TEST_F(GtkBackendTest, AMovedWindowTakesItsPlaceAndItsChildWindowFollows) {
    auto window = std::make_shared<Window>(Rect{100, 100, 320, 200}, Window::Titled);
    window->setTitle("Moved window");
    show(*window);
    auto child = std::make_shared<Window>(Rect{0, 0, 80, 40}, Window::Borderless);
    const double screenHeight = Screen::mainScreen().frame().height();
    // The top-left corner of a window's content on the screen (y down), as its frame says and as the X server has it.
    auto framed = [&](Window& shown) {
        return Point{shown.frame().minX(), screenHeight - shown.frame().maxY()};
    };
    auto onScreen = [&](Window& shown) { return gtk->screenPointOfWindowPoint(shown, {0, shown.frame().height()}); };
    auto placed = [&](Window& shown) {
        auto at = onScreen(shown);
        return at && std::abs(at->x - framed(shown).x) < 1 && std::abs(at->y - framed(shown).y) < 1;
    };
    ASSERT_TRUE(gtk->runUntil([&] { return placed(*window); }, 5));
    const Point start = framed(*window);
    child->setFrameOrigin({window->frame().minX() + 30, window->frame().maxY() - 20 - 40});
    window->addChildWindow(child);
    child->orderFront();
    ASSERT_TRUE(gtk->runUntil([&] { return placed(*child); }, 5));
    const Point offset{framed(*child).x - start.x, framed(*child).y - start.y};

    char arguments[96];
    std::snprintf(arguments, sizeof arguments, "search --name '^Moved window$' windowmove %d %d",
                  int(start.x) + 150, int(start.y) + 90);
    ASSERT_TRUE(testsupport::xdotool(arguments));
    ASSERT_TRUE(gtk->runUntil([&] { return onScreen(*window) && onScreen(*window)->x > start.x + 100; }, 5));
    EXPECT_TRUE(gtk->runUntil([&] { return placed(*window); }, 5))
        << "the frame stayed at " << framed(*window).x << ", " << framed(*window).y;
    const Point moved = framed(*window);
    EXPECT_NEAR(moved.x - start.x, 150, 1);
    EXPECT_NEAR(moved.y - start.y, 90, 1);
    EXPECT_TRUE(gtk->runUntil(
        [&] {
            auto at = onScreen(*child);
            return at && std::abs(at->x - (moved.x + offset.x)) < 1 && std::abs(at->y - (moved.y + offset.y)) < 1;
        },
        5))
        << "the child window stayed behind";
}

// Runs this test program again as another X client, running one helper test.
pid_t spawnHelper(const char* mode, const char* test = "ClipboardHelper",
                  const char* variableName = "PLEXMORA_CLIPBOARD_HELPER") {
    std::string filter = std::string("--gtest_filter=GtkBackendTest.") + test;
    std::string variable = std::string(variableName) + "=" + mode;
    std::vector<char*> environment;
    for (char** e = environ; *e; ++e)
        environment.push_back(*e);
    environment.push_back(variable.data());
    environment.push_back(nullptr);
    char exe[] = "/proc/self/exe";
    char* argv[] = {exe, filter.data(), nullptr};
    pid_t pid = -1;
    if (posix_spawn(&pid, exe, nullptr, nullptr, argv, environment.data()) != 0)
        return -1;
    return pid;
}

TEST_F(GtkBackendTest, ClipboardHelper) {
    const char* mode = std::getenv("PLEXMORA_CLIPBOARD_HELPER");
    if (!mode)
        GTEST_SKIP() << "run by ClipboardCrossesBetweenPrograms";
    auto& pasteboard = Pasteboard::generalPasteboard();
    if (std::string(mode) == "write") {
        pasteboard.declareTypes({PasteboardTypeString, "QXSelectionPboardType"}, nullptr);
        pasteboard.setStringForType("from the helper", PasteboardTypeString);
        pasteboard.setStringForType("Local pasteboard", "QXSelectionPboardType");
        ASSERT_TRUE(gtk->runUntil([&] { return gtk->ownsSystemPasteboard(pasteboard); }, uitest::hangBound));
        // Serve until the other program copies something of its own.
        EXPECT_TRUE(gtk->runUntil([&] { return !gtk->ownsSystemPasteboard(pasteboard); }, uitest::hangBound));
        return;
    }
    EXPECT_TRUE(gtk->runUntil(
        [&] {
            auto text = pasteboard.stringForType(PasteboardTypeString);
            return text && *text == "from the parent";
        },
        10));
    EXPECT_EQ(pasteboard.fileNames(), (std::vector<std::string>{"/tmp/a b.zvd", "/tmp/\xC3\xA9t\xC3\xA9.png"}));
}

TEST_F(GtkBackendTest, ClipboardCrossesBetweenPrograms) {
    if (std::getenv("PLEXMORA_CLIPBOARD_HELPER"))
        GTEST_SKIP();
    auto waitServing = [&](pid_t pid) {
        int status = -1;
        gtk->runUntil([&] { return waitpid(pid, &status, WNOHANG) == pid; }, 30);
        return status;
    };
    // Another program copies; this one pastes, private types included.
    pid_t writer = spawnHelper("write");
    ASSERT_GT(writer, 0);
    auto& pasteboard = Pasteboard::generalPasteboard();
    EXPECT_TRUE(gtk->runUntil(
        [&] {
            auto text = pasteboard.stringForType(PasteboardTypeString);
            return text && *text == "from the helper";
        },
        10));
    EXPECT_EQ(pasteboard.stringForType("QXSelectionPboardType"), "Local pasteboard");
    EXPECT_FALSE(pasteboard.stringForType(PasteboardTypeRTF));

    // This program copies; the other pastes text and file names.
    pasteboard.declareTypes({PasteboardTypeString, PasteboardTypeFileNames}, nullptr);
    pasteboard.setStringForType("from the parent", PasteboardTypeString);
    pasteboard.writeFileNames({"/tmp/a b.zvd", "/tmp/\xC3\xA9t\xC3\xA9.png"});
    ASSERT_TRUE(gtk->runUntil([&] { return gtk->ownsSystemPasteboard(pasteboard); }, uitest::hangBound));
    pid_t reader = spawnHelper("read");
    ASSERT_GT(reader, 0);
    int readerStatus = waitServing(reader);
    EXPECT_TRUE(WIFEXITED(readerStatus) && WEXITSTATUS(readerStatus) == 0);
    int writerStatus = waitServing(writer);
    EXPECT_TRUE(WIFEXITED(writerStatus) && WEXITSTATUS(writerStatus) == 0);
}

// Drags its pasteboard (text, or file names) when the mouse goes down in it.
class DragSourceView : public View {
public:
    using View::View;
    std::vector<std::string> files;
    std::optional<uint64_t> operation;
    void mouseDown(const Event& event) override {
        auto& pasteboard = Pasteboard::pasteboardWithName(PasteboardNameDrag);
        if (files.empty()) {
            pasteboard.declareTypes({PasteboardTypeString}, nullptr);
            pasteboard.setStringForType("dragged from another program", PasteboardTypeString);
        } else {
            pasteboard.declareTypes({PasteboardTypeFileNames}, nullptr);
            pasteboard.writeFileNames(files);
        }
        if (!withImage) {
            operation = dragPasteboard(pasteboard, event, DragOperationCopy);
            return;
        }
        Image square = Image::withSize({40, 40}, false, [](const Rect& r) {
            Color::rgb(0, 0, 1).setFill();
            BezierPath::fillRect(r);
        });
        operation = dragImage(square, convertPointFromView(event.locationInWindow(), nullptr), {}, event, pasteboard,
                              DragOperationCopy);
    }
    bool withImage = false;
};

// Takes dropped text and file names.
class DropTargetView : public View {
public:
    explicit DropTargetView(Rect frame) : View(frame) {
        registerForDraggedTypes({PasteboardTypeString, PasteboardTypeFileNames});
    }
    std::optional<std::string> text;
    std::vector<std::string> files;
    bool dropped = false;
    std::function<void()> onMotion;
    uint64_t draggingEntered(DraggingInfo&) override {
        if (onMotion)
            onMotion();
        return DragOperationCopy;
    }
    bool performDragOperation(DraggingInfo& info) override {
        text = info.draggingPasteboard().stringForType(PasteboardTypeString);
        files = info.draggingPasteboard().fileNames();
        dropped = true;
        return true;
    }
};

// How many pixels of a shot have about the colour 0xRRGGBB.
int countPixels(const BitmapImageRep& shot, uint32_t rgb) {
    int count = 0;
    for (int y = 0; y < shot.pixelsHigh(); ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(shot.bitmapData() + y * shot.bytesPerRow());
        for (int x = 0; x < shot.pixelsWide(); ++x) {
            bool near = true;
            for (int shift : {0, 8, 16})
                near = near && std::abs(int((row[x] >> shift) & 0xFF) - int((rgb >> shift) & 0xFF)) < 60;
            count += near;
        }
    }
    return count;
}

// Presses at one screen point, moves in steps to another and lets go, in the background.
void dragOnScreen(Point from, Point to) {
    std::string script = "(xdotool mousemove --sync " + std::to_string(int(from.x)) + " " +
                         std::to_string(int(from.y)) + "; sleep 0.3; xdotool mousedown 1; sleep 0.3";
    for (int i = 1; i <= 8; ++i) {
        double t = i / 8.0;
        script += "; xdotool mousemove " + std::to_string(int(from.x + (to.x - from.x) * t)) + " " +
                  std::to_string(int(from.y + (to.y - from.y) * t)) + "; sleep 0.15";
    }
    script += "; xdotool mousemove " + std::to_string(int(to.x) + 2) + " " + std::to_string(int(to.y)) +
              "; sleep 0.4; xdotool mouseup 1) >/dev/null 2>&1 &";
    std::system(script.c_str());
}

const std::vector<std::string> draggedFiles{"/tmp/a b.zvd", "/tmp/\xC3\xA9t\xC3\xA9.png"};

// The other program of DragsCrossBetweenPrograms: a small window (over the top-left of the test's one)
// that is a drag source or a drop target, its centre on screen written to a file.
TEST_F(GtkBackendTest, DragHelper) {
    const char* mode = std::getenv("PLEXMORA_DND_HELPER");
    if (!mode)
        GTEST_SKIP() << "run by DragsCrossBetweenPrograms";
    auto window = std::make_shared<Window>(Rect{0, 0, 220, 140}, Window::Titled);
    window->setTitle("Drag helper");
    auto source = std::make_shared<DragSourceView>(Rect{0, 0, 220, 140});
    auto target = std::make_shared<DropTargetView>(Rect{0, 0, 220, 140});
    bool sourcing = std::string(mode) == "source";
    window->contentView()->addSubview(sourcing ? std::shared_ptr<View>(source) : target);
    show(*window);
    auto centre = gtk->screenPointOfWindowPoint(*window, {110, 70});
    ASSERT_TRUE(centre);
    std::string written = std::getenv("PLEXMORA_DND_POINT");
    std::FILE* file = std::fopen((written + ".part").c_str(), "w");
    ASSERT_TRUE(file);
    std::fprintf(file, "%d %d\n", int(centre->x), int(centre->y));
    std::fclose(file);
    std::rename((written + ".part").c_str(), written.c_str());
    if (sourcing) {
        ASSERT_TRUE(gtk->runUntil([&] { return source->operation.has_value(); }, uitest::hangBound));
        EXPECT_EQ(*source->operation, DragOperationCopy);
    } else {
        // The parent's drag shows its blue image under the mouse over this window too.
        bool sawImage = false;
        target->onMotion = [&] {
            auto shot = gtk->captureContent(*window);
            sawImage = sawImage || (shot && countPixels(*shot, 0x0000FF) > 100);
        };
        ASSERT_TRUE(gtk->runUntil([&] { return target->dropped; }, uitest::hangBound));
        EXPECT_EQ(target->files, draggedFiles);
        EXPECT_TRUE(sawImage);
    }
}

TEST_F(GtkBackendTest, DragsCrossBetweenPrograms) {
    if (std::getenv("PLEXMORA_DND_HELPER"))
        GTEST_SKIP();
    testsupport::TemporaryFolder folder;
    auto window = std::make_shared<Window>(Rect{0, 0, 640, 420}, Window::Titled);
    window->setTitle("Drag test");
    // Both views clear of the helper's window over the top-left corner.
    auto target = std::make_shared<DropTargetView>(Rect{380, 20, 240, 160});
    auto source = std::make_shared<DragSourceView>(Rect{380, 220, 240, 120});
    source->files = draggedFiles;
    source->withImage = true; // the image goes with the drag out of the window
    window->contentView()->addSubview(target);
    window->contentView()->addSubview(source);
    show(*window);
    auto runHelper = [&](const char* mode, const std::function<void(Point)>& drag, const std::function<bool()>& done) {
        std::string pointFile = folder.file(std::string(mode) + ".point");
        setenv("PLEXMORA_DND_POINT", pointFile.c_str(), 1);
        pid_t helper = spawnHelper(mode, "DragHelper", "PLEXMORA_DND_HELPER");
        ASSERT_GT(helper, 0);
        ASSERT_TRUE(gtk->runUntil([&] { return std::filesystem::exists(pointFile); }, uitest::hangBound));
        int x = 0, y = 0;
        std::FILE* file = std::fopen(pointFile.c_str(), "r");
        ASSERT_TRUE(file && std::fscanf(file, "%d %d", &x, &y) == 2);
        std::fclose(file);
        // The helper writes the point once its window is on the screen and painted.
        drag({double(x), double(y)});
        EXPECT_TRUE(gtk->runUntil(done, uitest::hangBound));
        int status = -1;
        gtk->runUntil([&] { return waitpid(helper, &status, WNOHANG) == helper; }, 30);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << mode;
    };

    // Another program drags text into this window.
    runHelper(
        "source",
        [&](Point helper) {
            dragOnScreen(helper, *gtk->screenPointOfWindowPoint(*window, {500, 100}));
        },
        [&] { return target->dropped; });
    EXPECT_EQ(target->text, "dragged from another program");

    // File names dragged out of this window reach the other program.
    runHelper(
        "target",
        [&](Point helper) {
            dragOnScreen(*gtk->screenPointOfWindowPoint(*window, {500, 280}), helper);
        },
        [&] { return source->operation.has_value(); });
    EXPECT_EQ(source->operation, DragOperationCopy);
}

// Drags a red square centred on the mouse.
class ImageDragSource : public View {
public:
    using View::View;
    std::optional<uint64_t> operation;
    void mouseDown(const Event& event) override {
        auto& pasteboard = Pasteboard::pasteboardWithName(PasteboardNameDrag);
        pasteboard.declareTypes({PasteboardTypeString}, nullptr);
        pasteboard.setStringForType("square", PasteboardTypeString);
        Image square = Image::withSize({60, 60}, false, [](const Rect& r) {
            Color::rgb(1, 0, 0).setFill();
            BezierPath::fillRect(r);
        });
        Point mouse = convertPointFromView(event.locationInWindow(), nullptr);
        operation = dragImage(square, {mouse.x - 30, mouse.y - 30}, {}, event, pasteboard, DragOperationCopy);
    }
};

bool isRed(const BitmapImageRep& shot, Point windowPoint) {
    int x = int(windowPoint.x), y = shot.pixelsHigh() - 1 - int(windowPoint.y);
    if (x < 0 || y < 0 || x >= shot.pixelsWide() || y >= shot.pixelsHigh())
        return false;
    uint32_t pixel = reinterpret_cast<const uint32_t*>(shot.bitmapData() + y * shot.bytesPerRow())[x];
    return ((pixel >> 16) & 0xFF) > 200 && ((pixel >> 8) & 0xFF) < 60 && (pixel & 0xFF) < 60;
}

TEST_F(GtkBackendTest, TheDragImageFollowsTheMouseOverTheWindow) {
    auto window = std::make_shared<Window>(Rect{0, 0, 420, 200}, Window::Titled);
    window->setTitle("Drag image test");
    auto source = std::make_shared<ImageDragSource>(Rect{20, 60, 80, 80});
    auto target = std::make_shared<DropTargetView>(Rect{240, 40, 160, 120});
    window->contentView()->addSubview(source);
    window->contentView()->addSubview(target);
    show(*window);
    // The drag goes a step at a time, from a timer (the drag runs its own loop): at each step over the watcher,
    // once the window has had the step's update, the screen is looked at after each frame painted (and at least
    // every quarter second) until it shows the image where the update placed it, for 5 s at the most.
    int steps = 0, redSteps = 0;
    std::optional<Point> updatedAt;
    struct Watcher : DropTargetView {
        using DropTargetView::DropTargetView;
        std::function<void(DraggingInfo&)> onUpdate;
        uint64_t draggingUpdated(DraggingInfo& info) override {
            onUpdate(info);
            return DragOperationCopy;
        }
    };
    auto watcher = std::make_shared<Watcher>(Rect{120, 40, 100, 120});
    watcher->onUpdate = [&](DraggingInfo& info) {
        ASSERT_TRUE(info.draggedImage());
        ++steps;
        updatedAt = info.draggedImageLocation();
    };
    window->contentView()->addSubview(watcher);
    window->displayIfNeeded();
    const Point fromInWindow = uitest::centerOf(*source), toInWindow = uitest::centerOf(*target);
    auto screenPoint = [&](Point inWindow) {
        auto at = gtk->screenPointOfWindowPoint(*window, inWindow);
        return at ? std::to_string(int(at->x)) + " " + std::to_string(int(at->y)) : std::string();
    };
    ASSERT_FALSE(screenPoint(fromInWindow).empty());
    int step = 0, stepsBefore = 0, looks = 0;
    bool looking = false;
    uint64_t seen = 0;
    auto taken = std::chrono::steady_clock::time_point();
    auto driving = Timer::scheduledTimer(0.05, true, [&](Timer& timer) {
        if (looking) {
            const uint64_t painted = gtk->paintedFrames(*window);
            bool shown = false;
            if (steps != stepsBefore &&
                (painted != seen || std::chrono::steady_clock::now() - taken >= std::chrono::milliseconds(250))) {
                seen = painted;
                taken = std::chrono::steady_clock::now();
                auto shot = gtk->captureContent(*window);
                shown = shot && updatedAt && isRed(*shot, {updatedAt->x + 30, updatedAt->y + 30});
                redSteps += shown;
            }
            if (!shown && ++looks < 100)
                return;
            looking = false;
        }
        if (step == 0) {
            testsupport::xdotool("mousemove --sync " + screenPoint(fromInWindow) + " mousedown 1");
        } else if (step <= 8) {
            const double t = step / 8.0;
            const Point inWindow{fromInWindow.x + (toInWindow.x - fromInWindow.x) * t,
                                 fromInWindow.y + (toInWindow.y - fromInWindow.y) * t};
            stepsBefore = steps;
            testsupport::xdotool("mousemove --sync " + screenPoint(inWindow));
            looking = watcher->frame().contains(inWindow);
            looks = 0;
        } else {
            testsupport::xdotool("mousemove --sync " + screenPoint({toInWindow.x + 2, toInWindow.y}) + " mouseup 1");
            timer.invalidate();
        }
        ++step;
    });
    const bool dropped = gtk->runUntil([&] { return source->operation.has_value(); }, uitest::hangBound);
    driving->invalidate();
    ASSERT_TRUE(dropped);
    EXPECT_EQ(*source->operation, DragOperationCopy);
    EXPECT_EQ(target->text, "square");
    EXPECT_GT(steps, 0);
    EXPECT_GT(redSteps, 0) << redSteps << " of " << steps;
    // Once dropped, the window shows no image.
    EXPECT_FALSE(window->draggedImage());
    std::shared_ptr<BitmapImageRep> shot;
    EXPECT_LT(differingOnScreen(*window, *window->backingBitmap(), shot), 0.002);
}

// The accessible tree of a real window holds the rows its clip view shows; rows scrolled below it stay out though
// they lie inside the window.
TEST_F(GtkBackendTest, TheAccessibleTreeHoldsTheRowsInTheClipView) {
    struct Names : TableViewDataSource {
        int64_t numberOfRowsInTableView(TableView&) override { return 40; }
        PropertyValue objectValueForTableColumn(TableView&, TableColumn&, int64_t row) override {
            return "row " + std::to_string(row);
        }
    } names;
    auto window = std::make_shared<Window>(Rect{0, 0, 300, 600}, Window::Titled);
    window->setTitle("Rows test");
    auto scroll = std::make_shared<ScrollView>(Rect{0, 500, 300, 100});
    auto table = std::make_shared<TableView>();
    table->addTableColumn(std::make_shared<TableColumn>("name", 200));
    scroll->setDocumentView(table);
    window->contentView()->addSubview(scroll);
    table->setDataSource(&names);
    table->scrollRowToVisible(20);
    show(*window);
    const auto [first, count] = table->rowsInRect(table->visibleRect());
    ASSERT_GT(first, 0);
    std::vector<std::string> rows, expected;
    for (const auto& [role, label] : gtk->accessibleElements(*window))
        if (role == AccessibilityRowRole)
            rows.push_back(label);
    for (int64_t row = first; row < first + count; ++row)
        expected.push_back("row " + std::to_string(row));
    EXPECT_EQ(rows, expected);
}

// A changing label (a running time) keeps the accessible objects an assistive technology holds: the widgets are
// updated in place; a new element in the tree rebuilds them.
TEST_F(GtkBackendTest, TheAccessibleTreeKeepsItsObjectsWhileALabelChanges) {
    auto window = std::make_shared<Window>(Rect{0, 0, 300, 200}, Window::Titled);
    window->setTitle("Label test");
    auto time = std::make_shared<Button>(Rect{20, 20, 120, 30}, "0:00");
    window->contentView()->addSubview(time);
    show(*window);
    auto labels = [&] {
        std::vector<std::string> found;
        for (const auto& [role, label] : gtk->accessibleElements(*window))
            found.push_back(label);
        return found;
    };
    ASSERT_EQ(labels(), std::vector<std::string>{"0:00"});
    const std::vector<uintptr_t> objects = gtk->accessibleObjects(*window);
    ASSERT_EQ(objects.size(), 1u);
    // A new title and a disabled button are the same element in the same place.
    for (const auto& [text, enabled] : {std::pair{"0:01", true}, {"0:02", true}, {"0:02", false}}) {
        time->setTitle(text);
        time->setEnabled(enabled);
        EXPECT_EQ(labels(), std::vector<std::string>{text});
        EXPECT_EQ(gtk->accessibleObjects(*window), objects) << text << " " << enabled;
    }
    window->contentView()->addSubview(std::make_shared<Button>(Rect{20, 80, 120, 30}, "Stop"));
    EXPECT_EQ(labels(), (std::vector<std::string>{"0:02", "Stop"}));
    EXPECT_EQ(gtk->accessibleObjects(*window).size(), 2u);
}

TEST_F(GtkBackendTest, ScreenshotOfTheGalleryEqualsTheHeadlessReference) {
    auto window = uitest::makeControlGallery();
    show(*window);
    auto reference = Image::withContentsOfFile(testsupport::fixturePath("ui/controls.png"));
    ASSERT_TRUE(reference);
    // A loaded machine may take a while to bring the first frame to the screen: look again until it shows.
    std::shared_ptr<BitmapImageRep> shot;
    double differing = differingOnScreen(*window, *reference->bestRepresentationForScale(1), shot);
    ASSERT_TRUE(shot);
    EXPECT_LT(differing, 0.002);
    if (differing >= 0.002)
        Image::encode(*shot, Image::FileType::PNG).writeToFile("/tmp/plexmora-gallery-screenshot.png");
}

} // namespace

#endif
