// Runs every benchmark, then prints one summary line per figure: "NAME: VALUE UNIT".
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

// Prints the normal console table and, beside it, keeps what main needs for the summary, so the
// summary can only be built once all the benchmarks have run.
class SummaryReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& r : runs) {
            // Aggregate rows (mean, median and the like) would count as extra samples, so only
            // real runs are taken. A run without iterations leaves no entry either.
            if (r.run_type != Run::RT_Iteration || r.iterations == 0) continue;
            Result& out = results[r.benchmark_name()];
            // The time is per iteration and in the unit the benchmark was registered with.
            // Bringing it to nanoseconds lets main divide one benchmark by another: 2.5 us is kept
            // as 2500.
            out.add(r.GetAdjustedRealTime() * nanosPer(r.time_unit));
            // Counters are overwritten, not gathered as the times are: after several repetitions
            // the last one's value stands.
            for (const auto& [name, counter] : r.counters) out.counters[name] = counter.value;
        }
    }
    // A benchmark run several times reports its median: one slow repetition, when the
    // machine is busy elsewhere, does not make the figure.
    struct Result {
        double ns = 0;
        std::vector<double> samples;
        std::map<std::string, double> counters;
        // Works the median out afresh on a sorted copy after each sample, so ns is ready whenever
        // it is read. The sample is stored first, so n is at least 1. Samples 5, 1, 9 give 5; a
        // further 7 gives 1, 5, 7, 9 and so (5 + 7) / 2 = 6.
        void add(double sample) {
            samples.push_back(sample);
            std::vector<double> sorted = samples;
            std::sort(sorted.begin(), sorted.end());
            const std::size_t n = sorted.size();
            ns = n % 2 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
        }
    };
    // Keyed by full name, arguments and suffixes included. main holds pointers to the entries,
    // which a map leaves in place.
    std::map<std::string, Result> results;

private:
    static double nanosPer(benchmark::TimeUnit u) {
        switch (u) {
            case benchmark::kNanosecond: return 1;
            case benchmark::kMicrosecond: return 1e3;
            case benchmark::kMillisecond: return 1e6;
            case benchmark::kSecond: return 1e9;
        }
        return 1;
    }
};

// Matches by prefix because settings add to a name: BM_PressToRun, with its fixed iteration count,
// is listed as BM_PressToRun/iterations:1. If several names match, the first in string order wins.
// Null means that no such benchmark left a result, as when a filter kept it out, and main then
// drops its lines.
const SummaryReporter::Result* find(const SummaryReporter& r, const std::string& prefix) {
    for (const auto& [name, res] : r.results)
        if (name.rfind(prefix, 0) == 0) return &res;
    return nullptr;
}

void line(const char* name, double value, const char* unit) { std::printf("%s: %.3f %s\n", name, value, unit); }

// r must not be null. A missing counter reads as 0, the same as a measured 0, so a ratio of
// counters needs its divisor tested first.
double counter(const SummaryReporter::Result* r, const char* name) {
    auto it = r->counters.find(name);
    return it == r->counters.end() ? 0 : it->second;
}

}  // namespace

