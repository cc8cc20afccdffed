#pragma once
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace af {

class Engine;
class Store;
class SandboxedReplay;

// What a play script drives: the game's engine and store, its frames and its picture.
class ScriptHost {
public:
    virtual ~ScriptHost() = default;
    virtual Engine& engine() = 0;
    virtual Store& store() = 0;
    // Runs one frame of frameSeconds(); false once the game is ending (it quit, or the
    // process was asked to stop), when no more frames will run.
    virtual bool frame() = 0;
    // One frame of the given length (a replay's frames keep the times they were played at).
    virtual bool frameOf(float seconds) {
        (void)seconds;
        return frame();
    }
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

    PlayScript(ScriptHost& host, std::ostream& out);
    ~PlayScript();

    // Reads and runs lines until the input ends, a quit, a stop or a failing line.
    Outcome run(std::istream& in);
    // "script:LINE: reason" of the failing line.
    const std::string& failure() const { return failure_; }

    enum class Step { Next, Quit, Stopped, Failed };
    // One line; on Failed `error` holds the reason.
    Step runLine(std::string_view line, std::string& error);

    // One command: its word, how many words its line has with it, and its usage.
    struct Command {
        std::string_view word;
        std::size_t minWords, maxWords;
        std::string_view usage;
        Step (PlayScript::*run)(const std::vector<std::string>& words, std::string& error);
    };
    static const std::vector<Command>& commands();

private:
    Step set(const std::vector<std::string>& w, std::string& error);
    Step wait(const std::vector<std::string>& w, std::string& error);
    Step frames(const std::vector<std::string>& w, std::string& error);
    Step screenshot(const std::vector<std::string>& w, std::string& error);
    Step check(const std::vector<std::string>& w, std::string& error);
    Step god(const std::vector<std::string>& w, std::string& error);
    Step quit(const std::vector<std::string>& w, std::string& error);
    Step load(const std::vector<std::string>& w, std::string& error);
    Step runFrames(std::int64_t n);
    bool frame();
    Step key(const std::vector<std::string>& w, std::string& error);
    Step device(const std::vector<std::string>& w, std::string& error);
    Step pointer(const std::vector<std::string>& w, std::string& error);
    Step type(const std::vector<std::string>& w, std::string& error);
    Step dump(const std::vector<std::string>& w, std::string& error);
    Step record(const std::vector<std::string>& w, std::string& error);
    Step replay(const std::vector<std::string>& w, std::string& error);
    // The store the game reads: the save, or a replayed run's own.
    Store& store();
    bool emit(const std::string& text, const std::vector<std::string>& w, std::size_t fileWord, std::string& error);

    ScriptHost& host_;
    std::ostream& out_;
    std::vector<std::string> words_;
    std::string failure_;
    bool godMode_ = false;  // `god on`: the avatar stays invulnerable
    std::unique_ptr<SandboxedReplay> replay_;
};

}  // namespace af
