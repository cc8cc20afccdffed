// A flush of 50 changed keys to a save file: WAL, synchronous FULL, as the game writes it.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/log.h"
#include "platform/store/store.h"

namespace af {
namespace {

namespace fs = std::filesystem;

// Only flush() is measured: each iteration changes 50 keys with the timer paused, then times the
// write with its own clock, since the percentiles need every sample and not a mean.
void BM_SaveCommit50Keys(benchmark::State& state) {
    // Beside the build, on the disk a player's save would be on, not in a RAM-backed /tmp.
    std::string tmpl = (fs::current_path() / "arcflip_save_bench_XXXXXX").string();
    if (!mkdtemp(tmpl.data())) {
        state.SkipWithError("no folder for the save");
        return;
    }
    Log::setEcho(false);
    {
        std::string error;
        auto store = Store::open(tmpl + "/store.db", error);
        if (!store) {
            state.SkipWithError(error.c_str());
            return;
        }
        std::vector<std::string> keys;
        for (int k = 0; k < 200; ++k) keys.push_back("key" + std::to_string(k));
        int round = 0;
        // Round r takes 50 keys from r * 50 on, modulo 200: round 1 changes key50 to key99, round
        // 4 key0 to key49. A key meets the same k every time, so it keeps its type, and its value
        // is new because round has grown.
        auto change = [&] {
            ++round;
            for (int k = 0; k < 50; ++k) {
                const std::string& key = keys[static_cast<std::size_t>((round * 50 + k) % 200)];
                if (k % 3 == 0) store->setInt(key, round);
                else if (k % 3 == 1) store->setFloat(key, static_cast<float>(round) * 0.5f);
                else store->setString(key, "value " + std::to_string(round));
            }
        };
        // Rounds 1 to 4 write all 200 keys once and round 5 starts over, so the timed flushes
        // change keys already written.
        for (int i = 0; i < 5; ++i) {  // the file has its rows and pages
            change();
            store->flush();
        }
        std::vector<double> ms;
        for (auto _ : state) {
            state.PauseTiming();
            change();
            state.ResumeTiming();
            const auto t0 = std::chrono::steady_clock::now();
            if (!store->flush()) state.SkipWithError("the flush failed");
            ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        }
        std::sort(ms.begin(), ms.end());
        if (!ms.empty()) {
            // Nearest rank, counted from zero: 300 samples give ceil(297) - 1 = 296, which leaves
            // three samples above it.
            const std::size_t p99 =
                std::min(ms.size() - 1, static_cast<std::size_t>(std::ceil(ms.size() * 0.99)) - 1);
            state.counters["save_commit_p99_ms"] = ms[p99];
            state.counters["save_commit_p50_ms"] = ms[ms.size() / 2];
        }
    }
    Log::clear();
    Log::setEcho(true);
    // The store is destroyed at the end of the block above, before its folder is removed.
    fs::remove_all(tmpl);
}

BENCHMARK(BM_SaveCommit50Keys)->Unit(benchmark::kMillisecond)->Iterations(300);

}  // namespace
}  // namespace af
