// Repainting a window of 2,020 views nested three deep (20 groups of 10 rows of 9 cells): everything,
// against only what one changed cell dirties, and against a scroll step of a clip view showing the same views in a
// document twice their height (the moved pixels stay, only the strip that comes into view is painted).
#include "platform/graphics/BezierPath.h"
#include "platform/ui/ClipView.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

#include <benchmark/benchmark.h>

using namespace platform;

namespace {

// Set to zero at the start of each pass of a timed loop, so the value reported afterwards is the
// count of the last iteration, not a sum or a mean.
int s_drawn = 0;

class Box : public View {
public:
    Box(Rect frame, Color color) : View(frame), m_color(color) {}
    void drawRect(const Rect&) override {
        ++s_drawn;
        m_color.setFill();
        BezierPath::fillRect(bounds());
        Color::gray(0.3).setStroke();
        // The half-unit inset keeps a stroke one unit wide inside the bounds, since a stroke is
        // centred on its path.
        BezierPath::strokeRect(bounds().insetBy(0.5, 0.5));
    }
    // Only marks the view as dirty; the painting waits for the window's next display pass.
    void setColor(Color color) {
        m_color = color;
        setNeedsDisplay(true);
    }

private:
    Color m_color;
};

struct Scene {
    std::shared_ptr<Window> window = std::make_shared<Window>(Rect{0, 0, 1000, 800}, Window::Titled);
    std::shared_ptr<Box> changed;
    // Null unless the scene was built for scrolling.
    std::shared_ptr<ClipView> clip;
    // Counts groups, rows and cells: 20 * (1 + 10 * (1 + 9)) = 2,020, or 4,040 when scrolling. The
    // scrolled document is a Box too and adds to s_drawn when drawn, but is not counted here.
    size_t views = 0;

    // In a clip view: the groups in a flipped document of twice the window's height.
    explicit Scene(bool scrolling = false) {
        std::shared_ptr<View> holder = window->contentView();
        if (scrolling) {
            clip = std::make_shared<ClipView>(Rect{0, 0, 1000, 800});
            auto document = std::make_shared<Box>(Rect{0, 0, 1000, 1600}, Color::whiteColor());
            document->setFlipped(true);
            clip->setDocumentView(document);
            window->contentView()->addSubview(clip);
            holder = document;
        }
        for (int g = 0; g < (scrolling ? 40 : 20); ++g) {
            // Five groups to a line, and g / 5 is an integer division: group 7 lands at (400,
            // 200). Twenty groups fill 800 units of height, forty fill the document's 1,600.
            auto group = std::make_shared<Box>(Rect{(g % 5) * 200.0, (g / 5) * 200.0, 200, 200}, Color::gray(0.9));
            for (int r = 0; r < 10; ++r) {
                auto row = std::make_shared<Box>(Rect{5, 5 + r * 19.0, 190, 18}, Color::gray(0.8));
                for (int c = 0; c < 9; ++c) {
                    auto cell = std::make_shared<Box>(Rect{2 + c * 20.0, 2, 18, 14}, Color::rgb(0.2, 0.4, 0.8));
                    // True for a single cell, in both kinds of scene, as group 7 exists in each.
                    if (g == 7 && r == 4 && c == 4)
                        changed = cell;
                    row->addSubview(cell);
                    ++views;
                }
                group->addSubview(row);
                ++views;
            }
            holder->addSubview(group);
            ++views;
        }
        // Paints once before the timed loops, so that a later displayIfNeeded has only the new
        // change to handle.
        window->display();
    }
};

void BM_FullRepaint(benchmark::State& state) {
    Scene scene;
    for (auto _ : state) {
        s_drawn = 0;
        scene.window->display();
    }
    state.counters["views"] = double(scene.views);
    state.counters["views_drawn"] = s_drawn;
}
BENCHMARK(BM_FullRepaint)->Unit(benchmark::kMicrosecond);

void BM_RepaintAfterOneChange(benchmark::State& state) {
    Scene scene;
    bool flip = false;
    for (auto _ : state) {
        s_drawn = 0;
        // The cell starts blue and flip turns true first, so the colour differs from the previous
        // one in every iteration.
        scene.changed->setColor((flip = !flip) ? Color::rgb(0.9, 0.3, 0.1) : Color::rgb(0.2, 0.4, 0.8));
        scene.window->displayIfNeeded();
    }
    state.counters["views"] = double(scene.views);
    state.counters["views_drawn"] = s_drawn;
}
BENCHMARK(BM_RepaintAfterOneChange)->Unit(benchmark::kMicrosecond);

void BM_ScrollStep(benchmark::State& state) {
    Scene scene(true);
    double step = 10;
    for (auto _ : state) {
        s_drawn = 0;
        const Point origin = scene.clip->bounds().origin;
        // The origin runs from 0 to 800, the document's 1,600 less the clip's 800. At 800 a
        // further 10 would overshoot, so the step becomes -10 and the origin goes to 790; each
        // iteration thus moves by 10 units and none jumps back to the top.
        if (origin.y + step < 0 || origin.y + step > 800)
            step = -step;
        scene.clip->scrollToPoint({0, origin.y + step});
        scene.window->displayIfNeeded();
    }
    state.counters["views"] = double(scene.views);
    state.counters["views_drawn"] = s_drawn;
}
BENCHMARK(BM_ScrollStep)->Unit(benchmark::kMicrosecond);

} // namespace
