// The shell's figures: how soon the launch screen's first frame comes after exec, headless,
// and what one glitch cycle costs over 200 texts on screen.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/render/components.h"
#include "platform/store/store.h"
#include "run/process_values.h"
#include "shell/glitch.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// Spawns the game on a fresh in-memory save; the script prints right after the first
// frame, so the first byte on its output marks that frame.
double secondsToFirstFrame() {
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0) return -1;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, in[0], 0);
    posix_spawn_file_actions_adddup2(&fa, out[1], 1);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    for (int fd : {in[0], in[1], out[0], out[1]}) posix_spawn_file_actions_addclose(&fa, fd);
    std::vector<std::string> args{ARCFLIP_BIN, "--headless", "--store", ":memory:", "--scene", "0", "--script", "-"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const std::string script = "frames 1\ndump log\nquit\n";
    (void)!write(in[1], script.data(), script.size());
    close(in[1]);
    const auto begin = Clock::now();
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    close(in[0]);
    close(out[1]);
    double seconds = -1;
    if (rc == 0) {
        pollfd p{out[0], POLLIN, 0};
        if (poll(&p, 1, 10000) == 1) seconds = std::chrono::duration<double>(Clock::now() - begin).count();
        char buf[4096];
        while (read(out[0], buf, sizeof buf) > 0) {
        }
        int status = 0;
        waitpid(pid, &status, 0);
    }
    close(out[0]);
    return seconds;
}

void BM_FirstStart(benchmark::State& state) {
    double total = 0;
    int n = 0;
    for (auto _ : state) {
        const double s = secondsToFirstFrame();
        if (s < 0) {
            state.SkipWithError("the game did not start");
            return;
        }
        total += s;
        ++n;
    }
    state.counters["first_start_ms"] = n ? total / n * 1e3 : 0;
}
BENCHMARK(BM_FirstStart)->Iterations(20)->Unit(benchmark::kMillisecond);

// 200 texts, all turned into the Russian word, so every cycle flips a letter in each.
void BM_GlitchFrame(benchmark::State& state) {
    af::Log::setEcho(false);
    af::resetProcessValues();
    std::string error;
    auto store = af::Store::open(":memory:", error);
    af::Store::setCurrent(store.get());
    {
        af::Engine engine;
        const char* lines[] = {"SCORE", "RESTART", "Привет", "units: 1250", "PLAY", "ИГРАТЬ"};
        for (int i = 0; i < 200; ++i) engine.create("text").add<af::Text>().text = lines[i % 6];
        engine.build([&] { engine.create("Glitch").add<af::GlitchText>(); });
        // Each frame as long as the glitch's interval: both passes run in every one.
        constexpr float kCycle = af::GlitchText::kInterval;
        for (int i = 0; i < 10; ++i) engine.frame(kCycle);
        double micros = 0;
        long long frames = 0;
        for (auto _ : state) {
            const auto begin = Clock::now();
            engine.frame(kCycle);
            micros += std::chrono::duration<double, std::micro>(Clock::now() - begin).count();
            ++frames;
        }
        state.counters["glitch_frame_us"] = frames ? micros / static_cast<double>(frames) : 0;
    }
    af::Store::setCurrent(nullptr);
    af::resetProcessValues();
}
BENCHMARK(BM_GlitchFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
