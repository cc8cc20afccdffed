/*
 * Replays a recording in a child process and turns the child's exit status and last output line
 * into a Result. verify() takes a worker slot, writes the recording to a temporary file and passes
 * its path to run(), which spawns the game, collects its output through a pipe until end of file
 * or the deadline, and reaps it. The changing state that concurrent callers share is the slot
 * count free_, guarded by mutex_ and signalled through freed_.
 */
#include "server/verifier.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <cstring>

extern char** environ;

namespace srv {

const char* outcomeName(Verifier::Outcome o) {
    switch (o) {
        case Verifier::Outcome::Verified: return "verified";
        case Verifier::Outcome::Mismatch: return "mismatch";
        case Verifier::Outcome::Malformed: return "malformed";
        case Verifier::Outcome::OtherVersion: return "other_version";
        case Verifier::Outcome::Busy: return "busy";
        case Verifier::Outcome::Failed: return "failed";
    }
    return "failed";
}

namespace {
Verifier::Result failed(std::string what) {
    Verifier::Result r;
    r.what = std::move(what);
    return r;
}
}  // namespace

Verifier::Verifier(Options options) : options_(std::move(options)), free_(options_.workers) {}

Verifier::Result Verifier::verify(const std::string& recording) {
    {
        std::unique_lock lock(mutex_);
        // The lock covers only the count, not the replay, so other callers can queue or give back
        // slots meanwhile.
        if (!freed_.wait_for(lock, options_.queueWait, [&] { return free_ > 0; })) {
            Result busy;
            busy.outcome = Outcome::Busy;
            return busy;
        }
        --free_;
    }
    // Gives the slot back on every return below; notifying after the unlock keeps the woken caller
    // from finding the mutex still held.
    struct Release {
        Verifier& v;
        ~Release() {
            {
                std::lock_guard lock(v.mutex_);
                ++v.free_;
            }
            v.freed_.notify_one();
        }
    } release{*this};

    std::string path = options_.workDir + "/run-XXXXXX";
    const int fd = mkstemp(path.data());
    if (fd < 0) return failed(std::string("cannot write the recording: ") + std::strerror(errno));
    std::size_t done = 0;
    // write may take fewer bytes than asked, so the loop goes on from done; a break leaves done
    // short, which is reported as a failure.
    while (done < recording.size()) {
        const ssize_t n = ::write(fd, recording.data() + done, recording.size() - done);
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
    Result r = done == recording.size() ? run(path) : failed("cannot write the recording");
    ::unlink(path.c_str());
    return r;
}

Verifier::Result Verifier::run(const std::string& path) {
    const auto started = std::chrono::steady_clock::now();
    int out[2];
    // Without close-on-exec, a child spawned meanwhile by another thread could inherit the write
    // end and delay end of file here; the dup2 copy on descriptor 1 stays open across the exec.
    if (pipe2(out, O_CLOEXEC) != 0) return failed("no pipe");
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, out[1], 1);
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    // The path is ours (mkstemp), never the client's; the game gets it as one argument.
    const char* argv[] = {options_.game.c_str(), "--verify", path.c_str(), nullptr};
    pid_t pid = 0;
    const int err = posix_spawn(&pid, options_.game.c_str(), &fa, nullptr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&fa);
    ::close(out[1]);
    if (err != 0) {
        ::close(out[0]);
        return failed(std::string("cannot start the game: ") + std::strerror(err));
    }
    std::string text;
    // Counted from before the spawn, so the game's start-up uses part of the timeout.
    const auto deadline = started + options_.timeout;
    bool timedOut = false;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            timedOut = true;
            break;
        }
        pollfd p{out[0], POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
        char buf[4096];
        const ssize_t n = ::read(out[0], buf, sizeof buf);
        if (n <= 0) break;
        // Output past the cap is still read but dropped, so that the child does not block on a
        // full pipe.
        if (text.size() < 65536) text.append(buf, static_cast<std::size_t>(n));
    }
    ::close(out[0]);
    // Killed before the wait, which would otherwise last until the replay ended by itself.
    if (timedOut) ::kill(pid, SIGKILL);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    Result r;
    r.elapsedMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    if (timedOut) {
        r.what = "the replay ran out of time";
        return r;
    }
    // A child ended by a signal has no exit code; -1 takes it to the default case.
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // The last non-empty line is the verdict.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    const std::size_t nl = text.rfind('\n');
    const std::string line = nl == std::string::npos ? text : text.substr(nl + 1);
    // With exceptions off, empty or unreadable text gives a discarded value, which is no object,
    // so the fields keep their defaults.
    const nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
    if (j.is_object()) {
        if (j.contains("scene") && j["scene"].is_string()) r.scene = j["scene"];
        if (j.contains("score") && j["score"].is_number_integer()) r.score = j["score"];
        if (j.contains("seconds") && j["seconds"].is_number()) r.seconds = j["seconds"];
        if (j.contains("what") && j["what"].is_string()) r.what = j["what"];
    }
    switch (code) {
        case 0:
            // Exit status 0 is not enough: the line must also carry a true "verified", and a
            // missing key counts as false.
            r.outcome = j.is_object() && j.value("verified", false) ? Outcome::Verified : Outcome::Failed;
            if (r.outcome == Outcome::Failed) r.what = "the game's verdict could not be read";
            break;
        case 1: r.outcome = Outcome::Mismatch; break;
        case 2: r.outcome = Outcome::Malformed; break;
        case 3: r.outcome = Outcome::OtherVersion; break;
        default:
            r.outcome = Outcome::Failed;
            if (r.what.empty()) r.what = "the replay ended with status " + std::to_string(code);
    }
    return r;
}

}  // namespace srv
