// Play scripts run in-process against a small scene: words, commands, their failures.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/dump.h"
#include "app/script.h"
#include "run/avatar.h"
#include "platform/core/engine.h"
#include "platform/render/components.h"
#include "platform/render/ui_input.h"
#include "platform/store/store.h"

namespace af {
namespace {

// ---------------------------------------------------------------- words

struct SplitCase {
    const char* line;
    std::vector<std::string> words;
};

// GoogleTest finds this by its name and argument type. Without it a failing case would be shown as
// the raw bytes of the struct.
void PrintTo(const SplitCase& c, std::ostream* os) { *os << '[' << c.line << ']'; }

class SplitWords : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitWords, SplitsAsWritten) {
    std::vector<std::string> words;
    std::string error;
    ASSERT_TRUE(splitScriptLine(GetParam().line, words, error)) << error;
    EXPECT_EQ(words, GetParam().words);
}

// Quotes may open in the middle of a word and join what they hold to it: ab"c d"e is the one word
// abc de. A # starts a comment at the beginning of a word but not inside one, so a#b stays whole.
// A pair of quotes with nothing between gives an empty word, while an empty line gives no words.
// The carriage return of a CRLF line end is dropped.
INSTANTIATE_TEST_SUITE_P(
    Lines, SplitWords,
    ::testing::Values(SplitCase{"set int a 3", {"set", "int", "a", "3"}},
                      SplitCase{"  frames   2  ", {"frames", "2"}},
                      SplitCase{"set string k \"two  words\"", {"set", "string", "k", "two  words"}},
                      SplitCase{"type F \"line\\nbreak\"", {"type", "F", "line\nbreak"}},
                      SplitCase{"type F \"say \\\"hi\\\" \\\\\"", {"type", "F", "say \"hi\" \\"}},
                      SplitCase{"type F ab\"c d\"e", {"type", "F", "abc de"}},
                      SplitCase{"set string k \"\"", {"set", "string", "k", ""}},
                      SplitCase{"# only a comment", {}},
                      SplitCase{"quit # and a comment", {"quit"}},
                      SplitCase{"set string k a#b", {"set", "string", "k", "a#b"}},
                      SplitCase{"set string k \"# kept\"", {"set", "string", "k", "# kept"}},
                      SplitCase{"frames 1\r", {"frames", "1"}},
                      SplitCase{"", {}}));

TEST(SplitWordsErrors, UnterminatedQuoteIsRefused) {
    std::vector<std::string> words;
    std::string error;
    EXPECT_FALSE(splitScriptLine("type F \"open", words, error));
    EXPECT_NE(error.find("unterminated quote"), std::string::npos) << error;
}

// ---------------------------------------------------------------- running

// Counts the frames it was given and what the space key did in each.
class KeyWatch : public Behaviour {
public:
    // Must point at a list before the first frame, because update() writes through it without a
    // check.
    std::vector<std::string>* log = nullptr;
    // Adds one entry per frame even when the key did nothing, so the length of the log is the
    // number of frames run and an empty string is an idle frame.
    void update() override {
        const Input& in = engine().input();
        std::string s;
        if (in.keyDown(Key::Space)) s += "down ";
        if (in.key(Key::Space)) s += "held ";
        if (in.keyUp(Key::Space)) s += "up ";
        log->push_back(s);
    }
};

// The game as PlayScript sees it, cut down to an engine, a store and a frame counter. It keeps
// references, so both objects must outlive it.
class Host final : public ScriptHost {
public:
    Host(Engine& e, Store& s) : engine_(e), store_(s) {}
    Engine& engine() override { return engine_; }
    Store& store() override { return store_; }
    // A fixed length makes the frame count of a wait exact: 0.5 seconds are 30 frames.
    float frameSeconds() const override { return 1.0f / 60; }
    bool frame() override {
        // False tells the script that the game has ended. The counter starts at 0 and goes up, so
        // the default of -1 is not met and sets no limit.
        if (frames == stopAfter) return false;
        engine_.frame(frameSeconds());
        ++frames;
        return true;
    }
    // Fails each time with a fixed reason, which the case "screenshot shot.png" expects to find
    // after the command's name.
    bool screenshot(const std::string&, std::string& error) override {
        error = "no picture in this test";
        return false;
    }
    long long frames = 0;
    long long stopAfter = -1;

private:
    Engine& engine_;
    Store& store_;
};

struct Counts {
    int press = 0, release = 0, click = 0;
};

// Opens a new in-memory store for each test. The check is an EXPECT because an ASSERT returns
// without a value and does not compile in a function that has to return one.
std::unique_ptr<Store> memoryStore() {
    std::string error;
    auto s = Store::open(":memory:", error);
    EXPECT_TRUE(s) << error;
    return s;
}

// Runs script text against a small menu scene and records what it does in counts, keyLog, out and
// the store.
class Script : public ::testing::Test {
protected:
    void SetUp() override {
        // The number is the build index, which `load` accepts in place of the name. The gap
        // between 0 and 3 shows that it is not a position in the list.
        engine.registerScene("menu", 0, [this](Engine& e) { buildMenu(e); });
        engine.registerScene("empty", 3, [](Engine&) {});
        ASSERT_TRUE(engine.loadScene("menu"));
    }

