// Files, their download, the rows of files and levels, deleted branches and the tutorial.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/physics/body.h"
#include "platform/render/components.h"
#include "state/keys.h"
#include "terminal/files.h"
#include "tests/run/run_fixture.h"

namespace af {
namespace {

// Exercises file pickups and their timed download, rows of progress icons, a branch that vanishes
// from the map, and tutorial messages. The tests put progress into the store, build a component on
// small scene objects and step the engine, then read active flags, label text and store keys. The
// download tests share one avatar, screen and file: a touch hides the file and shows the screen,
// and the screen's timer later writes the result. The tutorial tests reuse the row helper and
// depend on the store outliving each opening.
class DownloadTest : public testing::RunFixture {
protected:
    void SetUp() override {
        RunFixture::SetUp();
        store().set(keys::kCurrentArc, "S1");
        avatar = &object("Avatar", "Player");
        engine.build([&] { avatarCollider = &avatar->add<Collider>(); });
        screen = &object("DownloadScreen");
        engine.build([&] { label = &screen->add<Text>(); });
        label->text = "Downloading...";
        make<Download>(*screen, [&](Download& d) { d.text = label; });
        // Hidden before the file is made, so the file has to find a screen that is inactive.
        screen->setActive(false);
        file = &object("GrayCube", "gray");
        make<file_script>(*file);
        frames(1);
    }
    // Calls the handler directly, so no physics overlap has to be staged.
    void touch() { file->get<file_script>()->onTriggerEnter(*avatarCollider); }

