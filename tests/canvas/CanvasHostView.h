#pragma once

#include "CanvasTestSupport.h"

#include "canvas/QXLayoutContext.h"
#include "canvas/QXLayoutContextOwner.h"
#include "canvas/QXToolManager.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Application.h"
#include "platform/ui/Event.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/Window.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

// The view side of a layout context for mouse tests: canvas and view coordinates agree, the window's and the
// application's services are recorded, and a drag of the pasteboard runs a given function instead of a loop.
struct CanvasHostView : QXLayoutContextOwner {
    bool presenting = false;
    int subbranches = 0;
    int quickViews = 0;
    std::string quickViewPath;
    int drags = 0;
    int iconChoosers = 0;
    int displays = 0;
    std::function<void(platform::Pasteboard&)> onDrag;

    platform::Rect visibleRect() const override { return {0, 0, 4000, 4000}; }
    bool isPresentationMode() const override { return presenting; }
    void addSubbranch() override { ++subbranches; }
    void setNeedsDisplay() override { ++displays; }
    void showQuickViewWithPath(const std::string& path, const platform::Rect&) override {
        ++quickViews;
        quickViewPath = path;
    }
    void showQuickViewWithImage(const platform::Image&, const platform::Rect&) override { ++quickViews; }
    void showIcons(const platform::Rect&) override { ++iconChoosers; }
    uint64_t dragPasteboard(platform::Pasteboard& pasteboard, const platform::Image&, platform::Point,
                            const platform::Event&) override {
        ++drags;
        if (onDrag)
            onDrag(pasteboard);
        return 1;
    }
};

// A window for events, and helpers that queue what follows a press.
struct EventScript {
    std::shared_ptr<platform::Window> window =
        std::make_shared<platform::Window>(platform::Rect{0, 0, 400, 300}, platform::Window::Titled);

    EventScript() { clear(); }
    ~EventScript() {
        clear();
        QXToolManager::sharedManager().discardCurrentTool();
    }
    static void clear() { platform::Application::shared().discardEventsMatchingMask(platform::AnyEventMask); }
    platform::Event mouse(platform::EventType type, platform::Point at, uint64_t flags = 0, int64_t clicks = 1) const {
        return platform::Event::mouseEvent(type, at, flags, 0, window.get(), clicks);
    }
    void queue(platform::EventType type, platform::Point at, uint64_t flags = 0) const {
        platform::Application::shared().postEvent(mouse(type, at, flags));
    }
};

// A small PNG picture of one colour.
inline platform::Data pictureData(double width = 40, double height = 20) {
    platform::Image image = platform::Image::withSize({width, height}, false, [](const platform::Rect& r) {
        platform::Graphics::current()->setFillColor(platform::Color::rgb(0.9, 0.3, 0.1));
        platform::Graphics::current()->fillRect(r);
    });
    return image.pngRepresentation();
}

// A map of a root with two children in a context hosted by a recording view, with events and undo helpers.
struct HostedCanvasTest : ::testing::Test {
    CanvasFixture fixture;
    std::shared_ptr<QXBranchNode> root = fixture.root("Root");
    std::shared_ptr<QXBranchNode> alpha = CanvasFixture::child(root, "Alpha");
    std::shared_ptr<QXBranchNode> beta = CanvasFixture::child(root, "Beta");
    CanvasHostView host;
    EventScript script;
    std::shared_ptr<QXLayoutContext> context;

    void open(const std::string& layout) {
        context = fixture.context(layout, &host);
        settle();
    }
    // Runs the posted reloads and lays out.
    void settle() {
        for (int pass = 0; pass < 3; ++pass)
            CanvasFixture::runPass();
        context->performLayoutIfNeeded();
    }
    // One undo step takes back everything since the actions were last cleared.
    void undoOnce() {
        CanvasFixture::runPass();
        ASSERT_TRUE(fixture.undo->canUndo());
        fixture.undo->undo();
        EXPECT_FALSE(fixture.undo->canUndo());
        settle();
    }
};
