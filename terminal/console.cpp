#include "terminal/console.h"

#include <fmt/format.h>

#include "platform/core/engine.h"
#include "platform/core/input.h"
#include "platform/core/text.h"
#include "platform/store/store.h"
#include "state/keys.h"
#include "terminal/settings.h"

namespace af {

namespace {
constexpr int kModuleCount = 13;  // numbers 0 to 12
constexpr int kLowestFpsLock = 11;
constexpr float kPercent = 0.01f;
constexpr float kBranchPriceUnit = 100;
constexpr float kBranchPriceStep = 5;
constexpr const char* kExplorerScene = "Explorer";

// Every single space splits, so two in a row leave an empty word between them.
void splitAtSpaces(std::string_view line, std::vector<std::string>& out) {
    out.clear();
    std::size_t from = 0;
    for (;;) {
        const std::size_t at = line.find(' ', from);
        out.emplace_back(line.substr(from, at == std::string_view::npos ? std::string_view::npos : at - from));
        if (at == std::string_view::npos) return;
        from = at + 1;
    }
}
}  // namespace

void ConsoleScript::awake() {
    if (Text* t = ConsoleText.get()) output_.reset(t->text);
}

void ConsoleScript::SendCommandText() {
    const std::string line = CommandText ? CommandText->text : std::string();
    splitAtSpaces(line, command_value);
    output_.append("\n   >   ");
    output_.append(line);
    back_ = 0;
    CommandCheck(toLower(command_value[0]));
}

void ConsoleScript::ConsolePrint(std::string_view message) {
    output_.append("\n");
    output_.append(message);
    back_ = 0;
}

const std::vector<ConsoleScript::Command>& ConsoleScript::commands() {
    using C = ConsoleScript;
    static const std::vector<Command> table{
        {"clear", Gate::Everyone, false, "clear", false, &C::clear},
        {"help", Gate::Everyone, false, "help", false, &C::help},
        {"exit", Gate::Everyone, false, "exit", false, &C::exitGame},
        {"graphics_preset", Gate::Everyone, false, "graphics_preset (0,1,2)", true, &C::graphicsPreset},
        // Rule: help lists it, yet no command answers to it.
        {"sounds_volume", Gate::Everyone, false, "sounds_volume (0-100)", true, nullptr},
        {"music_volume", Gate::Everyone, false, "music_volume (0-100)", true, &C::musicVolume},
        {"fps_lock", Gate::Everyone, false, "fps_lock (15-999)", true, &C::fpsLock},  // rule: 11 and up are taken
        {"fps_show", Gate::Everyone, false, "fps_show (0,1)", true, &C::fpsShow},
        {"explorer", Gate::Admin, true, "explorer", false, &C::explorer},
        // Rule: hidden from help below admin level 1, yet answered at any level.
        {"branch_delete", Gate::Admin, false, "branch_delete (branch_code)", true, &C::branchDelete},
        {"module", Gate::Modules, true, "Module N (N = 1-??" "?)", true, &C::module},  // split: "??)" would read as a trigraph
        {"find", Gate::SecondAct, true, "find", false, &C::find},
    };
    return table;
}

bool ConsoleScript::open(Gate gate) const {
    const Store& s = prefs();
    switch (gate) {
        case Gate::Everyone: return true;
        case Gate::Admin: return s.get(keys::kAdminLevel) >= 1;
        case Gate::Modules: return s.get(keys::kModulesOpened) == 1;
        case Gate::SecondAct: return s.get(keys::kAct2) == 1;
    }
    return false;
}

void ConsoleScript::CommandCheck(const std::string& command) {
    for (const Command& c : commands()) {
        if (c.word != command || !c.run) continue;
        if (c.denies && !open(c.gate)) return denied();
        running_ = &c;
        return (this->*c.run)();
    }
    ConsolePrint("The command '" + command + "' not found.\nPlease call for 'help'");
}

void ConsoleScript::help() {
    ConsolePrint("available commands list:");
    for (const Command& c : commands())
        if (open(c.gate)) ConsolePrint(c.help);
}

void ConsoleScript::clear() { output_.reset(":D"); }

void ConsoleScript::exitGame() { engine().quit(); }

void ConsoleScript::graphicsPreset() {
    if (!hasValue()) {
        ConsolePrint("Using: 'graphics_preset [0|1|2]' to set the graphics preset.");
        return;
    }
    const std::string v = value();
    GraphicsScript::Refresh(v);
    ConsolePrint("Graphic options setted to " + v + " lvl");  // the game's own words, "setted" and all
}

void ConsoleScript::musicVolume() {
    if (!hasValue()) {
        ConsolePrint("Setting music volume to the n% ( n = (0-100) )");  // the usage line as the game words it
        return;
    }
    int n = 0;
    if (!parseWholeNumber(value(), n)) return;
    const float volume = static_cast<float>(n) * kPercent;
    prefs().set(keys::kMusicVolume, volume);
    ConsolePrint("Music volume was setted to " + value() + "%");  // the game's own words, "setted" and all
    MusicScript::Refresh(volume);
}

void ConsoleScript::fpsLock() {
    int n = 0;
    if (!hasValue() || !parseWholeNumber(value(), n) || n < kLowestFpsLock) return;
    prefs().set(keys::kFpsLock, n);
    ConsolePrint("Fps lock setted to " + value());  // the game's own words, "setted" and all
}

void ConsoleScript::fpsShow() {
    int n = 0;
    if (!hasValue() || !parseWholeNumber(value(), n)) return;
    prefs().set(keys::kShowFps, n);
}

void ConsoleScript::module() {
    Store& s = prefs();
    if (!hasValue()) {
        ConsolePrint("Using: 'module [MODULE_ID]' to set module with MODULE_ID value.");
        ConsolePrint("Available modules list: ");
        for (int n = 0; n < kModuleCount; ++n)
            if (s.get(keys::moduleKey(n)) == 1 && static_cast<std::size_t>(n) < Modules.size())
                ConsolePrint(Modules[static_cast<std::size_t>(n)]);
        return;
    }
    const std::string typed = value();
    if (s.getInt("Module" + typed) != 1) {  // the typed text as it stands: 03 is not 3
        ConsolePrint("Module not found!");
        return;
    }
    int n = 0;
    if (!parseWholeNumber(typed, n)) return;
    s.set(keys::kActiveModule, n);
    ConsolePrint("Module " + typed + " setted!");  // the game's own words, "setted" and all
}

void ConsoleScript::branchDelete() {
    Store& s = prefs();
    if (!hasValue()) return denied();
    const std::string code = value();  // as typed: s1 is not S1
    if (s.getInt(code) == 1 || s.get(keys::canDeleteKey(code)) != 1) return denied();
    const float price = s.get(keys::kDestroyMultiple) * kBranchPriceUnit;
    const float units = s.get(keys::kUnitCount);
    if (units < price) {
        ConsolePrint("Not enough Units!");
        return;
    }
    s.set(keys::kUnitCount, units - price);
    ConsolePrint(fmt::format("Branch {0} was deleted succesfully. \nIt cost {1} units", code, formatFloat(price)));  // "succesfully": the game's text as it stands
    s.set(keys::kDestroyMultiple, s.get(keys::kDestroyMultiple) + kBranchPriceStep);
    s.setInt(code, 1);
}

void ConsoleScript::explorer() {
    engine().loadSceneAsync(kExplorerScene);
}

void ConsoleScript::find() {
    const Store& s = prefs();
    ConsolePrint("Remaining files at branches: ");
    for (const std::string& code : files_branches)
        if (s.get(keys::grayKey(code)) != 1) ConsolePrint(code);
}

void ConsoleScript::update() {
    const Input& in = engine().input();
    if (in.keyDown(Key::Up) && back_ + 1 < output_.lineCount()) ++back_;
    if (in.keyDown(Key::Down) && back_ > 0) --back_;
}

void ConsoleScript::lateUpdate() {
    if (output_.version() == shownVersion_ && back_ == shownBack_) return;
    Text* t = ConsoleText.get();
    if (!t) return;
    const std::string_view shown = output_.tail(OutputRows, OutputColumns, back_);
    t->text.assign(shown.data(), shown.size());
    shownVersion_ = output_.version();
    shownBack_ = back_;
}

}  // namespace af
