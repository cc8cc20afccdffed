/*
 * Builds a callback that starts a second copy of the running executable, found through
 * /proc/self/exe, on a given record path. It returns as soon as the copy is launched, and a
 * failure is only logged, so the caller gets no result back.
 */
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <csignal>
#include <cstring>
#include <vector>

#include "app/options.h"
#include "app/watch_replay.h"
#include "platform/core/log.h"

extern char** environ;

namespace af {

std::function<void(const std::string& path)> replayWatcher(const AppOptions& options) {
    // Copied out so that the callback, which may run much later, holds no reference to options.
    const bool headless = options.headless;
    return [headless](const std::string& path) {
        char self[PATH_MAX];
        // readlink writes no terminator, so one byte is held back for the zero set below.
        const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
        if (n <= 0) {
            Log::write("services: the game's own binary cannot be found to play the record");
            return;
        }
        self[n] = 0;
        // The child is never waited for by name: it is reaped as it ends.
        std::signal(SIGCHLD, SIG_IGN);
        std::vector<const char*> argv{self, "--replay", path.c_str(), "--any-version"};
        if (headless) argv.push_back("--headless");
        argv.push_back(nullptr);
        pid_t pid = 0;
        const int err = posix_spawn(&pid, self, nullptr, nullptr, const_cast<char**>(argv.data()), environ);
        if (err != 0)
            Log::write(std::string("services: the record could not be played: ") + std::strerror(err));
        else
            Log::write("services: playing the record " + path);
    };
}

}  // namespace af
