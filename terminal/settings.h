#pragma once
#include <string>
#include <string_view>

#include "platform/audio/audio.h"
#include "platform/core/behaviour.h"
#include "platform/core/handle.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/render/components.h"

namespace af {

// The graphics preset: "0" no post effect, "1" the effect, "2" the effect and the extra
// object. The flags are the preset in force for every GraphicsScript of every scene.
class GraphicsScript final : public Behaviour {
public:
    Ref<PostEffect> ToLvl1;
    Ref<SceneObject> ToLvl2;

    static inline bool lvl1 = false;
    static inline bool lvl2 = false;

    // Stores the text under "graphics" (an empty one as "0") and applies "0", "1" or "2";
    // any other text is stored and changes nothing.
    static void Refresh(std::string_view GraphicLvl);

    void start() override;
    void lateUpdate() override;
};

// Registers the music player, at the stored music volume. `mix` is the scene's level for
// this source, so that the setting scales a mix instead of flattening it (1: as stored).
class MusicScript final : public Behaviour {
public:
    float mix = 1;

    static inline Ref<AudioSource> audioSource;

    // Sets the registered music's volume now (times its mix); stores nothing.
    static void Refresh(float volume);

    void start() override;
};

// Registers a sound player, at the stored sound volume. Every sound effect carries one,
// so each plays at the setting of the moment it starts.
class SoundScript final : public Behaviour {
public:
    float mix = 1;  // as MusicScript's

    static inline Ref<AudioSource> audioSource;

    static void Refresh();

    void start() override;
};

// The quick-settings panel: music, sound and graphics cycle full -> half -> off, each
// button coloured by its state.
class FAST_SETTINGS final : public Behaviour {
public:
    Ref<Image> MusicImage, SoundImage, GraphicImage;
    Color C1{1, 1, 1, 1};  // full: volume above 0.75, preset "2"
    Color C2{1, 1, 1, 1};  // off: volume below 0.25, preset "0"
    Color C3{1, 1, 1, 1};  // half: volume 0.25 to 0.75, preset "1"

    void awake() override;
    void MusicSwitch();
    void SoundSwitch();
    void GraphicSwitch();

private:
    const Color& volumeColor(float v) const;
    float nextVolume(float v, Ref<Image>& image) const;
};

// The player's own post-processing switch, with a label in the player's language.
class graphics final : public Behaviour {
public:
    Ref<SceneObject> graphicsObj;
    Ref<Text> TextComponent;

    void Switch();
    void update() override;
};

// Follows the stored frame-rate lock, with vertical sync off.
class framerate final : public Behaviour {
public:
    int _frameRate = 0;

    void lateUpdate() override;
};

// The frame counter, shown while "show_fps" is 1; otherwise it keeps its last text.
class fps_show final : public Behaviour {
public:
    float timer = 0;
    float refresh = 0;  // seconds between two readings; 0 reads every frame
    float avgFramerate = 0;
    std::string display = "{0}";
    Ref<Text> m_Text;

    void update() override;

    // The whole part of 1 / delta, held in the 32-bit range, as a float; an infinite
    // quotient (delta 0) reads as the range's low end, as the platform's conversion does.
    static float framesPerSecond(float smoothDelta);
};

// Shows the text stored under one key, each frame.
class debug_playerprefs final : public Behaviour {
public:
    std::string PlayerPrefsDeb;
    Ref<Text> text;  // its own text, taken at creation when not set

    void awake() override;
    void update() override;
};

// Holding S runs the game and its music five times faster; releasing it puts both back to 1.
class SpeedHack final : public Behaviour {
public:
    void update() override;
};

// The settings' process-wide values as at launch; tests call it between cases.
void resetSettingsValues();

}  // namespace af
