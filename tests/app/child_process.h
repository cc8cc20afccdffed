#pragma once
// A child process with pipes to its standard streams, for running the real binary.
#include <string>
#include <string_view>
#include <vector>

namespace af::test {

class ChildProcess {
public:
    explicit ChildProcess(const std::vector<std::string>& argv, const std::string& workDir = "");
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool started() const { return pid_ > 0; }
    void write(std::string_view text);
    void closeInput();
    // Reads its output until `needle` shows on stdout, or the deadline passes.
    bool waitForOutput(std::string_view needle, double seconds);
    void signal(int sig);
    // Keeps reading its output for that long (polling something else meanwhile).
    void pumpFor(double seconds);
    bool running();
    // Waits for it to end; false (and kills it) when the deadline passes first.
    bool wait(double seconds);

    bool exited() const { return exited_; }       // ended by returning or calling exit
    int exitCode() const { return exitCode_; }    // meaningful when exited()
    int termSignal() const { return termSignal_; }  // the signal that killed it, or 0
    const std::string& out() const { return out_; }
    const std::string& err() const { return err_; }

private:
    void pump(int timeoutMs);
    bool reap(bool block);

    int pid_ = -1;
    int in_ = -1, outFd_ = -1, errFd_ = -1;
    bool done_ = false, exited_ = false;
    int exitCode_ = -1, termSignal_ = 0;
    std::string out_, err_;
};

// Runs to the end with `input` on stdin; the deadline guards against a hang.
struct RunResult {
    bool finished = false;
    int exitCode = -1;
    std::string out, err;
};
RunResult runToEnd(const std::vector<std::string>& argv, std::string_view input, double seconds = 60);

// The standard output of a shell-free command, or "" when it failed.
std::string capture(const std::vector<std::string>& argv);

}  // namespace af::test
