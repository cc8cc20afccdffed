// The whole game from its first start, played by scripts through the real binary on one
// save: the launch screen, the installer, the tutorial, the first arc; then a second
// launch of the same save, which resumes without the installer.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tests/e2e/game_play.h"

namespace af {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Drives the game from launch screen to arc with long scripts, then checks the dumps they wrote on
// the way. Each case calls play twice, and both calls use the fixture's default save in the case's
// own folder, so the second process starts from what the first one stored. A script runs to its
// end before any assertion looks at a dump, so dumps need names of their own within a case: a
// later one of the same name would replace the earlier.
class FirstStart : public test::GamePlay {
protected:
    test::RunResult play(const std::string& script, int seed = 5) { return run(script, seed); }
    json store(const std::string& name) { return readJson(name); }
    // The scene dump by object name (the last of a name wins), plus the scene most of its
    // objects are in (an object that survives scene changes keeps its own).
    std::map<std::string, json> scene(const std::string& name, std::string* sceneName = nullptr) {
        std::ifstream in(dir / name);
        std::map<std::string, json> out;
        std::map<std::string, int> count;
        for (std::string line; std::getline(in, line);) {
            if (line.empty()) continue;
            json o = json::parse(line);
            // Counts before the map drops repeated names, so every dumped object has its vote on
            // the scene, even one whose name comes again.
            ++count[o["scene"].get<std::string>()];
            out[o["name"]] = o;
        }
        if (sceneName) {
            // Callers reuse one string for many dumps; clearing it makes an empty dump give ""
            // instead of the scene read before.
            sceneName->clear();
            int most = 0;
            // The comparison is strict and the map runs in name order, so a tie goes to the first
            // name: two objects each in Launch and S give Launch.
            for (const auto& [s, n] : count)
                if (n > most) most = n, *sceneName = s;
        }
        return out;
    }
    // The placeholders turn a missing object or text into a failed comparison that says which it
    // was, instead of an exception that ends the case.
    static std::string text(const std::map<std::string, json>& s, const std::string& name) {
        auto it = s.find(name);
        return it == s.end() ? "(missing)" : it->second.value("text", "(no text)");
    }
};

// Three tutorial runs, each lost by waiting, each followed by its message and a continue.
std::string tutorialRuns(const std::function<std::string(int)>& afterLoss) {
    std::string s;
    for (int run = 1; run <= 3; ++run) {
        // The tap starts the run and ninety seconds are enough to lose it. The caller's lines go
        // in before the continue click, while the message is still up. They must end with a
        // newline, as dump's do, or the click would run on from their last line.
        s += "key tap space\nwait 90\n" + afterLoss(run) + "click TutorialContinue\nframes 3\n";
    }
    return s;
}

TEST_F(FirstStart, FromTheLaunchScreenToTheFirstArcAndBack) {
    // The first waits stand on either side of the launch screen's five seconds: at 4.9 the dump
    // must still show Launch, at 5.1 ZIKU_ARKADE. The store dump held.json is taken three seconds
    // into the open error box and before ErrorIgnore, which is what lets it show that the
    // installation waits for that click.
    std::string script = "frames 2\n" + dump("scene", "launch.scene") +
                         "click StartButton\n"
                         "wait 4.9\n" +
                         dump("scene", "waiting.scene") +
                         "wait 0.2\n" +
                         dump("scene", "boot.scene") +
                         "click EnglishButton\nframes 1\n" + dump("scene", "press1.scene") +
                         "click EnglishButton\nframes 1\n"
                         "click EnglishButton\nframes 1\n" +
                         dump("scene", "error.scene") +
                         "wait 3\n" +
                         dump("store", "held.json") +
                         "click ErrorIgnore\n"
                         "wait 6.6\n" +
                         dump("store", "installed.json") + dump("scene", "installed.scene") +
                         // The story, then the tutorial.
                         "wait 10.5\n" + dump("scene", "tutorial.scene");
    script += tutorialRuns([&](int run) { return dump("scene", "loss" + std::to_string(run) + ".scene"); });
    // The units are set only after the lost run's dumps and the restart, so lost.json keeps what
    // the runs really paid. With Room_MainMenu chosen, ResumeButton leads to Loading instead of
    // back into the run. bought.json is written before PlayButton, so it shows the purchases apart
    // from what starting the arc stores.
    script += "wait 3\n" + dump("scene", "arc.scene") +
              "key tap space\n"
              "wait 90\n" +
              dump("store", "lost.json") + dump("scene", "lost.scene") +
              // Another run, paused: the pause menu's room "MainMenu" (bought with the units
              // a few more runs would pay), through "Loading", to the map.
              "click RestartButton\nframes 3\n"
              "set float UnitCount 500\n"
              "click PauseButton\nframes 3\n"
              "click Room_MainMenu\nframes 1\n"
              "click ResumeButton\nframes 3\n" +
              dump("scene", "loading.scene") + "wait 2.5\n" + dump("scene", "map.scene") +
              // An arc bought on the map's panel and started from it.
              "click Arc_S\nframes 30\nclick BuyButton\nframes 10\n" + dump("store", "bought.json") +
              "click PlayButton\nwait 3\n" + dump("scene", "started.scene") + dump("store", "started.json") +
              "quit\n";
    const auto first = play(script);
    ASSERT_TRUE(first.finished) << first.err;
    ASSERT_EQ(first.exitCode, 0) << first.err;

    // Filled only by the calls that pass it; a call without it leaves the scene name of an earlier
    // dump here.
    std::string in;
    auto launch = scene("launch.scene", &in);
    EXPECT_EQ(in, "Launch");
    EXPECT_TRUE(shown(launch, "StartButton"));
    EXPECT_TRUE(shown(launch, "LangEnglish"));
    EXPECT_TRUE(shown(launch, "LangRussian"));
    EXPECT_FALSE(shown(launch, "LoadingIndicator"));

    auto waiting = scene("waiting.scene", &in);
    EXPECT_EQ(in, "Launch") << "five seconds after the start button";
    EXPECT_TRUE(shown(waiting, "LoadingIndicator"));

    auto boot = scene("boot.scene", &in);
    EXPECT_EQ(in, "ZIKU_ARKADE");
    EXPECT_TRUE(shown(boot, "EnglishButton"));
    EXPECT_TRUE(shown(boot, "RussianButton"));
    EXPECT_FALSE(shown(boot, "ErrorBox"));
    // Three presses start the installation, so after the first one the toaster shows the two still
    // to come.
    EXPECT_EQ(text(scene("press1.scene"), "Toaster"), "2");

    auto error = scene("error.scene", &in);
    EXPECT_TRUE(shown(error, "ErrorBox"));
    EXPECT_TRUE(shown(error, "ErrorIgnore"));
    EXPECT_TRUE(shown(error, "ErrorDelete"));
    EXPECT_EQ(text(error, "BootConsole"), "\n Download started.");

    const json held = store("held.json");
    EXPECT_EQ(held["Module0"]["value"], 1);
    // Absence is asked with contains because a const json must not be indexed by a key it lacks.
    EXPECT_FALSE(held.contains("Loaded")) << "the error box holds the installation";
    EXPECT_FALSE(held.contains("FpsLock"));

    const json installed = store("installed.json");
    // Whole entries are compared so that the type counts too: json holds 1 and 1.0 equal, and only
    // the type field tells a stored int from a float.
    EXPECT_EQ(installed["Loaded"], (json{{"type", "int"}, {"value", 1}}));
    EXPECT_EQ(installed["SavedLVL"], (json{{"type", "string"}, {"value", "arc_TEMP0"}}));
    EXPECT_EQ(installed["graphics"], (json{{"type", "string"}, {"value", "2"}}));
    EXPECT_EQ(installed["FpsLock"], (json{{"type", "int"}, {"value", 999}}));
    EXPECT_EQ(installed["MusicVolume"], (json{{"type", "float"}, {"value", 1.0}}));
    EXPECT_EQ(installed["SoundVolume"], (json{{"type", "float"}, {"value", 1.0}}));
    EXPECT_EQ(installed["lang"]["value"], "ENG");
    EXPECT_EQ(installed["firstStart"]["value"], 1);
    auto done = scene("installed.scene");
    EXPECT_EQ(text(done, "BootConsole"), "\n Connecting...");
    EXPECT_TRUE(shown(done, "Story"));
    EXPECT_FALSE(shown(done, "Window")) << "an installed boot screen hides the installer";

    // Called only for the scene name it puts into the string; the objects are not needed.
    scene("tutorial.scene", &in);
    EXPECT_EQ(in, "Tutorial");
    // The empty first entry lets the run number, which starts at 1, serve as the index.
    const char* messages[] = {"", "Lost one.", "Better.", "Test complete."};
    for (int run = 1; run <= 3; ++run) {
        auto loss = scene("loss" + std::to_string(run) + ".scene", &in);
        EXPECT_EQ(in, "Tutorial") << "run " << run;
        EXPECT_TRUE(shown(loss, "TutorialContinue")) << "run " << run;
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test: whatever follows "Better." is left free. A missing message reads "(missing)" and
        // fails.
        EXPECT_EQ(text(loss, "TutorialMessage").rfind(messages[run], 0), 0u) << text(loss, "TutorialMessage");
        EXPECT_EQ(shown(loss, "TutorialLight"), run >= 2) << "run " << run;
    }

    scene("arc.scene", &in);
    EXPECT_EQ(in, "arc_TEMP0") << "the tutorial hands over to the boot screen, which connects";
    const json lost = store("lost.json");
    // Three tutorial runs and the one lost in arc_TEMP0 make four.
    EXPECT_EQ(lost["tryCount"]["value"], 4);
    EXPECT_EQ(lost["local"]["value"], "arc_TEMP0");
    EXPECT_EQ(lost["LVL"]["value"], "ZIKU_ARKADE") << "a later launch goes through the boot screen";
    EXPECT_TRUE(shown(scene("lost.scene"), "GameOver"));

    scene("loading.scene", &in);
    EXPECT_EQ(in, "Loading");
    auto map = scene("map.scene", &in);
    EXPECT_EQ(in, "MainMenu");
    EXPECT_TRUE(shown(map, "Arc_S"));
    const json bought = store("bought.json");
    EXPECT_EQ(bought["MainMenu"]["value"], 1) << "the room was bought";
    EXPECT_EQ(bought["Savailable"]["value"], 1) << "the arc was bought";
    // An upper bound, not the exact prices: the room and the arc together must have taken more
    // than 50 of the 500 units.
    EXPECT_LT(bought["UnitCount"]["value"].get<double>(), 500 - 50);
    scene("started.scene", &in);
    EXPECT_EQ(in, "S");
    const json started = store("started.json");
    EXPECT_EQ(started["SavedLVL"]["value"], "MainMenu");
    // 5 is the index by which layout_test.cpp loads S. SavedLVL still names the map here, yet the
    // relaunch below lands in S.
    EXPECT_EQ(started["SavedScene"]["value"], 5) << "the arc is the resume point";
    EXPECT_EQ(started["local"]["value"], "S");

    // The same save, launched again: no start button, no installer, back where the player was.
    const auto second = play("frames 2\n" + dump("scene", "relaunch.scene") + "wait 5.1\n" +
                             dump("scene", "reboot.scene") + "wait 2.5\n" + dump("scene", "resumed.scene") +
                             dump("store", "resumed.json") + "quit\n");
    // This launch clicks nothing: 5.1 seconds carry it past the launch screen by itself, and 2.5
    // more let the boot screen connect and hand over to the arc.
    ASSERT_TRUE(second.finished) << second.err;
    ASSERT_EQ(second.exitCode, 0) << second.err;
    auto relaunch = scene("relaunch.scene", &in);
    EXPECT_EQ(in, "Launch");
    EXPECT_FALSE(shown(relaunch, "StartButton"));
    EXPECT_FALSE(shown(relaunch, "LangChoice"));
    EXPECT_TRUE(shown(relaunch, "LoadingIndicator"));
    auto reboot = scene("reboot.scene", &in);
    EXPECT_EQ(in, "ZIKU_ARKADE");
    EXPECT_FALSE(shown(reboot, "Window"));
    EXPECT_FALSE(shown(reboot, "EnglishButton"));
    EXPECT_EQ(text(reboot, "BootConsole"), "\n Connecting...");
    scene("resumed.scene", &in);
    EXPECT_EQ(in, "S") << "back in the arc the player left";
    EXPECT_GE(store("resumed.json")["tryCount"]["value"].get<int>(), 4) << "nothing was reset";
    EXPECT_EQ(store("resumed.json")["Savailable"]["value"], 1);
}

// Quits eight seconds after ErrorIgnore, which is inside the story: the case above finds the story
// showing at 6.6 seconds and the tutorial only 10.5 seconds later. Russian is pressed four times,
// one more than English there, because the first press only changes the language.
TEST_F(FirstStart, AFirstStartLeftDuringTheStoryResumesAtTheTutorial) {
    const auto first = play("frames 2\nclick StartButton\nwait 5.1\n"
                            "click RussianButton\nframes 1\n"  // English was in force: the count starts over
                            "click RussianButton\nframes 1\nclick RussianButton\nframes 1\nclick RussianButton\n"
                            "frames 1\nclick ErrorIgnore\nwait 8\n" +
                            dump("store", "story.json") + "quit\n");
    ASSERT_TRUE(first.finished) << first.err;
    ASSERT_EQ(first.exitCode, 0) << first.err;
    const json story = store("story.json");
    EXPECT_EQ(story["lang"]["value"], "Standard");
    EXPECT_EQ(story["Loaded"]["value"], 1);
    // The resume point is already the tutorial while the story still plays. So the second launch
    // goes there straight from the launch screen, and 5.1 seconds are enough, where a save whose
    // LVL is ZIKU_ARKADE would then be in the boot screen.
    EXPECT_EQ(story["LVL"]["value"], "Tutorial");

    const auto second = play("frames 2\n" + dump("scene", "relaunch.scene") + "wait 5.1\n" +
                             dump("scene", "resumed.scene") + "quit\n");
    ASSERT_TRUE(second.finished) << second.err;
    ASSERT_EQ(second.exitCode, 0) << second.err;
    std::string in;
    EXPECT_FALSE(shown(scene("relaunch.scene", &in), "StartButton"));
    EXPECT_EQ(in, "Launch");
    auto resumed = scene("resumed.scene", &in);
    EXPECT_EQ(in, "Tutorial");
    // The second script presses no language button, so the Russian text can come only from the
    // lang kept in the save.
    EXPECT_EQ(text(resumed, "TutorialTitle"), "ТЕСТОВЫЙ ПОЛЁТ") << "built in the language in force";
    EXPECT_EQ(text(resumed, "Hint"), "НАЖМИ, ЧТОБЫ НАЧАТЬ");
}

}  // namespace
}  // namespace af
