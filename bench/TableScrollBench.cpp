// Scrolling a table of 100,000 rows one line at a time: the time per step, and how many values each
// step asks of the data source (only the rows that come into view).
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"

#include <benchmark/benchmark.h>

using namespace platform;

namespace {

struct Numbers : TableViewDataSource {
    int64_t calls = 0;
    int64_t numberOfRowsInTableView(TableView&) override { return 100000; }
    PropertyValue objectValueForTableColumn(TableView&, TableColumn& column, int64_t row) override {
        ++calls;
        return column.identifier() + " " + std::to_string(row);
    }
};

void BM_TableScrollStep(benchmark::State& state) {
    auto window = std::make_shared<Window>(Rect{0, 0, 600, 400}, Window::Titled);
    auto scroll = std::make_shared<ScrollView>(Rect{0, 0, 600, 400});
    scroll->setHasVerticalScroller(true);
    auto table = std::make_shared<TableView>();
    for (const char* id : {"name", "start", "finish"})
        table->addTableColumn(std::make_shared<TableColumn>(id, 180));
    scroll->setDocumentView(table);
    window->contentView()->addSubview(scroll);
    Numbers numbers;
    table->setDataSource(&numbers);
    window->display();
    double y = 0;
    double step = table->rowHeight() + table->intercellSpacing().height;
    double end = table->frame().height() - scroll->contentSize().height;
    numbers.calls = 0;
    int64_t steps = 0;
    for (auto _ : state) {
        y = y + step > end ? 0 : y + step;
        scroll->contentView().scrollToPoint({0, y});
        window->displayIfNeeded();
        ++steps;
    }
    state.counters["values_per_step"] = static_cast<double>(numbers.calls) / static_cast<double>(steps);
}
BENCHMARK(BM_TableScrollStep)->Unit(benchmark::kMicrosecond);

} // namespace
