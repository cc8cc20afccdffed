// Every scene of the game, in both languages and under the glitch, read as a player reads
// it: the real binary plays each scene into the states a player meets there, and the play
// script's layout check fails on any text outside its box, its panel or the screen, over
// another text or a box it does not belong to, or wrapped so that one short word is left
// alone on a line.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/app/child_process.h"

namespace af {
namespace {

namespace fs = std::filesystem;

struct SceneStates {
    int index;
    const char* name;
    std::string script;  // after the scene is loaded; every "check layout" line is a state
};

// Stands for the installer's button of the language in force: three presses of it start
// the installation.
constexpr const char* kLanguageButton = "LANGUAGE";

// A run: as loaded, running, paused, and its end panel.
std::string runStates() {
    return "wait 1\ncheck layout\nkey tap space\nwait 1.5\ncheck layout\nclick PauseButton\nframes 20\ncheck layout\n"
           "click ResumeButton\nframes 20\nwait 25\ncheck layout\n";
}

const std::vector<SceneStates>& scenes() {
    static const std::vector<SceneStates> list = {
        {0, "Launch", "wait 1\ncheck layout\nwait 5\ncheck layout\n"},
        {1, "ZIKU_ARKADE",
         "set int Loaded 0\nload 1\nwait 1\ncheck layout\nclick LANGUAGE\nframes 5\ncheck layout\n"
         "click LANGUAGE\nframes 5\nclick LANGUAGE\nframes 10\ncheck layout\nclick ErrorIgnore\n"
         "wait 3\ncheck layout\nwait 6\ncheck layout\n"},
        {2, "arc_TEMP0", runStates()},
        {3, "Loading", "wait 0.5\ncheck layout\n"},
        {4, "Tutorial",
         "wait 1\ncheck layout\nkey tap space\nwait 40\ncheck layout\nclick TutorialContinue\nwait 3\n"
         "key tap space\nwait 40\ncheck layout\n"},
        {5, "S", runStates()},
        {6, "S1", runStates()},
        {7, "S2", runStates()},
        {8, "A", runStates()},
        {9, "A1", runStates()},
        {10, "MainMenu",
         "wait 0.5\ncheck layout\nclick OK\nframes 2\nclick Arc_S1\nframes 20\ncheck layout\nclick BuyButton\n"
         "frames 5\ncheck layout\nclick Arc_S\nframes 20\nclick BuyButton\nframes 5\ncheck layout\n"
         "click CloseInfo\nframes 5\nclick ResetButton\nframes 5\ncheck layout\nclick ResetNo\nframes 5\n"
         "click TerminalButton\nframes 5\ntype CommandInput help\nclick SendButton\nframes 5\ncheck layout\n"
         "type CommandInput \"a line far longer than the field, typed on and on until it would run off the "
         "screen, over the output and beyond the send button, as a player who leans on the keyboard would\"\n"
         "frames 5\ncheck layout\n"},
        {11, "A11", runStates()},
        {12, "A11_end", "wait 1\ncheck layout\nwait 10\ncheck layout\n"},
        {13, "Explorer", "wait 0.5\ncheck layout\nclick File_S\nframes 5\ncheck layout\n"},
        {14, "Lounge", "wait 1\ncheck layout\n"},
    };
    return list;
}

class Layout : public ::testing::TestWithParam<SceneStates> {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("arcflip-layout-" + std::to_string(::getpid()) + "-" + GetParam().name);
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    // The script's failure, empty when every state passed.
    std::string play(const std::string& lang, bool glitch) {
        const SceneStates& sc = GetParam();
        // A save well into the game: units to spend, one arc bought and completed, a file
        // found, the frame counter on; the glitch is met on the map in the second act.
        std::string script = "set string lang " + lang +
                             "\nset int Loaded 1\nset int show_fps 1\nset int tryCount 1\nset float UnitCount 120\n"
                             "set int arc_TEMP0completed 1\nset int Files 1\nset int SGray 1\nset int Ability 2\n";
        if (glitch) script += "set int Act2 1\nload MainMenu\nframes 10\n";
        std::string states = sc.script;
        const std::string button = lang == "ENG" ? "EnglishButton" : "RussianButton";
        for (std::size_t at; (at = states.find(kLanguageButton)) != std::string::npos;)
            states.replace(at, std::string(kLanguageButton).size(), button);
        script += "load " + std::to_string(sc.index) + "\n" + states + "quit\n";
        const fs::path file = dir / (lang + (glitch ? "-glitch" : "") + ".play");
        std::ofstream(file) << script;
        const auto r = test::runToEnd({ARCFLIP_BIN, "--headless", "--store", ":memory:", "--seed", "5", "--script",
                                       file.string()},
                                      "", 240);
        if (!r.finished) return "did not finish: " + r.err;
        if (r.exitCode == 0) return "";
        return r.err.empty() ? r.out : r.err;
    }

    fs::path dir;
};

TEST_P(Layout, EveryStateReadsCleanlyInBothLanguagesAndUnderTheGlitch) {
    for (const char* lang : {"ENG", "Standard"})
        for (bool glitch : {false, true}) {
            const std::string failure = play(lang, glitch);
            EXPECT_EQ(failure, "") << GetParam().name << " in " << lang << (glitch ? " under the glitch" : "");
        }
}

INSTANTIATE_TEST_SUITE_P(Scenes, Layout, ::testing::ValuesIn(scenes()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace af
