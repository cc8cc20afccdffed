#pragma once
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
    std::vector<std::string> commandss{"clear",
                                       "help",
                                       "exit",
                                       "graphics_preset (0,1,2)",
                                       "sounds_volume (0-100)",
                                       "music_volume (0-100)",
                                       "fps_lock (15-999)",
                                       "fps_show (0,1)"};
    std::vector<std::string> commandsA{"explorer", "branch_delete (branch_code)"};
    std::string finder = "find";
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

private:
    bool hasValue() const { return command_value.size() > 1; }
    const std::string& value() const { return command_value[1]; }
    void denied() { ConsolePrint("you don't have enough permissions to execute this command."); }

    void help();
    void graphicsPreset();
    void musicVolume();
    void fpsLock();
    void fpsShow();
    void module();
    void branchDelete();
    void explorer();
    void find();

    ConsoleBuffer output_;
    std::size_t back_ = 0;
    unsigned long long shownVersion_ = ~0ull;
    std::size_t shownBack_ = 0;
};

}  // namespace af
