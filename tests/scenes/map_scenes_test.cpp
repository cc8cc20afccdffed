// The map, the Explorer and the Lounge as built: the names scripts address, the branches'
// tags, the references the builders wire, and a deleted branch kept off the map.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/physics/physics.h"
#include "platform/render/animation.h"
#include "platform/render/ui_input.h"
#include "platform/store/store.h"
#include "run/spawner.h"
#include "run/run_controller.h"
#include "run/avatar.h"
#include "scenes/arcs.h"
#include "scenes/run_scene.h"
#include "scenes/scenes.h"
#include "terminal/files.h"
#include "state/keys.h"
#include "terminal/console.h"
#include "terminal/settings.h"
#include "tests/support/fresh_state.h"

namespace af {
namespace {

// Each test gets its own store, engine, animation and UI input, and loads the scene it needs
// itself. No PhysicsSystem is created here, so the tests look at what the builders made and at
// what frames and clicks do to it. Anything that depends on a touch belongs in FileDownload below,
// which adds physics.
class MapScenes : public ::testing::Test {
protected:
    void SetUp() override { registerScenes(engine); }
    // Walks the engine's object list instead of calling find, so that hidden objects are seen too.
    // The first match wins, objects already destroyed but still listed are skipped, and a missing
    // name gives null. The pointer does not own the object, so look it up again after a scene
    // load.
    SceneObject* anyNamed(const std::string& name) {
        for (const auto& o : engine.objects())
            if (!o->destroyed() && o->name() == name) return o.get();
        return nullptr;
    }
    // The builders report a problem as a log line that begins with "scene build". rfind with
    // position 0 matches at the start of the line and nowhere else, so the same words further
    // along a line do not count.
    bool referencesResolved() const {
        const auto& lines = Log::lines();
        return std::none_of(lines.begin(), lines.end(),
                            [](const std::string& l) { return l.rfind("scene build", 0) == 0; });
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine.frame(1.0f / 60);
    }

