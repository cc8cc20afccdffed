#pragma once
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>

namespace srv {

// Re-simulates recordings with the game's own binary, `GAME --verify FILE`, which prints one
// JSON line when it ends. At most `workers` run at once; a caller waits for a free worker at
// most `queueWait`, after which the server is busy.
class Verifier {
public:
    struct Options {
        std::string game;            // path of the game binary
        std::string workDir;         // where recordings are written for the game to read
        int workers = 4;
        std::chrono::milliseconds queueWait{2000};
        std::chrono::milliseconds timeout{20000};
    };
    enum class Outcome { Verified, Mismatch, Malformed, OtherVersion, Busy, Failed };
    struct Result {
        Outcome outcome = Outcome::Failed;
        std::string scene;
        std::int64_t score = 0;
        double seconds = 0;
        std::string what;  // why it did not verify
        double elapsedMs = 0;
    };

    explicit Verifier(Options options);
    Result verify(const std::string& recording);

private:
    Result run(const std::string& path);
    Options options_;
    std::mutex mutex_;
    std::condition_variable freed_;
    int free_;
};

const char* outcomeName(Verifier::Outcome o);

}  // namespace srv