    SceneObject *avatar = nullptr, *screen = nullptr, *file = nullptr;
    Collider* avatarCollider = nullptr;
    Text* label = nullptr;
};

TEST_F(DownloadTest, FileFindsTheInactiveScreenAndOnlyThePlayerOpensIt) {
    EXPECT_EQ(file->get<file_script>()->Download.get(), screen);
    // A collider other than the avatar's must leave both objects as they were.
    file->get<file_script>()->onTriggerEnter(collider("boom"));
    EXPECT_FALSE(screen->activeSelf());
    EXPECT_TRUE(file->activeSelf());
    touch();
    EXPECT_TRUE(screen->activeSelf());
    EXPECT_FALSE(file->activeSelf());
}

TEST_F(DownloadTest, SurvivingTheWaitDownloadsTheFileWithTheCountFromItsStart) {
    store().set(keys::kFiles, 2);
    touch();
    frames(1);
    store().set(keys::kFiles, 5);  // whatever happens meanwhile
    const double began = engine.time().time;
    runFor(9.9);
    // The shortest wait is 10 seconds, so at 9.9 the label must still be unchanged.
    EXPECT_EQ(label->text, "Downloading...");
    while (label->text != "Download completed!" && engine.time().time - began < 20.1) frames(1);
    const double waited = engine.time().time - began;
    // The wait may end anywhere from 10 to 20 seconds; the extra 0.05 leaves room for time moving
    // in whole frames. The loop above stops at 20.1, so a download that never ends fails here
    // instead of hanging.
    EXPECT_GE(waited, 10.0);
    EXPECT_LE(waited, 20.05);
    EXPECT_EQ(label->text, "Download completed!");
    EXPECT_EQ(store().get(keys::kFiles), 5);
    // Taken while the screen still exists, so the test can later ask whether it was destroyed; the
    // raw pointer could not tell.
    Ref<SceneObject> shown(screen);
    runFor(0.95);
    EXPECT_EQ(store().get(keys::kFiles), 5);  // one second more before it counts
    runFor(0.1);
    frames(1);
    // Two files at the touch plus this one make 3. The 5 written during the wait is overwritten,
    // not raised to 6.
    EXPECT_EQ(store().get(keys::kFiles), 3);
    EXPECT_EQ(store().get(keys::grayKey("S1")), 1);
    EXPECT_FALSE(shown);
}

TEST_F(DownloadTest, DyingDuringTheDownloadLosesIt) {
    store().set(keys::kFiles, 1);
    touch();
    runFor(5);
    // Five seconds in is before the earliest possible finish, so the download is certain to be
    // still running.
    engine.destroy(*avatar);
    frames(2);
    // Longer than the longest wait of 20 seconds plus the one before counting, so a late reward
    // would show up.
    runFor(30);
    EXPECT_EQ(store().get(keys::kFiles), 1);
    EXPECT_EQ(store().get(keys::grayKey("S1")), 0);
    EXPECT_EQ(engine.find("DownloadScreen"), nullptr);
}

TEST_F(DownloadTest, NoScreenMeansTheTouchDoesNothing) {
    engine.destroy(*screen);
    frames(1);
    // This file is made once the screen is gone, unlike the one from SetUp, which already holds a
    // reference to it.
    SceneObject& other = object("GrayCube2", "gray");
    file_script& f = make<file_script>(other);
    frames(1);
    // Goes through the collision handler rather than the trigger one. The file stays visible
    // because it hides only when there is a screen to open.
    f.onCollisionEnter(*avatarCollider);
    EXPECT_TRUE(other.activeSelf());
}

class RowsTest : public testing::RunFixture {
protected:
    // Makes n inactive objects named by prefix and index, so an object found active later was
    // switched on by the component under test.
    std::vector<Ref<SceneObject>> hidden(const std::string& prefix, int n) {
        std::vector<Ref<SceneObject>> out;
        for (int i = 0; i < n; ++i) {
            SceneObject& o = object(prefix + std::to_string(i));
            o.setActive(false);
            out.emplace_back(&o);
        }
        return out;
    }
    // Follows every reference without a null check, so the list must have no empty entries.
    static int shown(const std::vector<Ref<SceneObject>>& v) {
        int n = 0;
        for (const auto& r : v) n += r->activeSelf() ? 1 : 0;
        return n;
    }
};

TEST_F(RowsTest, FileRowAndSecondActAtSixButNotSeven) {
    struct Row {
        int files;
        int icons;
        bool act2;
    };
    // Icons stop at the six that exist, while the door needs exactly AllFiles: 6 opens it, 7 shows
    // six icons and leaves it shut.
    const Row rows[] = {{0, 0, false}, {1, 1, false}, {5, 5, false}, {6, 6, true}, {7, 6, false}};
    for (const Row& r : rows) {
        store().set(keys::kFiles, r.files);
        // Earlier rows' objects stay in the scene; the counts hold because each pass looks only at
        // its own lists.
        auto icons = hidden("File", 6);
        auto levels = hidden("Level", 3);
        SceneObject& act2 = object("Act2Door");
        act2.setActive(false);
        make<FilesProgress>(object("Files"), [&](FilesProgress& f) { f.Files = icons; });
        make<lvlProgress>(object("Levels"), [&](lvlProgress& l) {
            l.lvls = levels;
            l.Act2 = &act2;
            l.AllFiles = 6;
        });
        frames(1);
        EXPECT_EQ(shown(icons), r.icons) << r.files;
        EXPECT_EQ(act2.activeSelf(), r.act2) << r.files;
    }
}

TEST_F(RowsTest, AllFilesShowsTheWholeRow) {
    auto icons = hidden("File", 6);
    FilesProgress& f = make<FilesProgress>(object("Files"), [&](FilesProgress& p) { p.Files = icons; });
    frames(1);
    EXPECT_EQ(shown(icons), 0);
    // Writes the count and shows the icons within the call; no frame runs before the checks.
    f.ActivateAllFiles();
    EXPECT_EQ(store().get(keys::kFiles), 6);
    EXPECT_EQ(shown(icons), 6);
}

TEST_F(RowsTest, LevelRowShowsLevelsUpToThePlayersOwn) {
    struct Row {
        int level, shown;
    };
    // Level n shows indexes 0 to n, so 2 gives three icons. Level 9 is capped at the four present,
    // and -1 shows none.
    for (const Row& r : {Row{0, 1}, Row{2, 3}, Row{9, 4}, Row{-1, 0}}) {
        store().set(keys::kPlayerLevel, r.level);
        auto levels = hidden("Level", 4);
        make<lvlProgress>(object("Levels"), [&](lvlProgress& l) { l.lvls = levels; });  // no Act2 object
        frames(1);
        EXPECT_EQ(shown(levels), r.shown) << r.level;
        EXPECT_FALSE(levels[0]->activeSelf() && r.level < 0);
    }
}

TEST_F(RowsTest, SecondActMarkerShowsUntilActTwo) {
    for (int act2 : {0, 1, 2}) {
        store().set(keys::kAct2, act2);
        SceneObject& marker = object("Marker");
        marker.setActive(false);
        make<Act2>(object("Act2"), [&](Act2& a) { a.ToSetActive = &marker; });
        // Only the value 1 leaves the marker hidden; 0 and 2 both switch it on. No frame runs
        // first, so building the component is enough.
        EXPECT_EQ(marker.activeSelf(), act2 != 1) << act2;
    }
}

TEST_F(RowsTest, DeletedBranchDisappearsFromTheMap) {
    SceneObject& s1a = object("Arc_S1", "S1");
    SceneObject& s1b = object("Label_S1", "S1");
    SceneObject& s2 = object("Arc_S2", "S2");
    // Objects are matched by tag: Arc_S1 and Label_S1 differ in name but share the tag S1.
    make<branch_deleter>(object("BranchS1"), [](branch_deleter& b) { b.LvlTag = "S1"; });
    frames(2);
    EXPECT_TRUE(s1a.activeSelf());
    // The tag itself is the store key that marks the branch as deleted.
    store().setInt("S1", 1);
    frames(1);
    EXPECT_FALSE(s1a.activeSelf());
    EXPECT_FALSE(s1b.activeSelf());
    EXPECT_TRUE(s2.activeSelf());
    s1a.setActive(true);  // held hidden every frame
    frames(1);
    EXPECT_FALSE(s1a.activeSelf());
}

// ---------------------------------------------------------------- tutorial

class TutorialTest : public RowsTest {
protected:
    // One opening of the tutorial's screen; returns the name of the message shown, or "".
    std::string open() {
        // New hidden objects for every opening, so what a message remembers between calls can come
        // only from the store.
        auto messages = hidden("Level", 4);
        messages[3] = nullptr;  // an empty entry
        SceneObject& files = object("FilesTutorial");
        SceneObject& modules = object("ModulesTutorial");
        files.setActive(false);
        modules.setActive(false);
        make<tutorial>(object("Tutorial"), [&](tutorial& t) {
            t.Messages = messages;
            t.FilesTutorial = &files;
            t.ModulesTutorial = &modules;
        });
        std::string shownName;
        // Names are joined, so two messages shown at once would give a string that matches no
        // expected one.
        for (SceneObject* o : {&files, &modules}) if (o->activeSelf()) shownName += o->name();
        for (const auto& m : messages) if (m && m->activeSelf()) shownName += m->name();
        return shownName;
    }
};

TEST_F(TutorialTest, ModulesThenFileThenLevelEachOnce) {
    store().set(keys::kModulesOpened, 1);
    store().set(keys::kFiles, 1);
    store().set(keys::kPlayerLevel, 2);
    // All three messages are due at once, yet each opening shows just one. The modules message
    // leaves the admin level at 0, so the file message is still to come.
    EXPECT_EQ(open(), "ModulesTutorial");
    EXPECT_EQ(store().get(keys::kAdminLevel), 0);
    EXPECT_EQ(open(), "FilesTutorial");
    EXPECT_EQ(store().get(keys::kAdminLevel), 1);
    // Player level 2 picks index 2 of the messages, and its own key then keeps it from showing
    // again.
    EXPECT_EQ(open(), "Level2");
    EXPECT_EQ(store().get(keys::playerLevelKey(2)), 1);
    EXPECT_EQ(open(), "");
    EXPECT_EQ(open(), "");
}

TEST_F(TutorialTest, FirstFileWithoutModulesThenTheLevelMessage) {
    store().set(keys::kFiles, 1);
    EXPECT_EQ(open(), "FilesTutorial");
    EXPECT_EQ(store().get(keys::kFilesChecked), 1);
    EXPECT_EQ(store().get(keys::kAdminLevel), 1);
    // The player level was never set, so it reads as 0 and picks the first message.
    EXPECT_EQ(open(), "Level0");
    EXPECT_EQ(open(), "");
}

TEST_F(TutorialTest, SkippedEmptyAndMissingLevelsShowNothing) {
    store().set(keys::kPlayerLevel, 3);  // the empty entry still marks the level
    EXPECT_EQ(open(), "");
    EXPECT_EQ(store().get(keys::playerLevelKey(3)), 1);
    store().set(keys::kPlayerLevel, 9);  // beyond the messages
    EXPECT_EQ(open(), "");
    // Index 9 is past the four entries, so the level is not marked, unlike level 3, whose entry
    // exists but is empty.
    EXPECT_EQ(store().get(keys::playerLevelKey(9)), 0);
    store().set(keys::kPlayerLevel, 1);  // level 0's message was skipped for good... level 1 shows
    EXPECT_EQ(open(), "Level1");
    // Only the current level is looked at; lower levels that were passed over stay unmarked.
    EXPECT_EQ(store().get(keys::playerLevelKey(0)), 0);
}

}  // namespace
}  // namespace af