    // Kept first: members are destroyed in reverse order, so the store outlives the engine, and
    // the engine outlives the two systems that hold a reference to it.
    testing::FreshState fresh;
    Engine engine;
    AnimationSystem animation{engine};
    UiInput ui{engine};
};

TEST_F(MapScenes, MainMenuHoldsEveryNamedControl) {
    ASSERT_TRUE(engine.loadScene("MainMenu"));
    frames(2);
    EXPECT_TRUE(referencesResolved());
    // EXPECT, not ASSERT, so one run reports each missing name instead of stopping at the first.
    for (const char* name :
         {"Arc_arc_TEMP0", "Arc_S", "Arc_S1", "Arc_S2", "Arc_A", "Arc_A1", "Arc_A11", "ArcInfo", "ArcInfoID",
          "ArcInfoScore", "ArcInfoStatus", "BuyButton", "PlayButton", "Upgrade_delay_addon",
          "Upgrade_AdditionalChance", "UnlockLaser", "UnlockShield", "UnitCount", "MusicButton", "SoundButton",
          "GraphicsButton", "PostProcessingButton", "FpsCounter", "FileRow", "LevelRow", "Act2Button",
          "Message0", "FilesMessage", "ModulesMessage", "TerminalButton", "CommandInput", "SendButton",
          "ConsoleOutput", "WhiteScreen"})
        EXPECT_NE(anyNamed(name), nullptr) << name;
    // The tag is the object's name without its "Arc_" prefix: "Arc_A11" must carry "A11".
    for (const char* code : {"S", "S1", "S2", "A", "A1", "A11"})
        EXPECT_EQ(anyNamed(std::string("Arc_") + code)->tag(), code);
    // The first arc is no branch, so it keeps the default tag.
    EXPECT_EQ(anyNamed("Arc_arc_TEMP0")->tag(), "Untagged");
    const ConsoleScript* console = engine.findOfType<ConsoleScript>(true);
    ASSERT_NE(console, nullptr);
    EXPECT_GE(console->Modules.size(), 13u);
    EXPECT_TRUE(console->CommandText && console->ConsoleText);
    // The side branch may be deleted; the road to the boss may not.
    EXPECT_EQ(fresh.store().get(keys::canDeleteKey("S1")), 1);
    EXPECT_EQ(fresh.store().get(keys::canDeleteKey("A1")), 0);
}

TEST_F(MapScenes, DeletedBranchStaysHiddenOnTheNextVisit) {
    // The branch's bare code is the key that marks it deleted. It has to be stored before the
    // load, since the map is expected to come up with the branch already hidden.
    fresh.store().setInt("S2", 1);
    ASSERT_TRUE(engine.loadScene("MainMenu"));
    frames(2);
    // A branch is drawn by three objects: the arc, its link and its name. They still exist and are
    // merely inactive, which is why anyNamed can return them. S1 staying visible shows that the
    // hiding is per branch.
    EXPECT_FALSE(anyNamed("Arc_S2")->activeInHierarchy());
    EXPECT_FALSE(anyNamed("Link_S2")->activeInHierarchy());
    EXPECT_FALSE(anyNamed("Name_S2")->activeInHierarchy());
    EXPECT_TRUE(anyNamed("Arc_S1")->activeInHierarchy());
}

TEST_F(MapScenes, PresetsReachTheCameraOfEveryScene) {
    for (const char* scene : {"MainMenu", "Explorer", "Lounge", "arc_TEMP0"}) {
        // Stored again on each pass, so that every scene starts from preset 0 whatever the Refresh
        // of the pass before left behind.
        fresh.store().set(keys::kGraphicsPreset, "0");
        ASSERT_TRUE(engine.loadScene(scene));
        frames(2);
        EXPECT_TRUE(referencesResolved()) << scene;
        const PostEffect* fx = engine.findOfType<PostEffect>();
        ASSERT_NE(fx, nullptr) << scene;
        EXPECT_FALSE(fx->enabled) << scene;
        // Must reach the scene already loaded: no reload follows, so fx is still the same
        // component and its enabled flag has to flip in place.
        GraphicsScript::Refresh("1");
        frames(1);
        EXPECT_TRUE(fx->enabled) << scene;
        EXPECT_NE(engine.findOfType<framerate>(), nullptr) << scene;
        EXPECT_NE(engine.findOfType<SpeedHack>(), nullptr) << scene;
    }
}

TEST_F(MapScenes, ExplorerListsEveryFileAndOpensOnlyDownloadedOnes) {
    fresh.store().set(keys::kLang, keys::kEnglish);
    // A file's own flag and the total count are separate keys, so a save with one downloaded file
    // needs both.
    fresh.store().set(keys::grayKey("A1"), 1);
    fresh.store().set(keys::kFiles, 1);
    ASSERT_TRUE(engine.loadScene("Explorer"));
    frames(2);
    EXPECT_TRUE(referencesResolved());
    EXPECT_EQ(anyNamed("FileCount")->get<Text>()->text, "1 / 6");
    EXPECT_EQ(anyNamed("File_A1")->getInChildren<Text>()->text, "A1.txt");
    // Listed but without its flag, so the entry is there and cannot be pressed.
    EXPECT_FALSE(anyNamed("File_S")->get<Button>()->interactable);
    // Calls the button directly, with no pointer and no frame, so the name and text must be set
    // before click returns.
    anyNamed("File_A1")->get<Button>()->click();
    EXPECT_EQ(anyNamed("FileName")->get<Text>()->text, "A1.txt");
    EXPECT_NE(anyNamed("FileText")->get<Text>()->text.find("LOG 05"), std::string::npos);
    // Through the pointer, in a frame, as a player's tap: the load waits for the frame's end.
    Ref<SceneObject> back(anyNamed("BackButton"));
    engine.input().queuePointer({true, {}, back});
    engine.input().queuePointer({false, {}, back});
    frames(2);
    EXPECT_EQ(engine.activeScene(), "MainMenu");
}

}  // namespace
}  // namespace af