int main(int argc, char** argv) {
    // Takes the library's own flags, such as the filter, out of argv, so it has to come before the
    // run.
    benchmark::Initialize(&argc, argv);
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    std::printf("\nsummary\n");
    const auto* engine = find(reporter, "BM_DispatchEngine");
    const auto* virt = find(reporter, "BM_DispatchVirtual");
    if (engine && virt) {
        // An iteration of 250,000 ns prints as 25.000. The ratio below uses whole iterations,
        // since the shared count cancels out.
        line("dispatch_ns", engine->ns / 10000, "ns");
        line("dispatch_vs_virtual", engine->ns / virt->ns, "x");
    }
    const auto* store = find(reporter, "BM_StoreRead");
    const auto* map = find(reporter, "BM_MapFind");
    if (store && map) {
        line("store_read_ns", store->ns, "ns");
        line("store_read_vs_map", store->ns / map->ns, "x");
    }
    // both benchmarks run 10,000 objects per iteration
    if (const auto* wake = find(reporter, "BM_RoutineWake")) line("routine_wake_ns", wake->ns / 10000, "ns");
    const auto* ours = find(reporter, "BM_PhysicsOurs");
    const auto* bare = find(reporter, "BM_PhysicsBare");
    if (ours && bare) line("physics_vs_box2d", ours->ns / bare->ns, "x");
    // Read from a counter because one iteration steps both worlds in turn: its own time is the sum
    // of the two and says nothing of their ratio.
    if (const auto* arc = find(reporter, "BM_PhysicsArc")) line("physics_vs_box2d_arc", counter(arc, "ours_vs_bare"), "x");
    if (const auto* frame = find(reporter, "BM_Frame300")) {
        line("frame_p99_ms", counter(frame, "frame_p99_ms"), "ms");
        line("frame_cpu_ms", counter(frame, "frame_cpu_ms"), "ms");
    }
    if (const auto* bare = find(reporter, "BM_FrameBarePresent"))
        line("frame_bare_present_p99_ms", counter(bare, "frame_p99_ms"), "ms");
    if (const auto* replay = find(reporter, "BM_ReplayVerify")) {
        line("verify_speed_x", counter(replay, "verify_speed_x"), "x");
        line("replay_bytes_per_min", counter(replay, "replay_bytes_per_min"), "bytes");
        line("replay_mismatches", counter(replay, "replay_mismatches"), "recordings");
    }
    if (const auto* boss = find(reporter, "BM_BossRun")) line("boss_run_speed_x", counter(boss, "boss_run_speed_x"), "x");
    if (const auto* run = find(reporter, "BM_Run")) {
        line("run_speed_x", counter(run, "run_speed_x"), "x");
        line("fixed_step_us", counter(run, "fixed_step_us"), "us");
        line("live_objects", counter(run, "live_objects"), "objects");
    }
    // Exactly: as a prefix, 1000 would find 10000 when it runs alone.
    const auto churn1At = reporter.results.find("BM_Churn/1000");
    // The exact name works because BM_Churn is registered with its argument alone, which puts
    // nothing after the number.
    const auto* churn1 = churn1At == reporter.results.end() ? nullptr : &churn1At->second;
    const auto* churn5 = find(reporter, "BM_Churn/5000");
    const auto* churn10 = find(reporter, "BM_Churn/10000");
    const auto* churn20 = find(reporter, "BM_Churn/20000");
    if (churn1) line("churn_frame_us_1k", churn1->ns / 1e3, "us");
    if (churn5) line("churn_frame_us_5k", churn5->ns / 1e3, "us");
    if (churn10) line("churn_frame_us_10k", churn10->ns / 1e3, "us");
    if (churn20) line("churn_frame_us_20k", churn20->ns / 1e3, "us");
    // Twice the bombs with about twice the turnover (20 a frame, then 41), so a cost that grows in
    // step with their number gives about 2; well above that, it grows faster.
    if (churn5 && churn10) line("churn_10k_vs_5k", churn10->ns / churn5->ns, "x");
    if (churn10 && churn20) line("churn_20k_vs_10k", churn20->ns / churn10->ns, "x");
    if (const auto* bytes = find(reporter, "BM_BytesPerBomb")) line("bytes_per_bomb", counter(bytes, "bytes_per_bomb"), "bytes");
    if (const auto* spawn = find(reporter, "BM_AllocsPerSpawn"))
        line("allocs_per_spawn", counter(spawn, "allocs_per_spawn"), "allocations");
    if (const auto* arc = find(reporter, "BM_ArcSpawns"))
        line("allocs_per_spawn_arc", counter(arc, "allocs_per_spawn_arc"), "allocations");
    if (const auto* start = find(reporter, "BM_FirstStart"))
        line("first_start_ms", counter(start, "first_start_ms"), "ms");
    if (const auto* window = find(reporter, "BM_FirstWindow")) {
        const double ours = counter(window, "first_window_ms"), bare = counter(window, "first_window_anchor_ms");
        line("first_window_ms", ours, "ms");
        line("first_window_anchor_ms", bare, "ms");
        // With no anchor time the counter is 0, and the ratio is left out.
        if (bare > 0) line("first_window_vs_anchor", ours / bare, "x");
    }
    if (const auto* glitch = find(reporter, "BM_GlitchFrame"))
        line("glitch_frame_us", counter(glitch, "glitch_frame_us"), "us");
    // The closing slash ends the argument, so that 20 below cannot match 200, but it also needs a
    // further suffix in the name. The slash before the number keeps the headless variant out.
    const auto* emptyConsole = find(reporter, "BM_ConsoleFrame/0/");
    const auto* fullConsole = find(reporter, "BM_ConsoleFrame/10000/");
    if (emptyConsole && fullConsole && counter(emptyConsole, "frame_ms") > 0)
        line("console_frame_vs_empty", counter(fullConsole, "frame_ms") / counter(emptyConsole, "frame_ms"), "x");
    const auto* emptyHeadless = find(reporter, "BM_ConsoleFrameHeadless/0/");
    const auto* fullHeadless = find(reporter, "BM_ConsoleFrameHeadless/10000/");
    if (emptyHeadless && fullHeadless && counter(emptyHeadless, "frame_ms") > 0)
        line("console_frame_vs_empty_headless",
             counter(fullHeadless, "frame_ms") / counter(emptyHeadless, "frame_ms"), "x");
    const auto* screenful = find(reporter, "BM_ConsoleFrame/20/");
    if (screenful && fullConsole && counter(screenful, "frame_ms") > 0)
        line("console_frame_vs_screenful", counter(fullConsole, "frame_ms") / counter(screenful, "frame_ms"), "x");
    if (const auto* menu = find(reporter, "BM_MenuLoad")) line("menu_load_ms", counter(menu, "menu_load_ms"), "ms");
    if (const auto* save = find(reporter, "BM_SaveCommit50Keys"))
        line("save_commit_p99_ms", counter(save, "save_commit_p99_ms"), "ms");
    // These must match the rates BM_StillFrames is registered with; another rate would print
    // nothing. A value of -1 means that no frame with a moving avatar was counted.
    for (const char* fps : {"60", "120", "144"})
        if (const auto* still = find(reporter, std::string("BM_StillFrames/") + fps))
            line((std::string("still_frames_per_1000_") + fps + "fps").c_str(), counter(still, "still_frames_per_1000"),
                 "frames");
    // Here -1 means that no restart was timed.
    if (const auto* press = find(reporter, "BM_PressToRun")) line("press_to_run_ms", counter(press, "press_to_run_ms"), "ms");
    benchmark::Shutdown();
    return 0;
}