    // Runs again on each load of the menu and makes new objects, so a test must look an object up
    // anew after a load. The callbacks write to the fixture, whose counts outlast the scene.
    void buildMenu(Engine& e) {
        SceneObject& play = e.create("Play");
        auto& r = play.add<UiRect>();
        r.anchoredPosition = {100, 50};
        r.size = {200, 80};
        play.add<Image>().color = {0.25f, 0.5f, 1, 1};
        auto& b = play.add<Button>();
        b.onPress.push_back([this] { ++counts.press; });
        b.onRelease.push_back([this] { ++counts.release; });
        b.onClick.push_back([this] { ++counts.click; });

        SceneObject& off = e.create("Off");
        off.add<UiRect>();
        off.add<Button>();
        // Inactive, so that `press Off` has an object that exists and is refused all the same.
        off.setActive(false);

        SceneObject& field = e.create("Field");
        field.add<UiRect>();
        field.add<InputField>();

        SceneObject& label = e.create("Label");
        // With its parent here and a local position of (1, 1, -1), Child must be dumped at world
        // position (2, 3, -1).
        label.setLocalPosition({1, 2, 0});
        auto& t = label.add<Text>();
        // The quotes make the dump prove that it escapes text for JSON.
        t.text = "hi \"there\"";
        t.color = {1, 0, 0, 0.5f};
        SceneObject& child = e.create("Child", &label);
        child.setLocalPosition({1, 1, -1});

        SceneObject& keys = e.create("Keys");
        keys.add<KeyWatch>().log = &keyLog;
    }

    // All calls in a test go to the same PlayScript, so what one run leaves on, such as `god on`,
    // still holds in the next.
    PlayScript::Outcome run(const std::string& text) {
        std::istringstream in(text);
        return script.run(in);
    }

    // `dump scene`, one parsed line per object name.
    std::map<std::string, nlohmann::json> sceneDump() {
        // Drops what earlier commands printed, so that just this dump is parsed below.
        out.str("");
        EXPECT_EQ(run("dump scene\n"), PlayScript::Outcome::Done) << script.failure();
        std::map<std::string, nlohmann::json> byName;
        std::istringstream lines(out.str());
        std::string line;
        while (std::getline(lines, line)) {
            // Each line is a complete JSON value of its own; the dump as a whole is not one
            // document.
            auto j = nlohmann::json::parse(line);
            // Two objects of the same name would fall together here, so the count in
            // DumpSceneListsEveryObjectWithWhatItHas relies on the names in the menu being
            // different.
            byName[j.at("name").get<std::string>()] = j;
        }
        return byName;
    }

