/*
 * Runs a program with pipes on its three standard streams and gathers what it prints while the
 * caller waits for it. The reading is done in pump(); the waiting methods loop over it with a
 * deadline, which also keeps a talkative child from blocking on a full pipe. The end of the child
 * is collected in reap(), which records it once in done_ so that no later signal goes to a process
 * id the system may have given away.
 */
#include "tests/app/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

namespace af::test {

namespace {

// Taken from the steady clock, so deadlines do not move when the system time is changed.
double now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

// When a pipe or the fork fails, started() stays false. A failed exec is different: the child has
// started and ends with 127, or with 126 when the working directory can't be entered.
ChildProcess::ChildProcess(const std::vector<std::string>& argv, const std::string& workDir) {
    int in[2], out[2], err[2];
    // Close-on-exec keeps the original descriptors out of the new program; the copies made by dup2
    // on 0, 1 and 2 do not carry the flag and stay open.
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) return;
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_ = fork();
    if (pid_ == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        dup2(err[1], 2);
        // _exit rather than exit, so the forked copy does not run the parent's exit handlers or
        // flush its buffered output a second time.
        if (!workDir.empty() && chdir(workDir.c_str()) != 0) _exit(126);
        execvp(args[0], args.data());
        _exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    ::close(err[1]);
    in_ = in[1];
    outFd_ = out[0];
    errFd_ = err[0];
    // A child that has gone must not take the test down with SIGPIPE.
    ::signal(SIGPIPE, SIG_IGN);
}

// Kills a child that is still there and waits for it, so a test that fails half way leaves neither
// a running program nor a zombie.
ChildProcess::~ChildProcess() {
    if (pid_ > 0 && !done_) {
        ::kill(pid_, SIGKILL);
        reap(true);
    }
    for (int fd : {in_, outFd_, errFd_})
        if (fd >= 0) ::close(fd);
}

// Goes on after partial writes. On an error, such as a child that has closed its input, the rest
// of the text is dropped without notice.
void ChildProcess::write(std::string_view text) {
    while (!text.empty() && in_ >= 0) {
        const ssize_t n = ::write(in_, text.data(), text.size());
        if (n <= 0) return;
        text.remove_prefix(static_cast<std::size_t>(n));
    }
}

// The child sees end of file on its input. Setting -1 makes a second call, or a later write, do
// nothing.
void ChildProcess::closeInput() {
    if (in_ >= 0) ::close(in_);
    in_ = -1;
}

// One poll and at most one read per stream. With both streams at their end it sleeps for the
// timeout, so loops around it do not spin.
void ChildProcess::pump(int timeoutMs) {
    pollfd fds[2];
    int n = 0;
    if (outFd_ >= 0) fds[n++] = {outFd_, POLLIN, 0};
    if (errFd_ >= 0) fds[n++] = {errFd_, POLLIN, 0};
    if (n == 0) {
        if (timeoutMs > 0) ::usleep(static_cast<useconds_t>(timeoutMs) * 1000);
        return;
    }
    if (::poll(fds, static_cast<nfds_t>(n), timeoutMs) <= 0) return;
    char buf[4096];
    for (int i = 0; i < n; ++i) {
        // A hang-up is also answered with a read: text still in the pipe comes out first, and a
        // later read returning 0 closes the stream.
        if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
        const ssize_t got = ::read(fds[i].fd, buf, sizeof buf);
        int& fd = fds[i].fd == outFd_ ? outFd_ : errFd_;
        std::string& sink = fds[i].fd == outFd_ ? out_ : err_;
        if (got > 0) {
            sink.append(buf, static_cast<std::size_t>(got));
        } else {
            ::close(fd);
            fd = -1;
        }
    }
}

bool ChildProcess::waitForOutput(std::string_view needle, double seconds) {
    const double deadline = now() + seconds;
    while (out_.find(needle) == std::string::npos) {
        if (now() > deadline) return false;
        // Once stdout is at its end and the child has been collected, no more text can come, so
        // there is no point in waiting for the deadline.
        if (outFd_ < 0 && reap(false)) return out_.find(needle) != std::string::npos;
        pump(20);
    }
    return true;
}

void ChildProcess::pumpFor(double seconds) {
    const double deadline = now() + seconds;
    while (now() < deadline) pump(static_cast<int>((deadline - now()) * 1000) + 1);
}

bool ChildProcess::running() { return pid_ > 0 && !reap(false); }

void ChildProcess::signal(int sig) {
    if (pid_ > 0 && !done_) ::kill(pid_, sig);
}

// Returns true once the child has ended, also on repeated calls. Without block it just looks and
// returns false while the child runs.
bool ChildProcess::reap(bool block) {
    if (done_) return true;
    int status = 0;
    const pid_t r = ::waitpid(pid_, &status, block ? 0 : WNOHANG);
    if (r != pid_) return false;
    done_ = true;
    if (WIFEXITED(status)) {
        exited_ = true;
        exitCode_ = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        termSignal_ = WTERMSIG(status);
    }
    return true;
}

bool ChildProcess::wait(double seconds) {
    if (pid_ <= 0) return false;
    const double deadline = now() + seconds;
    // Reads while waiting, since a child blocked on a full pipe would never end.
    while (!reap(false)) {
        if (now() > deadline) {
            ::kill(pid_, SIGKILL);
            reap(true);
            return false;
        }
        pump(20);
    }
    // What it wrote just before it ended.
    while (outFd_ >= 0 || errFd_ >= 0) pump(100);
    return true;
}

RunResult runToEnd(const std::vector<std::string>& argv, std::string_view input, double seconds) {
    ChildProcess p(argv);
    RunResult r;
    if (!p.started()) return r;
    p.write(input);
    p.closeInput();
    // Finished means that it ended in time and by itself; death by a signal leaves it false.
    r.finished = p.wait(seconds) && p.exited();
    r.exitCode = p.exitCode();
    r.out = p.out();
    r.err = p.err();
    return r;
}

// A command that succeeds without printing anything also gives "", so callers can't tell that from
// a failure.
std::string capture(const std::vector<std::string>& argv) {
    RunResult r = runToEnd(argv, "", 30);
    return r.finished && r.exitCode == 0 ? r.out : std::string();
}

}  // namespace af::test
