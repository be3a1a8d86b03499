// Thumbnails of a folder of 5,000 generated pictures, made by the media library's loader thread newest request
// first, against decoding the same pictures alone: the time to the first screenful (the first 24 cells) and
// the total, with their ratio to decoding.
#include "media/QXMCCache.h"
#include "media/QXMCFolder.h"
#include "media/QXMCMediaController.h"
#include "media/QXMCStorage.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/Image.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
constexpr int Count = 5000;
// Must not exceed the number of items in the gallery: the wait below indexes that many without a
// bounds check.
constexpr size_t Screenful = 24;

// Makes the files on the first call and returns the same list afterwards. That call also points
// the data and cache folders at the benchmark's own, so it has to come before the first use of
// QXMCStorage.
const std::vector<std::string>& pictures() {
    static std::vector<std::string> paths = [] {
        fs::path folder = fs::temp_directory_path() / "plexmora-media-bench";
        fs::create_directories(folder);
        setenv("XDG_DATA_HOME", (folder / "data").c_str(), 1);
        setenv("XDG_CACHE_HOME", (folder / "cache").c_str(), 1);
        std::vector<std::string> result;
        for (int i = 0; i < Count; ++i) {
            const std::string path = (folder / ("picture" + std::to_string(i) + ".png")).string();
            // Draws a picture only when its file is absent, so later runs start quickly. After a
            // change to the drawing the folder must be deleted for it to take effect.
            if (!fs::exists(path)) {
                auto image = platform::Image::withSize(platform::Size(320, 240), false, [i](const platform::Rect& r) {
                    auto* g = platform::Graphics::current();
                    // The colours repeat every 7 × 11 × 13 = 1001 pictures and the rectangle's
                    // place every 600, so together no two of the 5,000 are drawn alike. Picture
                    // 1000 gets 6/7, 10/11, 12/13 and a rectangle at (20, 120). The furthest
                    // rectangle ends at (299, 229), inside 320×240.
                    g->setFillColor(platform::Color::rgb((i % 7) / 7.0, (i % 11) / 11.0, (i % 13) / 13.0));
                    g->fillRect(r);
                    g->setFillColor(platform::Color::whiteColor());
                    g->fillRect(platform::Rect(20 + i % 200, 20 + i % 150, 80, 60));
                });
                image.pngRepresentation().writeToFile(path);
            }
            result.push_back(path);
        }
        return result;
    }();
    return paths;
}

double seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Decodes one picture after another on the calling thread. The clock starts before pictures() is
// called, so callers call it first, or drawing the files would count as decoding.
double decodeAll() {
    auto start = std::chrono::steady_clock::now();
    for (const auto& path : pictures())
        benchmark::DoNotOptimize(platform::Image::withContentsOfFile(path));
    return seconds(start);
}

void BM_DecodePicturesAlone(benchmark::State& state) {
    pictures();
    for (auto _ : state)
        state.counters["total_s"] = decodeAll();
}

void BM_ThumbnailsThroughTheLoader(benchmark::State& state) {
    const auto& paths = pictures();
    auto& storage = QXMCStorage::sharedInstance();
    const double decoding = decodeAll();
    for (auto _ : state) {
        // Rebuilding the library is left out of the time; each iteration starts from an unloaded
        // storage and a new controller.
        state.PauseTiming();
        storage.unload();
        auto folder = storage.addGroup();
        folder->setUserItem(true);
        for (const auto& path : paths)
            folder->addSubitem(storage.addLinkToFile(path));
        storage.cache().close();
        auto controller = std::make_shared<QXMCMediaController>();
        controller->window();
        controller->selectCategory(folder);
        state.ResumeTiming();
        // The gallery asks for its cells as it draws; the last asked (the first screenful) is served first.
        auto start = std::chrono::steady_clock::now();
        // Compares before it decrements, so 5,000 items run from 4999 down to 0 and an empty
        // gallery runs nothing, without the unsigned index wrapping.
        for (size_t index = controller->countActiveItems(); index-- > 0;)
            controller->loadThumbnailForIndex(index);
        double firstScreen = 0;
        const auto& items = controller->activeItems();
        auto loaded = [&](size_t from, size_t to) {
            for (size_t i = from; i < to; ++i)
                if (!items[i]->isThumbnailLoaded())
                    return false;
            return true;
        };
        // A firstScreen of 0 means the screenful has not been seen yet. The wait ends when it has
        // been seen and the queue is empty, so each of the first 24 items has to load.
        while (!firstScreen || controller->queuedThumbnailCount()) {
            // Runs the main loop in slices of 2 ms so that work posted to it can arrive; both
            // times are therefore coarse by about one slice.
            platform::RunLoop::main().runFor(0.002);
            if (!firstScreen && loaded(0, Screenful))
                firstScreen = seconds(start);
        }
        const double total = seconds(start);
        state.counters["first_screen_ms"] = firstScreen * 1000;
        state.counters["total_s"] = total;
        state.counters["decode_s"] = decoding;
        // Decoding in 10 s and loading in 12 s gives 1.2.
        state.counters["ratio_to_decode"] = total / decoding;
    }
}

} // namespace

// One pass already covers 5,000 pictures. The counters are assigned, not summed, so with more
// iterations they would show the last one.
BENCHMARK(BM_DecodePicturesAlone)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ThumbnailsThroughTheLoader)->Unit(benchmark::kMillisecond)->Iterations(1);
