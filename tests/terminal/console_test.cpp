// The terminal's command language: every reply compared exactly, with the store around it.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/render/components.h"
#include "state/keys.h"
#include "terminal/console.h"
#include "terminal/settings.h"
#include "tests/run/run_fixture.h"

namespace af {
namespace {

// Types lines into a console built in a test scene and compares the text each one adds, character
// for character. A table drives the single-line cases: each prepares the store, sends its line,
// checks the reply and then looks at what was stored. The separate tests after it cover what needs
// several lines, frames, a scene load or a key press. All of them go through the same fixture,
// whose store holds both the settings and the gates that open commands.
const std::string kDenied = "\nyou don't have enough permissions to execute this command.";
// The part of the help shown with no gate open; lines for admins, modules and the find command are
// expected after it, so cases append them to this string.
const std::string kHelpOpen =
    "\navailable commands list:\nclear\nhelp\nexit\ngraphics_preset (0,1,2)\nsounds_volume (0-100)"
    "\nmusic_volume (0-100)\nfps_lock (15-999)\nfps_show (0,1)";

class ConsoleTest : public testing::RunFixture {
protected:
    void SetUp() override {
        RunFixture::SetUp();
        SceneObject& o = object("Console");
        engine.build([&] {
            input = &o.add<InputField>();
            text = &o.add<Text>();
        });
        console = &make<ConsoleScript>(o, [&](ConsoleScript& c) {
            c.CommandText = input;
            c.ConsoleText = text;
            // Thirteen modules, numbered 0 to 12, so a stored key for module 13 has no entry to be
            // listed under.
            for (int n = 0; n <= 12; ++n) c.Modules.push_back("mod" + std::to_string(n));
            // The find command is expected to list branches in this order, so reordering them
            // changes the expected replies.
            c.files_branches = {"S", "S1", "S2", "A", "A1", "A11"};
        });
    }
    // The output that one line adds.
    std::string send(const std::string& line) {
        // A copy, not a reference, because running the command changes the output it is compared
        // with.
        const std::string before = console->output().text();
        input->text = line;
        console->SendCommandText();
        const std::string& after = console->output().text();
        // Output that no longer starts with the old text was reset rather than extended. The
        // marker keeps a reset from passing for an ordinary reply.
        if (after.compare(0, before.size(), before) != 0) return "<replaced>" + after;
        return after.substr(before.size());
    }

