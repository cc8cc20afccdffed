/*
 * Turns stored settings into live state, by two routes. Volumes and the graphics preset are
 * pushed: the panel calls a static Refresh, which acts on flags and audio sources shared by all
 * instances, so it needs no search of the scene. Post-processing, the frame-rate lock and the
 * frame counter are polled from the store each frame. Audio sources are registered by start(), and
 * until then a volume Refresh has nothing to act on.
 */
#include "terminal/settings.h"

#include <cmath>
#include <limits>

#include "loadout/music.h"
#include "platform/core/engine.h"
#include "platform/core/input.h"
#include "platform/core/text.h"
#include "platform/store/store.h"
#include "state/keys.h"

namespace af {

namespace {
constexpr float kFull = 1.0f, kHalf = 0.5f, kOff = 0.0f;
constexpr float kHighMark = 0.75f, kLowMark = 0.25f;
constexpr float kFastScale = 5.0f;

// Lets the per-frame callers leave an unchanged label unwritten.
void setIfDifferent(Text& t, std::string_view s) {
    if (t.text != s) t.text.assign(s.data(), s.size());  // keeps its buffer when it fits
}
}  // namespace

// ---------------------------------------------------------------- graphics preset

void GraphicsScript::Refresh(std::string_view GraphicLvl) {
    Store& s = prefs();
    s.set(keys::kGraphicsPreset, GraphicLvl);
    if (GraphicLvl.empty()) {
        // The local view changes along with the stored value, so the comparisons below see "0" and
        // clear both flags.
        GraphicLvl = "0";
        s.set(keys::kGraphicsPreset, GraphicLvl);
    }
    if (GraphicLvl == "0") {
        lvl1 = false;
        lvl2 = false;
    } else if (GraphicLvl == "1") {
        lvl1 = true;
        lvl2 = false;
    } else if (GraphicLvl == "2") {
        lvl1 = true;
        lvl2 = true;
    }
}

void GraphicsScript::start() {
    const std::string stored = prefs().get(keys::kGraphicsPreset);  // Refresh rewrites it
    Refresh(stored);
}

void GraphicsScript::lateUpdate() {
    // Applied every frame, so a preset changed through the static Refresh reaches each scene's
    // objects without a call to this instance.
    if (PostEffect* fx = ToLvl1.get()) fx->enabled = lvl1;
    if (SceneObject* o = ToLvl2.get()) o->setActive(lvl2);
}

// ---------------------------------------------------------------- volumes

namespace {
float mixOf(const AudioSource& src, float fallback) {
    // The mix is looked up on the source's own object, because the static Refresh has no instance
    // to ask. MusicScript's wins if the object carries both scripts.
    if (const auto* m = src.object().get<MusicScript>()) return m->mix;
    if (const auto* s = src.object().get<SoundScript>()) return s->mix;
    return fallback;
}
}  // namespace

void MusicScript::Refresh(float volume) {
    // A setting of 0.5 with a mix of 0.6 plays at 0.3.
    if (AudioSource* src = audioSource.get()) src->volume = volume * mixOf(*src, 1);
}

void MusicScript::start() {
    // The reference is shared, so the last MusicScript to start decides which source later Refresh
    // calls reach.
    audioSource = object().get<AudioSource>();
    Refresh(prefs().get(keys::kMusicVolume));
}

void SoundScript::Refresh() {
    if (AudioSource* src = audioSource.get()) src->volume = prefs().get(keys::kSoundVolume) * mixOf(*src, 1);
}

void SoundScript::start() {
    audioSource = object().get<AudioSource>();
    Refresh();
}

// ---------------------------------------------------------------- quick settings

const Color& FAST_SETTINGS::volumeColor(float v) const {
    // Both marks themselves count as half: 0.75 and 0.25 give C3. nextVolume splits at the same
    // points, so the colours at awake and after a tap agree.
    if (v > kHighMark) return C1;
    if (v >= kLowMark) return C3;
    return C2;
}

void FAST_SETTINGS::awake() {
    const Store& s = prefs();
    if (Image* i = MusicImage.get()) i->color = volumeColor(s.get(keys::kMusicVolume));
    if (Image* i = SoundImage.get()) i->color = volumeColor(s.get(keys::kSoundVolume));
    if (Image* i = GraphicImage.get()) {
        const std::string& g = s.get(keys::kGraphicsPreset);
        if (g == "0") i->color = C2;
        else if (g == "1") i->color = C3;
        else if (g == "2") i->color = C1;
    }
}

// Full goes to half, half to off, off (and anything below the low mark) back to full.
float FAST_SETTINGS::nextVolume(float v, Ref<Image>& image) const {
    // The defaults are the step from off to full. From 1 the taps give 0.5, then 0, then 1 again;
    // a volume between the steps is sorted by the marks first, so 0.6 goes to 0.
    float next = kFull;
    const Color* c = &C1;
    if (v > kHighMark) {
        next = kHalf;
        c = &C3;
    } else if (v >= kLowMark) {
        next = kOff;
        c = &C2;
    }
    if (Image* i = image.get()) i->color = *c;
    return next;
}

void FAST_SETTINGS::MusicSwitch() {
    const float v = nextVolume(prefs().get(keys::kMusicVolume), MusicImage);
    prefs().set(keys::kMusicVolume, v);
    // MusicScript::Refresh stores nothing, hence the separate write above.
    MusicScript::Refresh(v);
}

void FAST_SETTINGS::SoundSwitch() {
    const float v = nextVolume(prefs().get(keys::kSoundVolume), SoundImage);
    // Must come before Refresh, which takes the volume from the store and not from an argument.
    prefs().set(keys::kSoundVolume, v);
    SoundScript::Refresh();
}

void FAST_SETTINGS::GraphicSwitch() {
    const std::string& g = prefs().get(keys::kGraphicsPreset);
    const char* next = "1";
    const Color* c = &C2;
    if (g == "0") {
        c = &C3;
    } else if (g == "1") {
        next = "2";
        c = &C1;
    } else if (g == "2") {
        next = "0";
        c = &C2;
    }
    if (Image* i = GraphicImage.get()) i->color = *c;
    // next points to a literal, so it stays valid while Refresh rewrites the key that g was read
    // from.
    GraphicsScript::Refresh(next);
}

// ---------------------------------------------------------------- post-processing switch

void graphics::Switch() {
    Store& s = prefs();
    // Any value other than 0 goes back to 0, while update() treats only 1 as off.
    s.set(keys::kPostEffectOff, s.get(keys::kPostEffectOff) == 0 ? 1 : 0);
}

void graphics::update() {
    const Store& s = prefs();
    const bool off = s.get(keys::kPostEffectOff) == 1;
    const bool english = s.get(keys::kLang) == keys::kEnglish;
    if (SceneObject* o = graphicsObj.get()) o->setActive(!off);
    if (Text* t = TextComponent.get()) {
        if (off) setIfDifferent(*t, english ? "PostProcessing: No" : "PostProcessing: Нет");
        else setIfDifferent(*t, english ? "PostProcessing: Yes" : "PostProcessing: Да");
    }
}

// ---------------------------------------------------------------- frame rate

void framerate::lateUpdate() {
    _frameRate = prefs().get(keys::kFpsLock);
    Time& t = engine().time();
    t.vsync = false;
    if (_frameRate != t.targetFrameRate) t.targetFrameRate = _frameRate;
}

float fps_show::framesPerSecond(float smoothDelta) {
    const float q = 1.0f / smoothDelta;
    constexpr float kTop = 2147483648.0f;  // 2^31, the first float past the int range
    // Converting a float outside the int range is undefined in C++, so infinities, NaN and both
    // ends are handled before the cast. A delta of 0.016 gives about 62.5 and reads as 62.
    if (std::isinf(q) || std::isnan(q)) return static_cast<float>(std::numeric_limits<int>::min());
    if (q >= kTop) return static_cast<float>(std::numeric_limits<int>::max());
    if (q <= -kTop) return static_cast<float>(std::numeric_limits<int>::min());
    return static_cast<float>(static_cast<int>(q));
}

void fps_show::update() {
    const float delta = engine().time().smoothDeltaTime;
    // The frame that reloads the timer takes no reading unless refresh is 0 or less. With refresh
    // 0.5 and frames of 0.2 s the timer goes 0.5, 0.3, 0.1, -0.1, and the reading is taken on that
    // fourth frame.
    if (timer > 0) timer -= delta;
    else timer = refresh;
    if (timer <= 0) avgFramerate = framesPerSecond(delta);
    // Tested after the reading, so the figure stays current while the counter is off.
    if (prefs().get(keys::kShowFps) != 1) return;
    Text* t = m_Text.get();
    if (!t) return;
    // Composed in a kept buffer: a frame whose reading did not change allocates nothing.
    static thread_local std::string shown;
    shown.clear();
    const std::string number = formatFloat(avgFramerate);  // short enough to stay inline
    const std::size_t at = display.find("{0}");
    if (at == std::string::npos) {
        shown.append(display);
    } else {
        // Skips the three characters of "{0}"; only the first one in display is replaced.
        shown.append(display, 0, at).append(number).append(display, at + 3);
    }
    setIfDifferent(*t, shown);
}

// ---------------------------------------------------------------- stored value display

void debug_playerprefs::awake() {
    if (!text) text = object().get<Text>();
}

void debug_playerprefs::update() {
    if (Text* t = text.get()) setIfDifferent(*t, prefs().getString(PlayerPrefsDeb));
}

// ---------------------------------------------------------------- speed shortcut

void SpeedHack::update() {
    const Input& in = engine().input();
    if (in.key(Key::S)) {
        // Written on every frame the key is held, so a time scale set elsewhere meanwhile is
        // overwritten at the next update.
        engine().time().timeScale = kFastScale;
        if (AudioSource* m = music::audioSource.get()) m->pitch = kFastScale;
    } else if (in.keyUp(Key::S)) {
        engine().time().timeScale = 1;
        if (AudioSource* m = music::audioSource.get()) m->pitch = 1;
    }
}

void resetSettingsValues() {
    // Statics outlive scenes, so they are cleared by hand; the stored settings stay as they are.
    GraphicsScript::lvl1 = false;
    GraphicsScript::lvl2 = false;
    MusicScript::audioSource.reset();
    SoundScript::audioSource.reset();
}

}  // namespace af