    // The order of these members matters: they are built from top to bottom and destroyed in
    // reverse. ui and host refer to engine, host to the store, and script to host and out, so each
    // must come after what it uses.
    Engine engine;
    UiInput ui{engine};
    std::unique_ptr<Store> store = memoryStore();
    Host host{engine, *store};
    std::ostringstream out;
    PlayScript script{host, out};
    Counts counts;
    std::vector<std::string> keyLog;
};

// The keys are dumped sorted, not in the order they were set: name is set first but Ability is
// listed first. The float 0.1 must also come out as 0.1 and not as the longer decimal that its
// nearest binary value has.
TEST_F(Script, SetWritesEachTypeAndDumpListsThemSorted) {
    ASSERT_EQ(run("set string name \"a \\\"b\\\"\"\n"
                  "set float speeed 0.1\n"
                  "set int Ability -2147483648\n"
                  "dump store\n"),
              PlayScript::Outcome::Done)
        << script.failure();
    EXPECT_EQ(store->getInt("Ability"), INT32_MIN);
    EXPECT_FLOAT_EQ(store->getFloat("speeed"), 0.1f);
    EXPECT_EQ(store->getString("name"), "a \"b\"");
    EXPECT_EQ(out.str(),
              "{\"Ability\": {\"type\": \"int\", \"value\": -2147483648}, "
              "\"name\": {\"type\": \"string\", \"value\": \"a \\\"b\\\"\"}, "
              "\"speeed\": {\"type\": \"float\", \"value\": 0.1}}\n");
}

TEST_F(Script, SetReplacesTheTypeOfAKey) {
    ASSERT_EQ(run("set int k 5\nset string k five\n"), PlayScript::Outcome::Done) << script.failure();
    // The integer is gone, not kept beside the string: getInt gives 0 for a key that now holds
    // text.
    EXPECT_EQ(store->getInt("k"), 0);
    EXPECT_EQ(store->getString("k"), "five");
}

struct BadLine {
    const char* line;
    const char* reason;  // a part of the message
};

void PrintTo(const BadLine& c, std::ostream* os) { *os << '[' << c.line << ']'; }

// Takes the menu scene and the script from Script and adds one bad line per test, each on a fresh
// store and engine.
class ScriptBadLine : public Script, public ::testing::WithParamInterface<BadLine> {};

// A refused line must have no side effect: the scene is still the menu, the store is empty and no
// frame has run.
TEST_P(ScriptBadLine, FailsWithItsReasonAndChangesNothing) {
    std::string error;
    EXPECT_EQ(script.runLine(GetParam().line, error), PlayScript::Step::Failed);
    EXPECT_NE(error.find(GetParam().reason), std::string::npos) << "got: " << error;
    EXPECT_EQ(engine.activeScene(), "menu");
    EXPECT_EQ(dumpStore(*store), "{}");
    EXPECT_EQ(host.frames, 0);
}

// The numbers lie just past what is accepted or far beyond it. 2147483648 is one more than a
// 32-bit int holds, 1e99 is above the largest float of about 3.4e38, and 1e-50 is below the
// smallest of about 1.4e-45 and is refused rather than rounded to zero. Text with spaces needs
// quotes, so `type Field two words` has a word too many.
INSTANTIATE_TEST_SUITE_P(
    Lines, ScriptBadLine,
    ::testing::Values(BadLine{"jump", "unknown command 'jump'"},
                      BadLine{"set int a", "too few words"},
                      BadLine{"set int a 1 2", "too many words"},
                      BadLine{"set bool a 1", "int, float or string"},
                      BadLine{"set int a 12x", "not a whole number"},
                      BadLine{"set int a 2147483648", "32-bit"},
                      BadLine{"set int a 1.5", "not a whole number"},
                      BadLine{"set float a nan", "not a finite number"},
                      BadLine{"set float a 1e99", "beyond what a float holds"},
                      BadLine{"set float a 1e-50", "beyond what a float holds"},
                      BadLine{"set float a", "too few words"},
                      BadLine{"load nowhere", "no scene named 'nowhere'"},
                      BadLine{"load 7", "no scene has build index 7"},
                      BadLine{"wait -1", "the seconds cannot be negative: '-1'"},
                      BadLine{"wait soon", "not a number of seconds"},
                      BadLine{"frames -3", "not a whole number of frames"},
                      BadLine{"key hold space", "down, up or tap"},
                      BadLine{"key tap q", "unknown key 'q'"},
                      BadLine{"click Nobody", "no active UI object named 'Nobody'"},
                      BadLine{"press Off", "no active UI object named 'Off'"},
                      BadLine{"click Label", "no active UI object named 'Label'"},
                      BadLine{"type Play hello", "no active input field named 'Play'"},
                      BadLine{"type Field two words", "too many words"},
                      BadLine{"dump everything", "store, scene or log"},
                      BadLine{"dump store /nonexistent-dir/x.json", "cannot write"},
                      BadLine{"screenshot", "too few words"},
                      BadLine{"screenshot shot.png", "screenshot: no picture"},
                      BadLine{"quit now", "too many words"},
                      BadLine{"god", "too few words"},
                      BadLine{"god maybe", "on or off, not 'maybe'"},
                      BadLine{"set string k \"open", "unterminated quote"}));

TEST_F(Script, AByteOrderMarkBeforeTheFirstLineIsNoCommand) {
    // The three bytes are the UTF-8 byte order mark. A hex escape runs on for as long as hex
    // digits follow, and the s of set ends it; a command that starts with a letter from a to f
    // would need the literal split in two.
    EXPECT_EQ(run("\xEF\xBB\xBFset int k 5\n"), PlayScript::Outcome::Done) << script.failure();
    EXPECT_EQ(store->getInt("k"), 5);
}

TEST_F(Script, AFailingLineIsReportedWithItsNumberAndStopsTheScript) {
    EXPECT_EQ(run("# a comment\n"
                  "\n"
                  "set int before 1\n"
                  "load elsewhere\n"
                  "set int after 1\n"),
              PlayScript::Outcome::Failed);
    EXPECT_EQ(script.failure(), "script:4: load: no scene named 'elsewhere'");
    EXPECT_EQ(store->getInt("before"), 1);
    EXPECT_EQ(store->getInt("after"), 0);
}

// The flag is shared by the whole process. The script sets it again at each frame while god is on,
// so a change made by the game lasts until the next frame at most. Ending with `god off` also
// leaves it false for the tests that follow.
TEST_F(Script, GodHoldsInvulnerabilityUntilOff) {
    ASSERT_EQ(run("god on\nframes 1\n"), PlayScript::Outcome::Done) << script.failure();
    EXPECT_TRUE(player2::godMode);
    player2::godMode = false;  // a shield's end, a recovery or a new run
    ASSERT_EQ(run("frames 1\n"), PlayScript::Outcome::Done);
    EXPECT_TRUE(player2::godMode) << "held at every frame while on";
    ASSERT_EQ(run("god off\nframes 2\n"), PlayScript::Outcome::Done);
    EXPECT_FALSE(player2::godMode);
}

TEST_F(Script, QuitEndsTheScriptThere) {
    // A script that quits is Done, the same as one that reaches its last line. Stopped is for a
    // game that ends under it.
    EXPECT_EQ(run("set int a 1\nquit\nset int b 1\n"), PlayScript::Outcome::Done);
    EXPECT_EQ(store->getInt("a"), 1);
    EXPECT_EQ(store->getInt("b"), 0);
}

TEST_F(Script, LoadTakesANameOrABuildIndex) {
    ASSERT_EQ(run("load 3\n"), PlayScript::Outcome::Done) << script.failure();
    EXPECT_EQ(engine.activeScene(), "empty");
    EXPECT_EQ(engine.find("Play"), nullptr);
    ASSERT_EQ(run("load menu\n"), PlayScript::Outcome::Done) << script.failure();
    EXPECT_EQ(engine.activeScene(), "menu");
    EXPECT_NE(engine.find("Play"), nullptr);
}

TEST_F(Script, WaitRunsFramesOfOneFrameLength) {
    ASSERT_EQ(run("wait 0.5\nframes 3\nwait 0\n"), PlayScript::Outcome::Done) << script.failure();
    // 0.5 seconds at 60 frames a second are 30 frames, 3 more are asked for by number, and a wait
    // of 0 adds none.
    EXPECT_EQ(host.frames, 33);
    // The time is a sum of rounded float steps, so it is compared with a tolerance.
    EXPECT_NEAR(engine.time().unscaledTime, 33.0 / 60, 1e-5);
}

TEST_F(Script, KeyTapIsDownInOneFrameAndUpInTheNext) {
    ASSERT_EQ(run("key tap space\nframes 2\n"), PlayScript::Outcome::Done) << script.failure();
    // Three entries from `frames 2`: the tap runs a frame itself, with the key down, and leaves
    // the release for the next one.
    EXPECT_EQ(keyLog, (std::vector<std::string>{"down held ", "up ", ""}));
}

TEST_F(Script, KeyDownAndUpBeforeAFrameFallInThatFrame) {
    ASSERT_EQ(run("key down space\nkey up space\nframes 2\n"), PlayScript::Outcome::Done) << script.failure();
    // No "held" here: by the time the frame looks, the key is up again, though both edges are
    // still reported.
    EXPECT_EQ(keyLog, (std::vector<std::string>{"down up ", ""}));
}

TEST_F(Script, KeyDownHoldsUntilKeyUp) {
    ASSERT_EQ(run("key down space\nframes 3\nkey up space\nframes 1\n"), PlayScript::Outcome::Done);
    EXPECT_EQ(keyLog, (std::vector<std::string>{"down held ", "held ", "held ", "up "}));
}

// A release over the button that was pressed counts as a click as well. `click` does press and
// release together, so one frame raises all three counts.
TEST_F(Script, PointerCommandsReachTheNamedButtonInTheNextFrame) {
    ASSERT_EQ(run("press Play\n"), PlayScript::Outcome::Done) << script.failure();
    EXPECT_EQ(counts.press, 0);  // queued only
    ASSERT_EQ(run("frames 1\n"), PlayScript::Outcome::Done);
    EXPECT_EQ(counts.press, 1);
    EXPECT_EQ(counts.release, 0);
    ASSERT_EQ(run("release Play\nframes 1\n"), PlayScript::Outcome::Done);
    EXPECT_EQ(counts.release, 1);
    EXPECT_EQ(counts.click, 1);
    ASSERT_EQ(run("click Play\nframes 1\n"), PlayScript::Outcome::Done);
    EXPECT_EQ(counts.press, 2);
    EXPECT_EQ(counts.release, 2);
    EXPECT_EQ(counts.click, 2);
}

// No frame is run here: the command itself moves the pointer, and just the press waits for the
// next frame.
TEST_F(Script, PointerIsAimedAtTheMiddleOfTheObject) {
    ASSERT_EQ(run("press Play\n"), PlayScript::Outcome::Done);
    const UiRect::Rect r = engine.find("Play")->get<UiRect>()->canvasRect();
    const Vec2 p = engine.input().pointerPosition();
    EXPECT_FLOAT_EQ(p.x, r.x + r.w / 2);
    EXPECT_FLOAT_EQ(p.y, r.y + r.h / 2);
}

// The target is looked up when the command runs but hit when the frame does, so a button switched
// off in between gets nothing.
TEST_F(Script, AnObjectThatGoesBeforeTheFrameTakesNoClick) {
    ASSERT_EQ(run("click Play\n"), PlayScript::Outcome::Done);
    engine.find("Play")->setActive(false);
    ASSERT_EQ(run("frames 1\n"), PlayScript::Outcome::Done);
    EXPECT_EQ(counts.click, 0);
}

TEST_F(Script, TypeSetsTheTextOfTheField) {
    ASSERT_EQ(run("type Field \"help me\"\n"), PlayScript::Outcome::Done) << script.failure();
    EXPECT_EQ(engine.find("Field")->get<InputField>()->text, "help me");
}

TEST_F(Script, DumpSceneListsEveryObjectWithWhatItHas) {
    const auto byName = sceneDump();
    // Play, Off, Field, Label, Child and Keys. Inactive objects are listed too.
    ASSERT_EQ(byName.size(), 6u);

    const auto& play = byName.at("Play");
    EXPECT_EQ(play["scene"], "menu");
    EXPECT_EQ(play["tag"], "Untagged");
    EXPECT_EQ(play["active"], true);
    EXPECT_EQ(play["interactable"], true);
    // Both fractions are exact in binary, so the float values equal these decimals; a value such
    // as 0.1 would not compare equal so simply.
    EXPECT_EQ(play["colour"], nlohmann::json({0.25, 0.5, 1, 1}));
    // A field that does not apply is left out of the line, not written as null.
    EXPECT_FALSE(play.contains("text"));

    const auto& off = byName.at("Off");
    EXPECT_EQ(off["active"], false);
    EXPECT_EQ(off["activeInHierarchy"], false);

    const auto& label = byName.at("Label");
    EXPECT_EQ(label["text"], "hi \"there\"");
    EXPECT_EQ(label["colour"], nlohmann::json({1, 0, 0, 0.5}));
    EXPECT_FALSE(label.contains("interactable"));

    // World position: the parent's plus its own.
    EXPECT_EQ(byName.at("Child")["position"], nlohmann::json({2, 3, -1}));
    EXPECT_FALSE(byName.at("Keys").contains("colour"));
}

// `active` is the object's own switch and `activeInHierarchy` takes its parents into account, so
// turning Label off changes just the second for Child.
TEST_F(Script, DumpSceneTellsOwnAndHierarchyActiveApart) {
    engine.find("Label")->setActive(false);
    const auto child = sceneDump().at("Child");
    EXPECT_EQ(child["active"], true);
    EXPECT_EQ(child["activeInHierarchy"], false);
}

TEST_F(Script, DumpToAFileWritesThereAndNotToTheOutput) {
    // The process number keeps test runs that go on at the same time out of each other's file.
    const std::string path = ::testing::TempDir() + "arcflip_" + std::to_string(::getpid()) + "_dump_store.json";
    ASSERT_EQ(run("set int a 1\ndump store " + path + "\n"), PlayScript::Outcome::Done) << script.failure();
    EXPECT_EQ(out.str(), "");
    std::ifstream f(path);
    std::string text((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "{\"a\": {\"type\": \"int\", \"value\": 1}}\n");
    std::remove(path.c_str());
}

// Five calls of frame() succeed and the sixth returns false, which ends the script with Stopped
// before it gets to the set.
TEST_F(Script, AGameThatEndsStopsTheScript) {
    host.stopAfter = 5;
    EXPECT_EQ(run("frames 10\nset int after 1\n"), PlayScript::Outcome::Stopped);
    EXPECT_EQ(host.frames, 5);
    EXPECT_EQ(store->getInt("after"), 0);
}

}  // namespace
}  // namespace af
