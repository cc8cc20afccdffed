// The world map played through the real binary: the terminal's commands, buying and
// playing an arc from the panel, and a room bought in a run's pause menu.
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/e2e/game_play.h"

namespace af {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Plays a script through the game and then judges the files it dumped. The process has ended by
// the time anything is checked, so whatever a test wants to know must be dumped at the right
// moment of its script.
class MapPlay : public test::GamePlay {
protected:
    // The seed is fixed at 3 to keep the script's random choices the same from run to run. It
    // returns void because the ASSERT macros leave the function with a bare return.
    void play(const std::string& script) {
        const auto r = run(script, 3);
        ASSERT_TRUE(r.finished) << r.err;
        ASSERT_EQ(r.exitCode, 0) << r.err;
    }
    json store(const std::string& name) { return readJson(name); }
    std::vector<json> scene(const std::string& name) { return readLines(name); }
    // The length is compared first because the subtraction is unsigned: a text shorter than the
    // tail would wrap round to a huge offset.
    static bool endsWith(const std::string& s, const std::string& tail) {
        return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
    }
};

TEST_F(MapPlay, TerminalCommandsAnswerInTheOutputAndReachTheStore) {
    // One command typed into the terminal. The step's index names its dump, so step 4 is read back
    // from step4.scene.
    struct Step {
        std::string before;  // script lines first, if any
        std::string line;
        std::string reply;
    };
    const std::string denied = "\nyou don't have enough permissions to execute this command.";
    // The order matters, since the steps share one session and one store. The same command is
    // tried on both sides of its condition: "module 3" is denied until the two values set ahead of
    // it are there, "branch_delete S" works once and is then denied, and "find" is denied until
    // Act2 and S1Gray are set.
    const std::vector<Step> steps = {
        {"", "help",
         "\navailable commands list:\nclear\nhelp\nexit\ngraphics_preset (0,1,2)\nsounds_volume (0-100)"
         "\nmusic_volume (0-100)\nfps_lock (15-999)\nfps_show (0,1)"},
        {"", "music_volume 150", "\nMusic volume was setted to 150%"},
        {"", "fps_lock 11", "\nFps lock setted to 11"},
        {"", "module 3", denied},
        {"set int ModulesOpened 1\nset int Module3 1\n", "module 3", "\nModule 3 setted!"},
        {"", "branch_delete S", "\nBranch S was deleted succesfully. \nIt cost 0 units"},
        {"", "branch_delete S", denied},
        {"", "find", denied},
        {"set int Act2 1\nset int S1Gray 1\n", "find", "\nRemaining files at branches: \nS\nS2\nA\nA1\nA11"},
    };
    // The language is set before the map loads because the replies below are compared as English
    // text.
    std::string script = "set string lang ENG\nset float UnitCount 10\nload MainMenu\nframes 3\nclick TerminalButton\nframes 2\n";
    for (std::size_t i = 0; i < steps.size(); ++i) {
        // A non-empty setup ends with its own newline, so it can be put in front of the type line
        // as it is.
        script += steps[i].before;
        // The command is quoted because it may hold a space, as in "fps_lock 11".
        script += "type CommandInput \"" + steps[i].line + "\"\nclick SendButton\nframes 2\n";
        script += "dump scene " + path("step" + std::to_string(i) + ".scene") + "\n";
        if (i == 0) script += "screenshot " + path("terminal.png") + "\n";
    }
    // Enter sends as the button does.
    script += "type CommandInput clear\nkey tap enter\nframes 3\ndump scene " + path("clear.scene") + "\n";
    // The map is dumped in the same session with no reload, so the deleted branch has to disappear
    // from the map already on screen.
    script += "dump store " + path("store.json") + "\nframes 3\ndump scene " + path("map.scene") + "\nquit\n";
    play(script);

    for (std::size_t i = 0; i < steps.size(); ++i) {
        const auto objects = scene("step" + std::to_string(i) + ".scene");
        // The dump stays in a named local because the object found in it is still read in the
        // lines below.
        const json* out = object(objects, "ConsoleOutput");
        ASSERT_NE(out, nullptr);
        const std::string text = (*out)["text"];
        // Compares the tail, as the output keeps what came before. The echoed command is part of
        // the tail: the second "branch_delete S" must end in the refusal, so the success left by
        // the first one can't pass for it.
        EXPECT_TRUE(endsWith(text, "\n   >   " + steps[i].line + steps[i].reply)) << steps[i].line << "\n" << text;
    }
    // After clearing, the whole text is compared and not its tail, so a leftover of the earlier
    // commands would fail here.
    EXPECT_EQ((*object(scene("clear.scene"), "ConsoleOutput"))["text"], ":D");
    const json s = store("store.json");
    // The percentage is stored as a factor: 150 / 100 = 1.5.
    EXPECT_EQ(s["MusicVolume"]["value"].get<double>(), 1.5);
    EXPECT_EQ(s["FpsLock"]["value"], 11);
    EXPECT_EQ(s["ActiveModule"]["value"], 3);
    // The script never sets S or DestroyMultiple, so both values were written by the game itself.
    EXPECT_EQ(s["S"]["value"], 1);
    EXPECT_EQ(s["DestroyMultiple"]["value"].get<double>(), 5.0);
    // Still the 10 units set at the start, in line with the reply that the deletion cost 0.
    EXPECT_EQ(s["UnitCount"]["value"].get<double>(), 10.0);
    const auto map = scene("map.scene");
    EXPECT_EQ((*object(map, "Arc_S"))["activeInHierarchy"], false) << "the deleted branch left the map";
    EXPECT_EQ((*object(map, "Arc_S1"))["activeInHierarchy"], true);
}

TEST_F(MapPlay, BuyingAnArcAndPlayingItFromThePanel) {
    // The balance equals the price the panel shows, 100 units, to test the boundary. The store is
    // dumped two frames after Play, before the wait that lets the arc's scene come up.
    play("set string lang ENG\nset float UnitCount 100\nload MainMenu\nframes 3\n"
         "click Arc_S\nframes 20\n"
         "screenshot " + path("panel.png") + "\n"
         "dump scene " + path("closed.scene") + "\n"
         "click BuyButton\nframes 3\n"
         "dump scene " + path("bought.scene") + "\ndump store " + path("bought.json") + "\n"
         "click PlayButton\nframes 2\n"
         "dump store " + path("playing.json") + "\n"
         "wait 1\ndump scene " + path("arc.scene") + "\nquit\n");
    const auto closed = scene("closed.scene");
    // The panel before the purchase: it shows the price as the status and offers Buy in place of
    // Play. After the purchase the two buttons must have changed places.
    EXPECT_EQ((*object(closed, "ArcInfoID"))["text"], "S");
    EXPECT_EQ((*object(closed, "ArcInfoStatus"))["text"], "100 units");
    EXPECT_EQ((*object(closed, "ArcInfoScore"))["text"], "0");
    EXPECT_EQ((*object(closed, "BuyButton"))["activeInHierarchy"], true);
    EXPECT_EQ((*object(closed, "PlayButton"))["activeInHierarchy"], false);

    const json bought = store("bought.json");
    EXPECT_EQ(bought["UnitCount"]["value"].get<double>(), 0.0) << "exactly the price is enough";
    // Ownership is kept under the arc's id followed by "available", here "S" + "available".
    EXPECT_EQ(bought["Savailable"]["value"], 1);
    const auto after = scene("bought.scene");
    EXPECT_EQ((*object(after, "PlayButton"))["activeInHierarchy"], true);
    EXPECT_EQ((*object(after, "BuyButton"))["activeInHierarchy"], false);

    // Pressing Play on S saves the name of the scene being left, not of the arc about to start.
    EXPECT_EQ(store("playing.json")["SavedLVL"]["value"], "MainMenu");
    const auto arc = scene("arc.scene");
    ASSERT_NE(object(arc, "TapArea"), nullptr);
    EXPECT_EQ((*object(arc, "TapArea"))["scene"], "S") << "the arc just bought";
    ASSERT_NE(object(arc, "DownloadScreen"), nullptr) << "its file waits under a download screen";
    EXPECT_EQ((*object(arc, "DownloadScreen"))["active"], false);
    // A null result means the object is missing from the dump altogether, which is stronger than
    // being inactive.
    EXPECT_EQ(object(arc, "ArcInfo"), nullptr) << "the map is gone";
}

TEST_F(MapPlay, PauseMenuSellsTheMapRoomAndLeadsThereThroughLoading) {
    // Tries the purchase on both sides of its limit in one session: 50 units are refused and 50.5
    // are enough. Unlike an arc on the map, the room needs more than its price.
    play("set string lang ENG\nset int Loaded 1\nset float UnitCount 50\nload arc_TEMP0\nframes 3\n"
         "click PauseButton\nframes 20\n"
         "click Room_MainMenu\nframes 2\n"  // exactly the price: refused
         "dump store " + path("refused.json") + "\n"
         "set float UnitCount 50.5\nclick Room_MainMenu\nframes 2\n"
         "screenshot " + path("pause.png") + "\n"
         "dump store " + path("bought.json") + "\n"
         "click ResumeButton\nframes 2\n"
         "dump scene " + path("loading.scene") + "\n"
         "wait 12\ndump scene " + path("map.scene") + "\nquit\n");
    const json refused = store("refused.json");
    EXPECT_EQ(refused["UnitCount"]["value"].get<double>(), 50.0);
    // A refused purchase must leave no key at all, not even one holding 0.
    EXPECT_FALSE(refused.contains("MainMenu"));
    const json bought = store("bought.json");
    // 50.5 - 50 = 0.5, so the price was taken once and the fraction kept.
    EXPECT_EQ(bought["UnitCount"]["value"].get<double>(), 0.5);
    EXPECT_EQ(bought["MainMenu"]["value"], 1);
    const auto loading = scene("loading.scene");
    ASSERT_FALSE(loading.empty());
    // What survives scene changes (the advertising manager) keeps the scene it came from.
    EXPECT_GT(std::count_if(loading.begin(), loading.end(), [](const json& o) { return o["scene"] == "Loading"; }), 0);
    // The run has been left by the time the loading scene is up, two frames after Resume.
    EXPECT_EQ(object(loading, "TapArea"), nullptr);
    const auto map = scene("map.scene");
    ASSERT_NE(object(map, "Arc_arc_TEMP0"), nullptr) << "arrived on the map";
    EXPECT_EQ((*object(map, "Arc_arc_TEMP0"))["scene"], "MainMenu");
}

TEST_F(MapPlay, FirstFileGrantsTheExplorerAndItLeadsBack) {
    // Visits the map twice, with the explorer in between, so that the message about files can be
    // seen on the first visit and missed on the second.
    play("set string lang ENG\nset int Files 1\nset int S1Gray 1\nload MainMenu\nframes 3\n"
         "dump scene " + path("map.scene") + "\n"
         "click TerminalButton\nframes 1\ntype CommandInput explorer\nclick SendButton\nframes 3\n"
         "dump scene " + path("explorer.scene") + "\n"
         "click File_S1\nframes 2\nscreenshot " + path("explorer.png") + "\n"
         "dump scene " + path("file.scene") + "\n"
         "click BackButton\nframes 3\ndump scene " + path("back.scene") + "\n"
         "dump store " + path("store.json") + "\nquit\n");
    const auto map = scene("map.scene");
    EXPECT_EQ((*object(map, "FilesMessage"))["activeInHierarchy"], true);
    EXPECT_EQ((*object(map, "File1"))["activeInHierarchy"], true);
    EXPECT_EQ((*object(map, "File2"))["activeInHierarchy"], false);
    // The script doesn't set AdminLVL, so the game granted it.
    EXPECT_EQ(store("store.json")["AdminLVL"]["value"], 1);
    ASSERT_NE(object(scene("explorer.scene"), "FileList"), nullptr);
    const auto file = scene("file.scene");
    EXPECT_EQ((*object(file, "FileName"))["text"], "S1.txt");
    EXPECT_EQ((*object(file, "FileCount"))["text"], "1 / 6");
    const auto back = scene("back.scene");
    ASSERT_NE(object(back, "Arc_S1"), nullptr);
    EXPECT_EQ((*object(back, "Arc_S1"))["scene"], "MainMenu");
    EXPECT_EQ((*object(back, "FilesMessage"))["activeInHierarchy"], false) << "shown once";
}

TEST_F(MapPlay, ResumeWithTheRoomOfTheRunUnpauses) {
    // The same clicks as in the pause menu test but without choosing a room: Resume then stays in
    // the run and goes through no loading scene.
    play("set string lang ENG\nload arc_TEMP0\nframes 3\nclick PauseButton\nframes 20\n"
         "click ResumeButton\nframes 2\ndump scene " + path("resumed.scene") + "\nquit\n");
    const auto s = scene("resumed.scene");
    EXPECT_EQ((*object(s, "PausePanel"))["activeInHierarchy"], false);
    EXPECT_EQ((*object(s, "TapArea"))["scene"], "arc_TEMP0");
}

}  // namespace
}  // namespace af
