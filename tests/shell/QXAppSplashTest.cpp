#include "platform/foundation/ManualClock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/Application.h"
#include "platform/ui/Panel.h"
#include "platform/ui/TextField.h"
#include "shell/QXAboutController.h"
#include "shell/QXAppController.h"

#include <gtest/gtest.h>

#include <cmath>

using platform::RunLoop;

namespace {

const platform::TextField* labelOf(const platform::Window& window) {
    for (const auto& view : window.contentView()->subviews())
        if (auto* label = dynamic_cast<const platform::TextField*>(view.get()))
            return label;
    return nullptr;
}

// Notes whether the splash was still up when the window first drew: a window draws its first frame before the
// backend is asked to map it.
class SplashWatch : public platform::View {
public:
    using platform::View::View;
    void drawRect(const platform::Rect&) override {
        if (!drawn)
            splashAtFirstFrame = QXAppController::sharedController().splashWindow() != nullptr;
        drawn = true;
    }
    bool drawn = false;
    bool splashAtFirstFrame = false;
};

} // namespace

// The splash is the bundle's picture with the copyright on one line, a little above the screen's middle; the
// fade-out takes a second and then the window goes away for good.
TEST(QXAppSplashTest, TheSplashShowsThePictureAndFadesOutInASecond) {
    RunLoop::main().setClock(std::make_shared<platform::ManualClock>(100));
    auto& app = QXAppController::sharedController();
    app.showSplash();
    platform::Panel* splash = app.splashWindow();
    ASSERT_NE(splash, nullptr);
    EXPECT_TRUE(splash->isVisible());

    auto picture = platform::Image::named("qx_splash");
    ASSERT_TRUE(picture.has_value());
    const platform::Size size = picture->size();
    EXPECT_GT(size.width, 0);
    EXPECT_EQ(splash->frame().size.width, size.width);
    EXPECT_EQ(splash->frame().size.height, size.height);
    const platform::Rect screen = platform::Screen::mainScreen().visibleFrame();
    EXPECT_EQ(splash->frame().origin.x, std::ceil((screen.width() - size.width) * 0.5));
    EXPECT_EQ(splash->frame().origin.y, std::ceil((screen.height() - size.height) * 0.7));

    const auto* label = labelOf(*splash);
    ASSERT_NE(label, nullptr);
    const auto info = QXAboutController::infoDictionary();
    std::string copyright = info.at("NSHumanReadableCopyright").stringValue();
    ASSERT_NE(copyright.find('\n'), std::string::npos) << "the bundle's copyright has a line break to drop";
    std::erase(copyright, '\n');
    EXPECT_EQ(label->stringValue(), copyright);
    EXPECT_NE(label->stringValue().find("developers. Plexmora"), std::string::npos) << "words run together";
    EXPECT_EQ(label->frame(), (platform::Rect{0, 12, size.width, 14}));

    // A second showing keeps the one window.
    app.showSplash();
    EXPECT_EQ(app.splashWindow(), splash);

    app.hideSplash();
    RunLoop::main().runFor(0.5);
    ASSERT_EQ(app.splashWindow(), splash) << "gone before the fade ended";
    EXPECT_NEAR(app.splashAlpha(), 0.5, 0.05);
    RunLoop::main().runFor(0.55);
    EXPECT_EQ(app.splashWindow(), nullptr);
    EXPECT_EQ(app.splashAlpha(), 0);
    // Hiding once more does nothing.
    app.hideSplash();
    EXPECT_EQ(app.splashWindow(), nullptr);
}

// A window of the user's (the first map, the progress of a long opening) ends the splash as it shows, before its
// first frame: the splash never lies over it. A borderless window (another picture) leaves the splash be.
TEST(QXAppSplashTest, ATitledWindowEndsTheSplashWhenItShows) {
    RunLoop::main().setClock(std::make_shared<platform::ManualClock>(100));
    auto& app = QXAppController::sharedController();
    auto& application = platform::Application::shared();
    auto* delegate = application.delegate();
    application.setDelegate(&app);
    app.showSplash();
    ASSERT_NE(app.splashWindow(), nullptr);
    auto picture = std::make_shared<platform::Window>(platform::Rect{0, 0, 40, 40}, platform::Window::Borderless);
    picture->orderFront();
    EXPECT_NE(app.splashWindow(), nullptr);

    auto map = std::make_shared<platform::Window>(platform::Rect{0, 0, 400, 300}, platform::Window::Titled);
    auto watch = std::make_shared<SplashWatch>(platform::Rect{0, 0, 400, 300});
    map->setContentView(watch);
    map->orderFront();
    EXPECT_EQ(app.splashWindow(), nullptr);
    // Gone before the window is asked onto the screen, not once it has reached it: the two never show together.
    EXPECT_TRUE(watch->drawn);
    EXPECT_FALSE(watch->splashAtFirstFrame) << "the window drew its first frame with the splash still up";
    EXPECT_TRUE(map->isVisible());
    map->orderOut();
    picture->orderOut();
    application.setDelegate(delegate);
}
