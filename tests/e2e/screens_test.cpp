// The screens around the run played through the real binary: the map's panel after a
// purchase and its refusal, the abilities' fill over their whole cooldown, the level row
// raised by play, and a reset that leaves a first start behind.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "tests/e2e/game_play.h"

namespace af {
namespace {

using nlohmann::json;

class Screens : public test::GamePlay {
protected:
    void play(const std::string& script) {
        const auto r = run("set string lang ENG\nset int Loaded 1\n" + script + "quit\n", 3);
        ASSERT_TRUE(r.finished) << r.err;
        ASSERT_EQ(r.exitCode, 0) << r.err;
    }
    json store(const std::string& name) { return readJson(name); }
    std::vector<json> scene(const std::string& name) { return readLines(name); }
    // The first object of that name, or the first after `after` when given.
    static const json& object(const std::vector<json>& objects, const std::string& name, const std::string& after = "") {
        static const json none;
        bool seen = after.empty();
        for (const auto& o : objects) {
            if (seen && o["name"] == name) return o;
            if (!seen && o["name"] == after) seen = true;
        }
        ADD_FAILURE() << "no object " << name << (after.empty() ? "" : " after " + after);
        return none;
    }
};

TEST_F(Screens, ThePanelReadsAPurchaseAtOnceAndARefusalShowsOnThePrice) {
    play("set float UnitCount 120\nload MainMenu\nframes 3\n"
         "click Arc_S\nframes 20\nclick BuyButton\nframes 1\n"
         "dump scene " + path("bought.scene") + "\n"
         "click Arc_S1\nframes 20\nclick BuyButton\nframes 3\n"
         "dump scene " + path("refused.scene") + "\ndump store " + path("refused.json") + "\n"
         "screenshot " + path("refused.png") + "\nwait 2\n"
         "dump scene " + path("after.scene") + "\n");
    // The frame after the tap: status, action and the arc's own button say it is open.
    const auto bought = scene("bought.scene");
    EXPECT_EQ(object(bought, "ArcInfoStatus")["text"], "available");
    EXPECT_EQ(object(bought, "ArcInfoName")["text"], "STATIC");
    EXPECT_EQ(object(bought, "ArcInfoID")["text"], "S");
    EXPECT_EQ(object(bought, "PlayButton")["activeInHierarchy"], true);
    EXPECT_EQ(object(bought, "BuyButton")["activeInHierarchy"], false);
    EXPECT_EQ(object(bought, "Note", "Arc_S")["text"], "OPEN");
    EXPECT_EQ(object(bought, "Label", "Arc_S")["text"], "STATIC");
    EXPECT_EQ(object(bought, "ArcId", "Arc_S")["text"], "S");
    EXPECT_EQ(object(bought, "Note", "Arc_S1")["text"], "250 UNITS") << "20 units left: the next is locked";

    // 20 units against 250: nothing is bought, no text appears, the price turns red and
    // the buy control moves off its place, both coming back.
    const json refused = store("refused.json");
    EXPECT_EQ(refused["UnitCount"]["value"].get<double>(), 20.0);
    EXPECT_FALSE(refused.contains("S1available"));
    const auto no = scene("refused.scene");
    EXPECT_EQ(object(no, "ArcInfoStatus")["text"], "250 units");
    const auto red = object(no, "ArcInfoStatus")["colour"];
    EXPECT_GT(red[0].get<double>(), 0.9);
    EXPECT_LT(red[1].get<double>(), 0.3);
    const double shaken = object(no, "BuyButton")["rect"][0].get<double>();
    const auto after = scene("after.scene");
    EXPECT_NE(shaken, object(after, "BuyButton")["rect"][0].get<double>());
    EXPECT_GT(object(after, "ArcInfoStatus")["colour"][1].get<double>(), 0.8) << "back to its own colour";
    EXPECT_EQ(object(after, "BuyButton")["activeInHierarchy"], true);
}

TEST_F(Screens, TheAbilityFillLastsTheWholeTenSecondCooldown) {
    play("set int Ability 2\nload arc_TEMP0\nframes 3\ngod on\nkey tap space\nframes 5\n"
         "click LaserButton\nframes 1\n"
         "wait 0.5\ndump scene " + path("s0.scene") + "\n"
         "wait 5\ndump scene " + path("s5.scene") + "\n"
         "wait 4.3\ndump scene " + path("s9.scene") + "\n"
         "wait 0.5\ndump scene " + path("s10.scene") + "\n");
    // Ready again only when the fill is gone: never a ready look that ignores presses.
    for (const char* at : {"s0.scene", "s5.scene", "s9.scene"}) {
        const auto s = scene(at);
        EXPECT_EQ(object(s, "LaserButton")["interactable"], false) << at;
        EXPECT_EQ(object(s, "Fill", "LaserButton")["activeInHierarchy"], true) << at;
    }
    const auto done = scene("s10.scene");
    EXPECT_EQ(object(done, "LaserButton")["interactable"], true);
    EXPECT_EQ(object(done, "Fill", "LaserButton")["activeInHierarchy"], false);
}

TEST_F(Screens, CompletingArcsRaisesTheLevelRowAndItsMessages) {
    play("load MainMenu\nframes 3\ndump scene " + path("fresh.scene") + "\n"
         "load arc_TEMP0\nframes 3\ngod on\nkey tap space\nwait 75\n"
         "dump store " + path("first.json") + "\n"
         "load MainMenu\nframes 5\ndump scene " + path("first.scene") + "\n"
         "load arc_TEMP0\nframes 3\nkey tap space\nwait 75\n"
         "load MainMenu\nframes 5\ndump scene " + path("again.scene") + "\n");
    const auto fresh = scene("fresh.scene");
    EXPECT_EQ(object(fresh, "Level0")["activeInHierarchy"], true);
    EXPECT_EQ(object(fresh, "Level1")["activeInHierarchy"], false);
    EXPECT_EQ(object(fresh, "Message0")["activeInHierarchy"], true);

    const json first = store("first.json");
    EXPECT_EQ(first["arc_TEMP0completed"]["value"], 1);
    EXPECT_EQ(first["Playerlvl"]["value"], 1);
    const auto after = scene("first.scene");
    EXPECT_EQ(object(after, "Level1")["activeInHierarchy"], true);
    EXPECT_EQ(object(after, "Level2")["activeInHierarchy"], false);
    EXPECT_EQ(object(after, "Message1")["activeInHierarchy"], true) << "the level's message, the one about files";
    EXPECT_EQ(object(after, "Note", "Arc_arc_TEMP0")["text"], "COMPLETED \u2713");
    // A second completion of the same arc raises nothing, and the message is not repeated.
    const auto again = scene("again.scene");
    EXPECT_EQ(object(again, "Level2")["activeInHierarchy"], false);
    EXPECT_EQ(object(again, "Message1")["activeInHierarchy"], false);
}

TEST_F(Screens, AResetLeavesAFirstStartWithNothingWrittenBack) {
    play("set float UnitCount 500\nset int Savailable 1\nset int A1available 1\nset int Files 6\nset int Act2 1\n"
         "set int Playerlvl 3\nload MainMenu\nframes 10\n"
         "dump scene " + path("glitched.scene") + "\n"
         "click ResetButton\nframes 2\nclick ResetYes\nframes 3\n"
         "dump store " + path("erased.json") + "\ndump scene " + path("launch.scene") + "\n"
         "wait 1\n");
    // The glitch was on before: every text an apology.
    EXPECT_EQ(object(scene("glitched.scene"), "Title")["text"], "sorry");
    // Afterwards only what a first launch itself writes is there: the language chosen and the
    // preset read back; no bought arc, no unit, no level.
    const json erased = store("erased.json");
    for (const auto& [key, value] : erased.items())
        EXPECT_TRUE(key == "lang" || key == "graphics") << key << " survived the reset";
    const auto launch = scene("launch.scene");
    for (const auto& o : launch) {
        EXPECT_EQ(o["scene"], "Launch") << o["name"] << " outlived the reset";
        if (o.contains("text")) {
            EXPECT_NE(o["text"], "sorry") << o["name"];
        }
    }
    EXPECT_EQ(object(launch, "StartButton")["scene"], "Launch");
}

// A link or --scene that opens an arc on a new save skips the launch screen, the only
// place that gives the language its first value: the end panel must still read in one
// language.
TEST_F(Screens, AnArcOpenedOnANewSaveReadsInOneLanguage) {
    std::ofstream(path("loss.play")) << "wait 1\nkey tap space\nwait 25\n" << dump("scene", "end.scene")
                                     << dump("store", "end.json") << "quit\n";
    const auto r = test::runToEnd({ARCFLIP_BIN, "--headless", "--store", path("save.db"), "--seed", "7", "--scene",
                             "arc_TEMP0", "--ads", "off", "--script", path("loss.play")},
                            "", 120);
    ASSERT_TRUE(r.finished) << r.err;
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(store("end.json")["lang"]["value"], "ENG");
    const auto objects = scene("end.scene");
    ASSERT_TRUE(object(objects, "FinalScore")["activeInHierarchy"].get<bool>()) << "the run was lost";
    for (const auto& o : objects) {
        if (!o.contains("text") || o["activeInHierarchy"] != true) continue;
        const std::string text = o["text"];
        // Cyrillic letters are two bytes led by 0xD0 or 0xD1 in UTF-8.
        const bool cyrillic = text.find('\xD0') != std::string::npos || text.find('\xD1') != std::string::npos;
        EXPECT_FALSE(cyrillic) << o["name"] << " reads \"" << text << "\"";
    }
}

}  // namespace
}  // namespace af