namespace af {
namespace {

TEST_F(MapScenes, ArcThatHidesAFileCarriesTheDownloadScreen) {
    // Static, so that the lambda can name it without a capture and it is still there whenever the
    // builder runs.
    static const ArcSettings arc{.id = "FileArc", .buildIndex = 40, .hidesFile = true};
    engine.registerScene(arc.id, arc.buildIndex, [](Engine& e) { buildRunScene(e, arc); });
    ASSERT_TRUE(engine.loadScene("FileArc"));
    frames(2);
    EXPECT_TRUE(referencesResolved());
    SceneObject* screen = anyNamed("DownloadScreen");
    ASSERT_NE(screen, nullptr);
    // The screen is built along with the arc but stays off until the file is touched.
    EXPECT_FALSE(screen->activeSelf());
    const generator* g = engine.findOfType<generator>();
    ASSERT_NE(g, nullptr);
    SceneObject& cube = engine.instantiate(g->GrayCube, {0, 0, 0});
    ASSERT_NE(cube.get<file_script>(), nullptr);
    // The file looks up its screen after it has been instantiated, so a frame has to pass before
    // the reference is checked.
    frames(1);
    EXPECT_EQ(cube.get<file_script>()->Download.get(), screen);

    ASSERT_TRUE(engine.loadScene("arc_TEMP0"));  // the first arc hides none
    frames(1);
    EXPECT_EQ(anyNamed("DownloadScreen"), nullptr);
}

}  // namespace
}  // namespace af

namespace af {
namespace {

// Adds physics to the setup of MapScenes, because a download begins with a collision. The save
// starts with two files counted, so a completed download must leave three and a lost one two.
class FileDownload : public ::testing::Test {
protected:
    void SetUp() override {
        registerScenes(engine);
        fresh.store().set(keys::kFiles, 2);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine.frame(1.0f / 60);
    }
    SceneObject* named(const std::string& name) {
        for (const auto& o : engine.objects())
            if (!o->destroyed() && o->name() == name) return o.get();
        return nullptr;
    }
    // The arc's file, set down on the avatar so that the next physics step touches it.
    void fileOnTheAvatar() {
        const generator* g = engine.findOfType<generator>();
        // A failed ASSERT leaves this helper but not the calling test, which goes on with the
        // failure recorded.
        ASSERT_NE(g, nullptr);
        SceneObject* avatar = engine.findWithTag("Player");
        ASSERT_NE(avatar, nullptr);
        engine.instantiate(g->GrayCube, avatar->position());
    }

    testing::FreshState fresh;
    Engine engine;
    PhysicsSystem physics{engine};
    AnimationSystem animation{engine};
    UiInput ui{engine};
};

TEST_F(FileDownload, TouchedFileIsDownloadedIfTheAvatarLives) {
    ASSERT_TRUE(engine.loadScene("S"));
    frames(2);
    player2::godMode = true;  // nothing else ends the run meanwhile
    fileOnTheAvatar();
    frames(3);
    SceneObject* screen = named("DownloadScreen");
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(screen->activeInHierarchy());
    // Changed in the middle of the download to tell two readings apart: 2 read at the start gives
    // 3, while 4 read at the end would give 5.
    fresh.store().set(keys::kFiles, 4);
    // At most 1320 frames, 22 s, leaving early once the file's flag is set. godMode is raised
    // again before each frame, so code that clears it cannot let the run end first.
    for (int i = 0; i < 60 * 22 && fresh.store().get(keys::grayKey("S")) == 0; ++i) {
        player2::godMode = true;
        frames(1);
    }
    EXPECT_EQ(fresh.store().get(keys::grayKey("S")), 1);
    EXPECT_EQ(fresh.store().get(keys::kFiles), 3) << "the count read when the download began, plus one";
    frames(1);
    EXPECT_EQ(named("DownloadScreen"), nullptr);
}

TEST_F(FileDownload, DeathDuringTheDownloadLosesTheFile) {
    ASSERT_TRUE(engine.loadScene("S1"));
    frames(2);
    fileOnTheAvatar();
    frames(3);
    ASSERT_NE(named("DownloadScreen"), nullptr);
    EXPECT_TRUE(named("DownloadScreen")->activeInHierarchy());
    // Ends the run directly, so the death does not depend on what the spawner happens to send.
    engine.findOfType<Main>()->Lose();
    // 25 s, longer than the 22 s allowed to a successful download above, so one that wrongly
    // carried on would show in the flag and the count.
    for (int i = 0; i < 60 * 25; ++i) frames(1);
    EXPECT_EQ(fresh.store().get(keys::grayKey("S1")), 0);
    EXPECT_EQ(fresh.store().get(keys::kFiles), 2);
    EXPECT_EQ(named("DownloadScreen"), nullptr);
}

}  // namespace
}  // namespace af
