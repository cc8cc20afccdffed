#pragma once
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace af {

class Engine;
class Store;

// What a play script drives: the game's engine and store, its frames and its picture.
class ScriptHost {
public:
    virtual ~ScriptHost() = default;
    virtual Engine& engine() = 0;
    virtual Store& store() = 0;
    // Runs one frame of frameSeconds(); false once the game is ending (it quit, or the
    // process was asked to stop), when no more frames will run.
    virtual bool frame() = 0;
    virtual float frameSeconds() const = 0;
    virtual bool screenshot(const std::string& pngPath, std::string& error) = 0;
    // The faults of the screen's layout as it would be drawn now (see layoutFaults); false
    // with a reason when there is no picture to check.
    virtual bool layoutFaults(std::vector<std::string>& faults, std::string& error) {
        faults.clear();
        error = "this host draws no picture";
        return false;
    }
};

// Splits a script line into words at spaces. "Double quotes" keep spaces in one word,
// and inside them \n is a line break, \" a quote and \\ a backslash. A # that begins a
// word starts a comment. False with a reason for an unterminated quote.
bool splitScriptLine(std::string_view line, std::vector<std::string>& words, std::string& error);

// Runs play scripts: one command a line (see README.md). Commands that only queue input
// (key down/up, press, release, click) take effect in the next frame that runs.
class PlayScript {
public:
    enum class Outcome {
        Done,     // the script ended or said quit
        Stopped,  // the game ended first (it quit, or a stop signal)
        Failed,   // a line failed; see failure()
    };

    PlayScript(ScriptHost& host, std::ostream& out) : host_(host), out_(out) {}

    // Reads and runs lines until the input ends, a quit, a stop or a failing line.
    Outcome run(std::istream& in);
    // "script:LINE: reason" of the failing line.
    const std::string& failure() const { return failure_; }

    enum class Step { Next, Quit, Stopped, Failed };
    // One line; on Failed `error` holds the reason.
    Step runLine(std::string_view line, std::string& error);

private:
    Step set(const std::vector<std::string>& w, std::string& error);
    Step load(const std::vector<std::string>& w, std::string& error);
    Step runFrames(std::int64_t n);
    bool frame();
    Step key(const std::vector<std::string>& w, std::string& error);
    Step pointer(const std::vector<std::string>& w, std::string& error);
    Step type(const std::vector<std::string>& w, std::string& error);
    Step dump(const std::vector<std::string>& w, std::string& error);
    bool emit(const std::string& text, const std::vector<std::string>& w, std::size_t fileWord, std::string& error);

    ScriptHost& host_;
    std::ostream& out_;
    std::vector<std::string> words_;
    std::string failure_;
    bool godMode_ = false;  // `god on`: the avatar stays invulnerable
};

}  // namespace af
