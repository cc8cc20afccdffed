// How soon the game's window shows its first frame after exec, against a bare SDL window
// and renderer measured in the same run. Both are spawned in turn, so that the machine's
// load falls on both alike; each figure is the median of its launches. The game starts on
// a save of its own that its first, untimed launch made, as a player's later start does.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::string_view kShown = "render: first frame shown";

// Milliseconds from exec to the line that the first present writes on stderr; -1 when it
// does not come within 10 s. The program is then stopped as a player would, and awaited.
double msToFirstFrame(std::vector<std::string> args) {
    int err[2];
    if (pipe(err) != 0) return -1;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&fa, err[1], 2);
    posix_spawn_file_actions_addclose(&fa, err[0]);
    posix_spawn_file_actions_addclose(&fa, err[1]);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const auto begin = Clock::now();
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    close(err[1]);
    double ms = -1;
    if (rc == 0) {
        std::string seen;
        char buf[4096];
        const auto deadline = begin + std::chrono::seconds(10);
        while (ms < 0 && Clock::now() < deadline) {
            pollfd p{err[0], POLLIN, 0};
            if (poll(&p, 1, 100) != 1) continue;
            const ssize_t n = read(err[0], buf, sizeof buf);
            if (n <= 0) break;
            seen.append(buf, static_cast<std::size_t>(n));
            if (seen.find(kShown) != std::string::npos)
                ms = std::chrono::duration<double, std::milli>(Clock::now() - begin).count();
        }
        kill(pid, SIGTERM);
        while (read(err[0], buf, sizeof buf) > 0) {
        }
        int status = 0;
        waitpid(pid, &status, 0);
    }
    close(err[0]);
    return ms;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

void BM_FirstWindow(benchmark::State& state) {
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
        state.SkipWithError("no display to open a window on");
        return;
    }
    const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                      ("arcflip-first-window-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::vector<std::string> game{ARCFLIP_BIN, "--store", (dir / "store.db").string()};
    const std::vector<std::string> anchor{FIRST_WINDOW_ANCHOR_BIN};
    std::vector<double> ours, bare;
    // Untimed: the save made, the file caches and the driver's own caches warm for both.
    bool ok = msToFirstFrame(game) >= 0 && msToFirstFrame(anchor) >= 0;
    for (auto _ : state) {
        if (!ok) break;
        const double g = msToFirstFrame(game), a = msToFirstFrame(anchor);
        ok = g >= 0 && a >= 0;
        ours.push_back(g);
        bare.push_back(a);
    }
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    if (!ok) {
        state.SkipWithError("a window did not show");
        return;
    }
    state.counters["first_window_ms"] = median(ours);
    state.counters["first_window_anchor_ms"] = median(bare);
    state.counters["first_window_max_ms"] = *std::max_element(ours.begin(), ours.end());
}
BENCHMARK(BM_FirstWindow)->Iterations(15)->Unit(benchmark::kMillisecond);

}  // namespace
