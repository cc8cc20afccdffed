// The settings' cycles and colours, the presets, the frame counter and the speed key.
#include <gtest/gtest.h>


#include <limits>
#include <string>

#include "loadout/music.h"
#include "platform/audio/audio.h"
#include "platform/core/input.h"
#include "platform/render/components.h"
#include "state/keys.h"
#include "terminal/settings.h"
#include "tests/run/run_fixture.h"

namespace af {
namespace {

// Drives the settings behaviours in a running engine and checks what they leave in the store, on
// their components and on the engine's clock. Most cases write a key, build objects inside
// engine.build, attach the behaviour with make, then tap a switch or run frames and read the
// result back. The store links the steps, so a key that a behaviour reads at creation must be
// written before make. kScene differs from the three mark colours, which makes an image nobody
// coloured recognisable.
constexpr Color kFull{0, 1, 0, 1}, kOff{1, 0, 0, 1}, kHalf{1, 1, 0, 1}, kScene{0.2f, 0.2f, 0.2f, 1};

class SettingsTest : public testing::RunFixture {
protected:
    // Each call builds a new set of buttons and points music, sound and graphic at them, so a
    // table loop gets a fresh panel per row. The stored values must be written first, because the
    // cases check the colours right after this returns, with no frame run.
    FAST_SETTINGS& panel() {
        SceneObject& o = object("QuickSettings");
        engine.build([&] {
            music = &object("MusicButton", "Untagged", &o).add<Image>();
            sound = &object("SoundButton", "Untagged", &o).add<Image>();
            graphic = &object("GraphicsButton", "Untagged", &o).add<Image>();
        });
        music->color = sound->color = graphic->color = kScene;
        return make<FAST_SETTINGS>(o, [&](FAST_SETTINGS& f) {
            f.MusicImage = music;
            f.SoundImage = sound;
            f.GraphicImage = graphic;
            // The middle state is C3, not C2: C1 marks full, C2 off and C3 half.
            f.C1 = kFull;
            f.C2 = kOff;
            f.C3 = kHalf;
        });
    }
    AudioSource& source(const std::string& name) {
        SceneObject& o = object(name);
        AudioSource* s = nullptr;
        engine.build([&] { s = &o.add<AudioSource>(); });
        return *s;
    }
    Image *music = nullptr, *sound = nullptr, *graphic = nullptr;
};

struct VolumeRow {
    float stored;
    Color atCreation;
    float next;
    Color afterTap;
};

// The rows sit on both sides of each limit: above 0.75 is full, 0.25 to 0.75 inclusive is half,
// below 0.25 is off. A tap goes by the band, not the number, so 1.5 and 0.76 both step to 0.5, and
// -3 steps to 1 like 0 does.
const VolumeRow kVolumes[] = {
    {1.5f, kFull, 0.5f, kHalf},  {1.0f, kFull, 0.5f, kHalf},  {0.76f, kFull, 0.5f, kHalf},
    {0.75f, kHalf, 0.0f, kOff},  {0.5f, kHalf, 0.0f, kOff},   {0.25f, kHalf, 0.0f, kOff},
    {0.24f, kOff, 1.0f, kFull},  {0.0f, kOff, 1.0f, kFull},   {-3.0f, kOff, 1.0f, kFull},
};

TEST_F(SettingsTest, MusicAndSoundCycleByTheirMarks) {
    for (const VolumeRow& r : kVolumes) {
        store().set(keys::kMusicVolume, r.stored);
        store().set(keys::kSoundVolume, r.stored);
        FAST_SETTINGS& p = panel();
        EXPECT_EQ(music->color, r.atCreation) << r.stored;
        EXPECT_EQ(sound->color, r.atCreation) << r.stored;
        p.MusicSwitch();
        p.SoundSwitch();
        EXPECT_EQ(store().get(keys::kMusicVolume), r.next) << r.stored;
        EXPECT_EQ(store().get(keys::kSoundVolume), r.next) << r.stored;
        EXPECT_EQ(music->color, r.afterTap) << r.stored;
        EXPECT_EQ(sound->color, r.afterTap) << r.stored;
    }
}

TEST_F(SettingsTest, SwitchesSetTheRegisteredSourcesAtOnce) {
    store().set(keys::kMusicVolume, 1.0f);
    store().set(keys::kSoundVolume, 0.5f);
    AudioSource& m = source("Music");
    AudioSource& s = source("Sounds");
    make<MusicScript>(m.object());
    make<SoundScript>(s.object());
    FAST_SETTINGS& p = panel();
    // The sources take their stored volumes by the end of this frame. No frame runs between the
    // taps below and their checks, so the switches themselves must reach the sources.
    frames(1);
    EXPECT_EQ(m.volume, 1.0f);
    EXPECT_EQ(s.volume, 0.5f);
    p.MusicSwitch();  // full -> half
    p.SoundSwitch();  // half -> off
    EXPECT_EQ(m.volume, 0.5f);
    EXPECT_EQ(s.volume, 0.0f);
    MusicScript::audioSource.reset();
    MusicScript::Refresh(0.9f);  // nothing registered: nothing happens
    EXPECT_EQ(m.volume, 0.5f);
}

TEST_F(SettingsTest, GraphicsButtonCyclesZeroOneTwo) {
    struct Row {
        const char* stored;
        Color atCreation;
        const char* applied;
        Color afterTap;
    };
    // A tap steps "0" to "1" to "2" and back to "0". Values outside these leave the scene's colour
    // at creation and count on from zero, so "7" is stored as "1" after one tap. Their colour
    // after that tap is kOff, so the colour cannot be worked out from the stored value alone.
    const Row rows[] = {
        {"0", kOff, "1", kHalf}, {"1", kHalf, "2", kFull}, {"2", kFull, "0", kOff}, {"7", kScene, "1", kOff},
        {"", kScene, "1", kOff},
    };
    for (const Row& r : rows) {
        store().set(keys::kGraphicsPreset, r.stored);
        FAST_SETTINGS& p = panel();
        EXPECT_EQ(graphic->color, r.atCreation) << r.stored;
        p.GraphicSwitch();
        EXPECT_EQ(store().get(keys::kGraphicsPreset), r.applied) << r.stored;
        EXPECT_EQ(graphic->color, r.afterTap) << r.stored;
    }
    store().set(keys::kGraphicsPreset, "7");
    FAST_SETTINGS& p = panel();
    p.GraphicSwitch();
    p.GraphicSwitch();
    EXPECT_EQ(store().get(keys::kGraphicsPreset), "2");
}

TEST_F(SettingsTest, PresetsDriveTheEffectAndTheExtraObject) {
    SceneObject& cam = object("Camera");
    PostEffect* fx = nullptr;
    engine.build([&] { fx = &cam.add<PostEffect>(); });
    SceneObject& extra = object("Extra");
    store().set(keys::kGraphicsPreset, "2");
    make<GraphicsScript>(cam, [&](GraphicsScript& g) {
        g.ToLvl1 = fx;
        g.ToLvl2 = &extra;
    });
    struct Row {
        const char* preset;
        bool effect, object;
        const char* stored;
    };
    // The order of the rows matters. An unknown preset is stored but leaves both objects as the
    // row before left them: "7" follows "2" and finds both on, "9" follows the empty preset and
    // finds both off. The empty preset acts as "0" and is stored as "0".
    const Row rows[] = {{"0", false, false, "0"}, {"1", true, false, "1"}, {"2", true, true, "2"},
                        {"7", true, true, "7"},   {"", false, false, "0"}, {"9", false, false, "9"}};
    frames(1);
    EXPECT_TRUE(fx->enabled);
    EXPECT_TRUE(extra.activeSelf());
    for (const Row& r : rows) {
        GraphicsScript::Refresh(r.preset);
        frames(1);
        EXPECT_EQ(fx->enabled, r.effect) << '"' << r.preset << '"';
        EXPECT_EQ(extra.activeSelf(), r.object) << '"' << r.preset << '"';
        EXPECT_EQ(store().get(keys::kGraphicsPreset), r.stored);
    }
}

TEST_F(SettingsTest, EmptyStoreStartsWithPresetZero) {
    SceneObject& cam = object("Camera");
    PostEffect* fx = nullptr;
    engine.build([&] { fx = &cam.add<PostEffect>(); });
    make<GraphicsScript>(cam, [&](GraphicsScript& g) { g.ToLvl1 = fx; });
    frames(1);
    EXPECT_FALSE(fx->enabled);
    EXPECT_EQ(store().get(keys::kGraphicsPreset), "0");
}

TEST_F(SettingsTest, PostProcessingSwitchLabelsInBothLanguages) {
    SceneObject& o = object("PostProcessing");
    SceneObject& target = object("Glow");
    Text* label = nullptr;
    engine.build([&] { label = &o.add<Text>(); });
    graphics& g = make<graphics>(o, [&](graphics& b) {
        b.graphicsObj = &target;
        b.TextComponent = label;
    });
    struct Row {
        const char* lang;
        const char* on;
        const char* off;
    };
    // Only the exact "ENG" gives the English labels; lower case, empty and other values give the
    // Russian ones.
    const Row rows[] = {{"ENG", "PostProcessing: Yes", "PostProcessing: No"},
                        {"Standard", "PostProcessing: Да", "PostProcessing: Нет"},
                        {"eng", "PostProcessing: Да", "PostProcessing: Нет"},
                        {"", "PostProcessing: Да", "PostProcessing: Нет"}};
    for (const Row& r : rows) {
        store().set(keys::kLang, r.lang);
        store().set(keys::kPostEffectOff, 0);
        // Label and target follow the key during a frame, while Switch writes the key at once,
        // which is why the last check in the loop needs no frame.
        frames(1);
        EXPECT_EQ(label->text, r.on);
        EXPECT_TRUE(target.activeSelf());
        g.Switch();
        frames(1);
        EXPECT_EQ(store().get(keys::kPostEffectOff), 1);
        EXPECT_EQ(label->text, r.off);
        EXPECT_FALSE(target.activeSelf());
        g.Switch();
        EXPECT_EQ(store().get(keys::kPostEffectOff), 0);
    }
    store().set(keys::kPostEffectOff, 5);  // only 1 means off; the switch then writes 0
    frames(1);
    EXPECT_TRUE(target.activeSelf());
    g.Switch();
    EXPECT_EQ(store().get(keys::kPostEffectOff), 0);
}

TEST(FrameCounter, WholeFramesPerSecondHeldInTheIntRange) {
    struct Row {
        float delta, shown;
    };
    // The quotient is cut to a whole number: 1 / 0.3 is 3.33 and shows 3, 1 / 2 shows 0. A zero
    // delta gives the lowest int, not the highest. 1e-12 is held at the highest int, which as a
    // float rounds up to 2147483648.
    const Row rows[] = {
        {0.0f, -2147483648.0f},  {1e-12f, 2147483648.0f}, {0.02f, 50.0f}, {0.3f, 3.0f},
        {1.0f / 3.0f, 3.0f},     {2.0f, 0.0f},
    };
    for (const Row& r : rows) EXPECT_EQ(fps_show::framesPerSecond(r.delta), r.shown) << r.delta;
}

TEST_F(SettingsTest, FrameCounterShowsWhileAskedAndThenFreezes) {
    SceneObject& o = object("Fps");
    Text* t = nullptr;
    engine.build([&] { t = &o.add<Text>(); });
    make<fps_show>(o, [&](fps_show& f) {
        f.m_Text = t;
        f.display = "FPS {0}";
    });
    store().set(keys::kShowFps, 1);
    for (int i = 0; i < 3; ++i) engine.frame(0.5f);  // held to the longest frame, a third of a second
    EXPECT_EQ(t->text, "FPS 3");
    store().set(keys::kShowFps, 0);
    // At 0.02 seconds a live counter would read 50, so an unchanged 3 proves that it stopped.
    for (int i = 0; i < 30; ++i) engine.frame(0.02f);
    EXPECT_EQ(t->text, "FPS 3");  // frozen at the last reading
}

TEST_F(SettingsTest, FrameRateFollowsTheLockWithVsyncOff) {
    make<framerate>(object("Rate"));
    store().set(keys::kFpsLock, 999);
    frames(1);
    EXPECT_EQ(engine.time().targetFrameRate, 999);
    EXPECT_FALSE(engine.time().vsync);
    store().set(keys::kFpsLock, 30);
    frames(1);
    EXPECT_EQ(engine.time().targetFrameRate, 30);
}

TEST_F(SettingsTest, HoldingSRunsFiveTimesFasterAndReleasingRestoresOne) {
    AudioSource& m = source("Music");
    // The fixture's image member music does not hide this name, since a lookup before :: considers
    // only namespaces and types.
    music::audioSource = &m;  // the arc's music
    make<SpeedHack>(object("Speed"));
    frames(1);
    // Holding the key overrides a pause, and releasing it sets 1 rather than bringing back the 0
    // from before.
    engine.time().timeScale = 0;  // paused before S is held
    engine.input().queuePress(Key::S);
    frames(2);
    EXPECT_EQ(engine.time().timeScale, 5.0f);
    EXPECT_EQ(m.pitch, 5.0f);
    engine.input().queueRelease(Key::S);
    frames(1);
    EXPECT_EQ(engine.time().timeScale, 1.0f);
    EXPECT_EQ(m.pitch, 1.0f);
    engine.time().timeScale = 0.6f;  // not held: the key leaves the clock alone
    frames(1);
    EXPECT_EQ(engine.time().timeScale, 0.6f);
}

TEST_F(SettingsTest, StoredValueDisplayFollowsItsKey) {
    SceneObject& o = object("Debug");
    Text* t = nullptr;
    engine.build([&] { t = &o.add<Text>(); });
    // The name is spelt out here and must be the same key as kSavedLevel, or the text stays empty.
    // A key not yet stored shows as empty text.
    make<debug_playerprefs>(o, [](debug_playerprefs& d) { d.PlayerPrefsDeb = "SavedLVL"; });
    frames(1);
    EXPECT_EQ(t->text, "");
    store().set(keys::kSavedLevel, "MainMenu");
    frames(1);
    EXPECT_EQ(t->text, "MainMenu");
}

}  // namespace
}  // namespace af