    InputField* input = nullptr;
    Text* text = nullptr;
    ConsoleScript* console = nullptr;
};

// One row of the table. An empty given or then skips that step, for lines that need no preparation
// or have nothing stored to check.
struct ConsoleCase {
    const char* name;
    std::function<void(Store&)> given;
    const char* line;
    std::string reply;  // after the echo
    std::function<void(const Store&)> then;
    // GoogleTest finds this through argument-dependent lookup and prints the typed line for a case
    // instead of the bytes of the struct.
    friend void PrintTo(const ConsoleCase& c, std::ostream* os) { *os << '"' << c.line << '"'; }
};

class ConsoleCases : public ConsoleTest, public ::testing::WithParamInterface<ConsoleCase> {};

TEST_P(ConsoleCases, RepliesAndStoresAsTheLanguageSays) {
    const ConsoleCase& c = GetParam();
    if (c.given) c.given(store());
    // The echo repeats the line as typed, capitals and spaces included, so reply holds only what
    // comes after it. An empty reply means the command printed nothing.
    EXPECT_EQ(send(c.line), std::string("\n   >   ") + c.line + c.reply);
    if (c.then) c.then(store());
}

const auto kAdmin = [](Store& s) { s.set(keys::kAdminLevel, 1); };
// Holds only after kSettingsAt, whose values it repeats; use the two together for lines that must
// change nothing.
const auto kNothingStored = [](const Store& s) {
    EXPECT_EQ(s.get(keys::kMusicVolume), 0.3f);
    EXPECT_EQ(s.get(keys::kFpsLock), 60);
    EXPECT_EQ(s.get(keys::kShowFps), 7);
};
// Values that the rejected lines would not write: a show-fps of 7 lies outside the 0 and 1 of the
// help text, so a stray write would be noticed.
const auto kSettingsAt = [](Store& s) {
    s.set(keys::kMusicVolume, 0.3f);
    s.set(keys::kFpsLock, 60);
    s.set(keys::kShowFps, 7);
};

// Rows copy the strings and lambdas above, and objects at namespace scope are initialised from top
// to bottom in a file, so this table has to stay below them.
const ConsoleCase kCases[] = {
    {"empty_line", {}, "", "\nThe command '' not found.\nPlease call for 'help'", {}},
    {"unknown_word_lowered", {}, "Dance now", "\nThe command 'dance' not found.\nPlease call for 'help'", {}},
    {"sounds_volume_is_no_command", {}, "sounds_volume 50",
     "\nThe command 'sounds_volume' not found.\nPlease call for 'help'", {}},
    {"help_for_everyone", {}, "help", kHelpOpen, {}},
    {"help_in_capitals", {}, "HELP", kHelpOpen, {}},
    {"help_with_every_gate_open",
     [](Store& s) {
         // Level 2 is expected to open the same explorer and branch_delete lines as level 1 does
         // in the next case.
         s.set(keys::kAdminLevel, 2);
         s.set(keys::kModulesOpened, 1);
         // In the expected text the question marks are split over two literals, because two of
         // them followed by a closing parenthesis form a trigraph.
         s.set(keys::kAct2, 1);
     },
     "help", kHelpOpen + "\nexplorer\nbranch_delete (branch_code)\nModule N (N = 1-??" "?)\nfind", {}},
    {"help_admin_only", kAdmin, "help", kHelpOpen + "\nexplorer\nbranch_delete (branch_code)", {}},
    {"music_volume_150", kSettingsAt, "music_volume 150", "\nMusic volume was setted to 150%",
     [](const Store& s) { EXPECT_EQ(s.get(keys::kMusicVolume), 1.5f); }},
    {"music_volume_50", {}, "music_volume 50", "\nMusic volume was setted to 50%",
     [](const Store& s) { EXPECT_EQ(s.get(keys::kMusicVolume), 0.5f); }},
    {"music_volume_signed_as_typed", {}, "music_volume +7", "\nMusic volume was setted to +7%",
     [](const Store& s) { EXPECT_EQ(s.get(keys::kMusicVolume), 0.07f); }},
    {"music_volume_two_spaces", kSettingsAt, "music_volume  50", "", kNothingStored},
    {"music_volume_no_number", kSettingsAt, "music_volume loud", "", kNothingStored},
    {"music_volume_out_of_range", kSettingsAt, "music_volume 2147483648", "", kNothingStored},
    {"music_volume_usage", kSettingsAt, "music_volume", "\nSetting music volume to the n% ( n = (0-100) )",
     kNothingStored},
    {"fps_lock_10_does_nothing", kSettingsAt, "fps_lock 10", "", kNothingStored},
    {"fps_lock_11", {}, "fps_lock 11", "\nFps lock setted to 11",
     [](const Store& s) { EXPECT_EQ(s.get(keys::kFpsLock), 11); }},
    {"fps_lock_5000", {}, "fps_lock 5000", "\nFps lock setted to 5000",
     [](const Store& s) { EXPECT_EQ(s.get(keys::kFpsLock), 5000); }},
    {"fps_lock_without_value", kSettingsAt, "fps_lock", "", kNothingStored},
    {"fps_lock_not_a_number", kSettingsAt, "fps_lock 60fps", "", kNothingStored},
    {"fps_show_1", {}, "fps_show 1", "", [](const Store& s) { EXPECT_EQ(s.get(keys::kShowFps), 1); }},
    {"fps_show_without_value", kSettingsAt, "fps_show", "", kNothingStored},
    {"fps_show_not_a_number", kSettingsAt, "fps_show on", "", kNothingStored},
    {"graphics_preset_7", {}, "graphics_preset 7", "\nGraphic options setted to 7 lvl",
     [](const Store& s) { EXPECT_EQ(s.get(keys::kGraphicsPreset), "7"); }},
    {"graphics_preset_1", {}, "graphics_preset 1", "\nGraphic options setted to 1 lvl",
     [](const Store& s) {
         // The preset is stored as text, not as a number, and choosing it must also set the static
         // level flags.
         EXPECT_EQ(s.get(keys::kGraphicsPreset), "1");
         EXPECT_TRUE(GraphicsScript::lvl1);
         EXPECT_FALSE(GraphicsScript::lvl2);
     }},
    {"graphics_preset_usage", [](Store& s) { s.set(keys::kGraphicsPreset, "2"); }, "graphics_preset",
     "\nUsing: 'graphics_preset [0|1|2]' to set the graphics preset.",
     [](const Store& s) { EXPECT_EQ(s.get(keys::kGraphicsPreset), "2"); }},
    {"module_gated", [](Store& s) { s.set(keys::moduleKey(3), 1); }, "module 3", kDenied,
     [](const Store& s) { EXPECT_EQ(s.get(keys::kActiveModule), 0); }},
    {"module_lists_owned",
     [](Store& s) {
         s.set(keys::kModulesOpened, 1);
         // Modules 0 and 12 are the two ends of the list, so an off-by-one in the listing loses
         // one of them.
         s.set(keys::moduleKey(0), 1);
         s.set(keys::moduleKey(3), 1);
         s.set(keys::moduleKey(12), 1);
         s.set(keys::moduleKey(13), 1);  // beyond the listing
     },
     "module",
     "\nUsing: 'module [MODULE_ID]' to set module with MODULE_ID value.\nAvailable modules list: "
     "\nmod0\nmod3\nmod12",
     {}},
    {"module_3_chosen",
     [](Store& s) {
         s.set(keys::kModulesOpened, 1);
         s.set(keys::moduleKey(3), 1);
     },
     "module 3", "\nModule 3 setted!", [](const Store& s) { EXPECT_EQ(s.get(keys::kActiveModule), 3); }},
    {"module_03_is_another_key",
     [](Store& s) {
         s.set(keys::kModulesOpened, 1);
         // Only the key for 3 is set. The typed text decides the lookup, so 03 is not found
         // although it is the same number.
         s.set(keys::moduleKey(3), 1);
     },
     "module 03", "\nModule not found!", [](const Store& s) { EXPECT_EQ(s.get(keys::kActiveModule), 0); }},
    {"module_not_owned", [](Store& s) { s.set(keys::kModulesOpened, 1); }, "module 5", "\nModule not found!",
     {}},
    {"module_owned_key_but_no_number",
     [](Store& s) {
         s.set(keys::kModulesOpened, 1);
         // The key is written by its raw name so that x passes for an owned module and the line
         // fails only where a number is needed. The 4 stored next shows that the active module is
         // left as it was.
         s.setInt("Modulex", 1);
         s.set(keys::kActiveModule, 4);
     },
     "module x", "", [](const Store& s) { EXPECT_EQ(s.get(keys::kActiveModule), 4); }},
    {"find_gated", {}, "find", kDenied, {}},
    {"find_lists_missing_files",
     [](Store& s) {
         s.set(keys::kAct2, 1);
         // A set gray key marks a branch's file as downloaded, so S1 and A11 drop out and the
         // other four remain.
         s.set(keys::grayKey("S1"), 1);
         s.set(keys::grayKey("A11"), 1);
     },
     "find", "\nRemaining files at branches: \nS\nS2\nA\nA1", {}},
    {"find_all_downloaded",
     [](Store& s) {
         s.set(keys::kAct2, 1);
         // With every file marked, the heading is still printed, trailing space included, with no
         // lines under it.
         for (const char* c : {"S", "S1", "S2", "A", "A1", "A11"}) s.set(keys::grayKey(c), 1);
     },
     "find", "\nRemaining files at branches: ", {}},
    {"explorer_gated", {}, "explorer", kDenied, {}},
    {"branch_delete_without_code", {}, "branch_delete", kDenied, {}},
    {"branch_delete_not_deletable", [](Store& s) { s.set(keys::kUnitCount, 100.0f); }, "branch_delete S1",
     kDenied, [](const Store& s) { EXPECT_EQ(s.getInt("S1"), 0); }},
    {"branch_delete_code_not_lowered", [](Store& s) { s.set(keys::canDeleteKey("S1"), 1); }, "branch_delete s1",
     kDenied, [](const Store& s) { EXPECT_EQ(s.getInt("S1"), 0); }},
    {"branch_delete_already_deleted",
     [](Store& s) {
         s.set(keys::canDeleteKey("S1"), 1);
         // A branch's own code is the key that records its deletion. Permission alone is not
         // enough once it is 1.
         s.setInt("S1", 1);
     },
     "branch_delete S1", kDenied, {}},
    {"branch_delete_first_is_free", [](Store& s) { s.set(keys::canDeleteKey("S1"), 1); }, "branch_delete S1",
     "\nBranch S1 was deleted succesfully. \nIt cost 0 units",
     [](const Store& s) {
         EXPECT_EQ(s.getInt("S1"), 1);
         // The price is a hundred times this multiple, which starts at zero and grows by 5 with
         // each deletion: the first is free, the next costs 5 * 100 = 500.
         EXPECT_EQ(s.get(keys::kDestroyMultiple), 5.0f);
         EXPECT_EQ(s.get(keys::kUnitCount), 0.0f);
     }},
    {"branch_delete_exactly_the_price",
     [](Store& s) {
         s.set(keys::canDeleteKey("A1"), 1);
         s.set(keys::kDestroyMultiple, 5.0f);
         // Exactly the price is enough: 500 - 500 leaves 0, and the multiple goes from 5 to 10.
         s.set(keys::kUnitCount, 500.0f);
     },
     "branch_delete A1", "\nBranch A1 was deleted succesfully. \nIt cost 500 units",
     [](const Store& s) {
         EXPECT_EQ(s.get(keys::kUnitCount), 0.0f);
         EXPECT_EQ(s.get(keys::kDestroyMultiple), 10.0f);
     }},
    {"branch_delete_one_unit_short",
     [](Store& s) {
         s.set(keys::canDeleteKey("A1"), 1);
         s.set(keys::kDestroyMultiple, 5.0f);
         // One below the price of 500. The refusal must leave the branch, the units and the
         // multiple untouched.
         s.set(keys::kUnitCount, 499.0f);
     },
     "branch_delete A1", "\nNot enough Units!",
     [](const Store& s) {
         EXPECT_EQ(s.getInt("A1"), 0);
         EXPECT_EQ(s.get(keys::kUnitCount), 499.0f);
         EXPECT_EQ(s.get(keys::kDestroyMultiple), 5.0f);
     }},
};

// The row's name becomes the end of the test's name, so it must be unique and made of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Lines, ConsoleCases, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ConsoleTest, BranchPricesRiseByFiveHundred) {
    // Enough for the three prices with a remainder: 1600 - 0 - 500 - 1000 = 100.
    store().set(keys::kUnitCount, 1600.0f);
    for (const char* code : {"S", "S1", "S2"}) store().set(keys::canDeleteKey(code), 1);
    EXPECT_EQ(send("branch_delete S"), "\n   >   branch_delete S\nBranch S was deleted succesfully. \nIt cost 0 units");
    EXPECT_EQ(send("branch_delete S1"),
              "\n   >   branch_delete S1\nBranch S1 was deleted succesfully. \nIt cost 500 units");
    EXPECT_EQ(send("branch_delete S2"),
              "\n   >   branch_delete S2\nBranch S2 was deleted succesfully. \nIt cost 1000 units");
    EXPECT_EQ(store().get(keys::kUnitCount), 100.0f);
    // The fourth price would be 1500 against 100 units left, yet the reply is the denial and not
    // the shortage, so the deleted state is checked before the price.
    EXPECT_EQ(send("branch_delete S1"), "\n   >   branch_delete S1" + kDenied);  // the second time
    EXPECT_EQ(store().get(keys::kUnitCount), 100.0f);
}

TEST_F(ConsoleTest, ClearLeavesASmileThenHelpFollows) {
    send("help");
    // The echo of the clear line goes with the rest, leaving just the smile.
    EXPECT_EQ(send("clear"), "<replaced>:D");
    send("help");
    EXPECT_EQ(console->output().text(), ":D\n   >   help" + kHelpOpen);
}

TEST_F(ConsoleTest, LineStaysInTheInputAndValuesKeepTheirCase) {
    store().set(keys::canDeleteKey("Ab"), 1);
    // Only the command word is lowered. The code has to stay as typed to match the key for Ab, and
    // the words after it are ignored.
    EXPECT_EQ(send("BRANCH_DELETE Ab extra words"),
              "\n   >   BRANCH_DELETE Ab extra words\nBranch Ab was deleted succesfully. \nIt cost 0 units");
    EXPECT_EQ(input->text, "BRANCH_DELETE Ab extra words");
    // The split words keep their case here, even the command word, so the lowering must not be
    // written back to them.
    EXPECT_EQ((console->command_value), (std::vector<std::string>{"BRANCH_DELETE", "Ab", "extra", "words"}));
    send(" help");  // a leading space makes an empty command word
    EXPECT_EQ(console->command_value.front(), "");
}

TEST_F(ConsoleTest, RussianCommandWordIsLoweredToo) {
    // Lowering has to work on Cyrillic letters as well, which in UTF-8 take two bytes each and are
    // missed by a byte-wise ASCII tolower. The echo keeps the capitals.
    EXPECT_EQ(send("ПОМОЩЬ"), "\n   >   ПОМОЩЬ\nThe command 'помощь' not found.\nPlease call for 'help'");
}

// Help is made from the command table, so every line it lists must be a word the console
// answers; the one the game lists without answering stays unknown.
TEST_F(ConsoleTest, EveryCommandHelpListsIsAnswered) {
    store().set(keys::kAdminLevel, 1);
    store().set(keys::kModulesOpened, 1);
    store().set(keys::kAct2, 1);
    for (const ConsoleScript::Command& c : ConsoleScript::commands()) {
        if (c.word == "exit") continue;  // ends the game
        // A denial or a usage text counts as an answer: branch_delete without a code is refused,
        // but it is known.
        const bool unknown = send(std::string(c.word)).find("not found") != std::string::npos;
        // A command without a run function is listed in the help but not answered, so it must be
        // the unknown kind, and only it.
        EXPECT_EQ(unknown, c.run == nullptr) << c.word;
    }
    EXPECT_NE(send("sounds_volume 5").find("The command 'sounds_volume' not found."), std::string::npos);
}

TEST_F(ConsoleTest, GatesAreReadAtEveryCommand) {
    EXPECT_EQ(send("find"), "\n   >   find" + kDenied);
    // The gate opens on the same console with no frame in between, so a value remembered from the
    // first attempt would fail the next line.
    store().set(keys::kAct2, 1);
    EXPECT_EQ(send("find"), "\n   >   find\nRemaining files at branches: \nS\nS1\nS2\nA\nA1\nA11");
}

TEST_F(ConsoleTest, MusicVolumeReachesThePlayingMusic) {
    SceneObject& m = object("Music");
    AudioSource* src = nullptr;
    engine.build([&] { src = &m.add<AudioSource>(); });
    // Stored before the music script is made, so that it starts from full volume and the later
    // drop to 40 percent is visible.
    store().set(keys::kMusicVolume, 1.0f);
    make<MusicScript>(m);
    frames(1);
    EXPECT_EQ(src->volume, 1.0f);
    send("music_volume 40");
    // No frame runs after the command, so the change must reach the source within it. The expected
    // value is written as a product because the comparison is exact and a literal could round
    // differently.
    EXPECT_EQ(src->volume, 40 * 0.01f);
}

TEST_F(ConsoleTest, ExplorerLoadsItsSceneForAdmins) {
    bool built = false;
    // The builder only raises a flag, which tells a scene that was really built from one that is
    // merely named as active.
    engine.registerScene("Explorer", 13, [&](Engine&) { built = true; });
    store().set(keys::kAdminLevel, 1);
    EXPECT_EQ(send("explorer"), "\n   >   explorer");
    // The reply is compared before any frame runs; the scene is looked at only after these three.
    frames(3);
    EXPECT_TRUE(built);
    EXPECT_EQ(engine.activeScene(), "Explorer");
}

TEST_F(ConsoleTest, ExitQuitsWithoutReply) {
    EXPECT_EQ(send("exit"), "\n   >   exit");
    // Quitting is a request that the engine records, so the test can still look at it after the
    // command returns.
    EXPECT_TRUE(engine.quitRequested());
}

TEST_F(ConsoleTest, SendControlAndEnterBothRunTheLine) {
    // The scene binds both; here the field's submit stands for Enter.
    input->onSubmit = [this](const std::string&) { console->SendCommandText(); };
    input->text = "fps_lock 30";
    // The text is set by hand and send() is not used, so the line runs only if submit() reaches
    // the callback.
    input->submit();
    EXPECT_EQ(store().get(keys::kFpsLock), 30);
}

TEST_F(ConsoleTest, ScreenShowsTheNewestLinesThatFit) {
    console->OutputRows = 3;
    // Every printed line is at most 9 characters, so at 40 columns each takes one row and three
    // rows show three lines.
    console->OutputColumns = 40;
    for (int i = 0; i < 10000; ++i) console->ConsolePrint("line " + std::to_string(i));
    frames(1);
    EXPECT_EQ(text->text, "line 9997\nline 9998\nline 9999");
    EXPECT_EQ(console->output().lineCount(), 10001u);  // all of it kept, the first empty line too
    // One press scrolls back a single line: the window moves from 9997-9999 to 9996-9998.
    engine.input().queuePress(Key::Up);
    frames(1);
    EXPECT_EQ(text->text, "line 9996\nline 9997\nline 9998");
    send("help");  // new output scrolls back to the newest
    frames(1);
    // The last three lines of the help with no gate open; the longest has 20 characters, so none
    // wraps.
    EXPECT_EQ(text->text, "music_volume (0-100)\nfps_lock (15-999)\nfps_show (0,1)");
}

}  // namespace
}  // namespace af
