#include "UITestSupport.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/BitmapImageRep.h"
#include "platform/ui/Application.h"
#include "platform/ui/Backend.h"
#include "platform/ui/WebView.h"
#include "platform/ui/Window.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

struct WebViewTest : ::testing::Test {
    void TearDown() override {
        uitest::closeAllWindows();
        Application::shared().setBackend(nullptr);
    }
};

// A web view of a backend that shows pages: it records where it is placed and what it is asked to load.
struct RecordingWebView : NativeWebView {
    struct Placement {
        Rect rect;
        bool shown = false;
    };
    void place(NativeWindow*, const Rect& rect, bool shown) override { placements.push_back({rect, shown}); }
    void loadURL(const std::string& url) override { loads.push_back(url); }
    void stopLoading() override { ++stops; }
    std::shared_ptr<BitmapImageRep> snapshot() override { return BitmapImageRep::make(40, 30); }
    void finishLoad(bool loaded, const std::string& text) { m_loadHandler(loaded, text); }
    std::vector<Placement> placements;
    std::vector<std::string> loads;
    int stops = 0;
};

struct PageBackend : Backend {
    std::unique_ptr<NativeWebView> createNativeWebView(std::string&) override {
        auto view = std::make_unique<RecordingWebView>();
        made = view.get();
        return view;
    }
    RecordingWebView* made = nullptr;
};

// Headless the view shows nothing and says why once, also for later views; what it was asked stays readable.
TEST_F(WebViewTest, HeadlessItShowsNothingAndLogsWhyOnce) {
    std::vector<std::string> lines;
    auto previous = setLogSink([&](const std::string& line) { lines.push_back(line); });
    auto first = std::make_shared<WebView>(Rect{0, 0, 100, 80});
    auto second = std::make_shared<WebView>(Rect{0, 0, 100, 80});
    first->loadURL("file:///tmp/one/index.htm");
    first->loadURL("file:///tmp/two/index.htm");
    second->loadURL("file:///tmp/three/index.htm");
    setLogSink(previous);

    EXPECT_LE(lines.size(), 1u) << "the reason was logged more than once";
    for (const auto& line : lines)
        EXPECT_NE(line.find(first->unavailableReason()), std::string::npos) << line;
    EXPECT_FALSE(first->showsPages());
    EXPECT_FALSE(first->unavailableReason().empty());
    EXPECT_EQ(first->URL(), "file:///tmp/two/index.htm");
    EXPECT_FALSE(first->isLoading());
    EXPECT_EQ(first->pageText(), "");
    EXPECT_FALSE(first->snapshot());
}

// The native view lies over the part of its view that the window shows (content coordinates, y down), follows
// the view's moves, and goes when the view or an ancestor is hidden or the view leaves the window.
TEST_F(WebViewTest, TheNativeViewFollowsItsViewsPlace) {
    auto backend = std::make_unique<PageBackend>();
    PageBackend* pages = backend.get();
    Application::shared().setBackend(std::move(backend));
    auto window = std::make_shared<Window>(Rect{0, 0, 300, 200}, Window::Titled);
    auto box = std::make_shared<View>(Rect{20, 30, 200, 100});
    auto web = std::make_shared<WebView>(Rect{10, 10, 100, 50});
    box->addSubview(web);
    window->contentView()->addSubview(box);
    ASSERT_TRUE(web->showsPages());
    RecordingWebView& native = *pages->made;
    window->orderFront();

    struct Step {
        const char* what;
        std::function<void()> change;
        Rect rect;
        bool shown;
    };
    const Step steps[] = {
        {"shown", [] {}, {30, 110, 100, 50}, true},
        {"the box hidden", [&] { box->setHidden(true); }, {}, false},
        {"the box shown again", [&] { box->setHidden(false); }, {30, 110, 100, 50}, true},
        {"the view moved",
         [&] {
             web->setFrame({0, 0, 100, 50});
         },
         {20, 120, 100, 50},
         true},
        {"the box partly out of the window",
         [&] {
             box->setFrameOrigin({250, 30});
         },
         {250, 120, 50, 50},
         true},
        {"the view hidden", [&] { web->setHidden(true); }, {}, false},
    };
    for (const auto& step : steps) {
        step.change();
        RunLoop::main().runUntilIdle();
        window->displayIfNeeded();
        ASSERT_FALSE(native.placements.empty()) << step.what;
        EXPECT_EQ(native.placements.back().shown, step.shown) << step.what;
        if (step.shown) {
            EXPECT_EQ(native.placements.back().rect, step.rect) << step.what;
        }
    }

    // Taken out of the window, the view is placed nowhere and later paints of the window leave it alone.
    web->setHidden(false);
    web->removeFromSuperview();
    ASSERT_FALSE(native.placements.empty());
    EXPECT_FALSE(native.placements.back().shown);
    const size_t placed = native.placements.size();
    window->display();
    EXPECT_EQ(native.placements.size(), placed);
}

// Loads go to the native view; its news of the end of a load becomes the page's text.
TEST_F(WebViewTest, ALoadEndsWithThePagesText) {
    auto backend = std::make_unique<PageBackend>();
    PageBackend* pages = backend.get();
    Application::shared().setBackend(std::move(backend));
    auto web = std::make_shared<WebView>(Rect{0, 0, 100, 50});
    std::vector<bool> ends;
    web->setLoadHandler([&](WebView&, bool loaded) { ends.push_back(loaded); });
    web->loadURL("file:///tmp/site/index.htm");
    ASSERT_TRUE(pages->made);
    EXPECT_EQ(pages->made->loads, (std::vector<std::string>{"file:///tmp/site/index.htm"}));
    EXPECT_TRUE(web->isLoading());
    pages->made->finishLoad(true, "Harbour Lights\nFirst");
    EXPECT_FALSE(web->isLoading());
    EXPECT_EQ(web->pageText(), "Harbour Lights\nFirst");

    // A failed load leaves no text of the page before.
    web->loadURL("file:///tmp/site/gone.htm");
    EXPECT_EQ(web->pageText(), "");
    pages->made->finishLoad(false, "");
    EXPECT_EQ(ends, (std::vector<bool>{true, false}));
    EXPECT_FALSE(web->isLoading());

    // Stopping a load ends it without news.
    web->loadURL("file:///tmp/site/index.htm");
    web->stopLoading();
    EXPECT_EQ(pages->made->stops, 1);
    EXPECT_FALSE(web->isLoading());
    auto picture = web->snapshot();
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->size(), (Size{40, 30}));
}

} // namespace
