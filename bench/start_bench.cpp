// Headless start: from exec to the end of a script of one frame, which bounds the time
// to the first frame from above.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

// Times the whole life of a child process: each iteration spawns the game on a one-frame script,
// waits for it to exit and keeps the wall time, and the counter reports the median. The script and
// the save sit in a folder made once before the loop and removed after it, so the runs share one
// save path.
extern char** environ;

namespace {

void BM_FirstStart(benchmark::State& state) {
    const std::string dir = "/tmp/arcflip-bench-start-" + std::to_string(::getpid());
    std::system(("mkdir -p " + dir).c_str());
    const std::string script = dir + "/one.play", store = dir + "/save.db";
    std::ofstream(script) << "frames 1\n";
    std::vector<std::string> args = {ARCFLIP_BIN, "--headless", "--store", store, "--seed", "1", "--script", script};
    // argv borrows the characters of args, so args must stay unchanged until the last spawn; the
    // null pointer ends the list, as posix_spawn requires.
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<double> ms;
    for (auto _ : state) {
        const auto begin = std::chrono::steady_clock::now();
        pid_t pid = 0;
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
        if (posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ) != 0) {
            state.SkipWithError("cannot start the game");
            break;
        }
        posix_spawn_file_actions_destroy(&fa);
        int status = 0;
        waitpid(pid, &status, 0);
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count());
        // A child killed by a signal has no exit code, so both tests are needed to catch a crash
        // as well as a failing script.
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("the game failed its one-frame script");
            break;
        }
    }
    std::system(("rm -rf " + dir).c_str());
    if (ms.empty()) return;
    std::sort(ms.begin(), ms.end());
    state.counters["first_start_ms"] = ms[ms.size() / 2];  // the median: spawning is noisy
}
BENCHMARK(BM_FirstStart)->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace
