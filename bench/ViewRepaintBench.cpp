// Repainting a window of 2,020 views nested three deep (20 groups of 10 rows of 9 cells): everything,
// against only what one changed cell dirties.
#include "platform/graphics/BezierPath.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

#include <benchmark/benchmark.h>

using namespace platform;

namespace {

int s_drawn = 0;

class Box : public View {
public:
    Box(Rect frame, Color color) : View(frame), m_color(color) {}
    void drawRect(const Rect&) override {
        ++s_drawn;
        m_color.setFill();
        BezierPath::fillRect(bounds());
        Color::gray(0.3).setStroke();
        BezierPath::strokeRect(bounds().insetBy(0.5, 0.5));
    }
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
    size_t views = 0;

    Scene() {
        for (int g = 0; g < 20; ++g) {
            auto group = std::make_shared<Box>(Rect{(g % 5) * 200.0, (g / 5) * 200.0, 200, 200}, Color::gray(0.9));
            for (int r = 0; r < 10; ++r) {
                auto row = std::make_shared<Box>(Rect{5, 5 + r * 19.0, 190, 18}, Color::gray(0.8));
                for (int c = 0; c < 9; ++c) {
                    auto cell = std::make_shared<Box>(Rect{2 + c * 20.0, 2, 18, 14}, Color::rgb(0.2, 0.4, 0.8));
                    if (g == 7 && r == 4 && c == 4)
                        changed = cell;
                    row->addSubview(cell);
                    ++views;
                }
                group->addSubview(row);
                ++views;
            }
            window->contentView()->addSubview(group);
            ++views;
        }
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
        scene.changed->setColor((flip = !flip) ? Color::rgb(0.9, 0.3, 0.1) : Color::rgb(0.2, 0.4, 0.8));
        scene.window->displayIfNeeded();
    }
    state.counters["views"] = double(scene.views);
    state.counters["views_drawn"] = s_drawn;
}
BENCHMARK(BM_RepaintAfterOneChange)->Unit(benchmark::kMicrosecond);

} // namespace
