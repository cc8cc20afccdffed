#pragma once
#include <cassert>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/behaviour.h"
#include "platform/core/handle.h"
#include "platform/render/components.h"
#include "terminal/console_buffer.h"

namespace af {

// The terminal: one typed line at a time, echoed and answered in the output. What lasts
// is in the store; the gates are read at every command.
class ConsoleScript final : public Behaviour {
public:
    std::vector<std::string> Modules;  // display names by module number, 0 to 12
    Ref<InputField> CommandText;       // the input line
    Ref<Text> ConsoleText;             // shows the newest part of the output
    std::vector<std::string> command_value;
    std::vector<std::string> files_branches;  // the arcs that hide a file, in the map's order

    // How much of the output fits on screen: rows, and characters per row.
    int OutputRows = 20;
    int OutputColumns = 80;

    // The send control and Enter.
    void SendCommandText();
    void ConsolePrint(std::string_view message);
    void CommandCheck(const std::string& command);

    // The whole output, however long.
    const ConsoleBuffer& output() const { return output_; }

    void awake() override;
    void update() override;
    void lateUpdate() override;

    // Who sees a command in `help`.
    enum class Gate { Everyone, Admin, Modules, SecondAct };
    // One command of the terminal. A gated command whose `denies` is set answers with the
    // lack of permissions while its gate is shut; the others only stay out of `help`.
    struct Command {
        std::string_view word;  // as typed, lower-cased
        Gate gate;
        bool denies;
        std::string_view help;  // its line in `help`
        bool takesValue;        // reads the word after it
        void (ConsoleScript::*run)();  // null: listed in `help`, answered as unknown
    };
    // Every command in the order `help` lists them.
    static const std::vector<Command>& commands();

private:
    // The word after the command, for a command that takes one.
    bool hasValue() const { return running_->takesValue && command_value.size() > 1; }
    const std::string& value() const {
        assert(hasValue());
        return command_value[1];
    }
    void denied() { ConsolePrint("you don't have enough permissions to execute this command."); }

    bool open(Gate gate) const;
    void help();
    void clear();
    void exitGame();
    void graphicsPreset();
    void musicVolume();
    void fpsLock();
    void fpsShow();
    void module();
    void branchDelete();
    void explorer();
    void find();

    const Command* running_ = nullptr;
    ConsoleBuffer output_;
    std::size_t back_ = 0;
    unsigned long long shownVersion_ = ~0ull;
    std::size_t shownBack_ = 0;
};

}  // namespace af
