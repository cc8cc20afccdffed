#pragma once
#include <string>
#include <string_view>

#include "platform/store/store.h"

// Every key of the store that the game reads or writes, by one name each, with the type
// of its value: `prefs().get(keys::kScore)` is a float, and an int read of it does not
// compile. Keys are case-sensitive literals; near-twins ("graphic"/"graphics",
// "tryCount"/"tryCountPrivate") are different keys.
namespace af::keys {

using Int = StoreKey<int>;
using Float = StoreKey<float>;
using String = StoreKey<std::string>;
using ComposedInt = ComposedKey<int>;
using ComposedFloat = ComposedKey<float>;

// Values of the arc being played, rewritten at each run start.
inline constexpr Float kScore{"score"};            // rounded once the run has ended
inline constexpr Int kPoints{"points"};            // objects that reached the score zone
inline constexpr Float kSpeed{"speeed"};           // scroll speed, negative moves left; three e's, as the game spells it
inline constexpr Float kShotDamage{"shot"};
inline constexpr Float kLaserDamage{"lazer_dmg"};  // "lazer", as the game spells it
inline constexpr Float kShotDelay{"shot_delay"};   // seconds between two shots
inline constexpr Float kHatingLose{"HatingLose"};  // adaptive module's vertical speed
inline constexpr Float kHatingWin{"HatingWin"};    // adaptive module's bonus
inline constexpr Float kEnemyHp{"EnemyHP"};
inline constexpr String kCurrentArc{"local"};      // arc ID of the running arc

// Read under a fixed key but written only through scene-named writers.
inline constexpr Float kKilledScore{"killed_score"};
inline constexpr Float kAdditionalChance{"AdditionalChance"};  // percentage points
inline constexpr Float kDelayAddon{"delay_addon"};             // seconds
inline constexpr Int kAbility{"Ability"};                      // which ability buttons show
inline constexpr Int kAct2{"Act2"};

// Progress.
inline constexpr Float kUnitCount{"UnitCount"};              // the currency
inline constexpr Int kTryCount{"tryCount"};
inline constexpr Int kTryCountPrivate{"tryCountPrivate"};
inline constexpr Int kFiles{"Files"};                        // 0 to the number of files the arcs hide
inline constexpr Int kFilesChecked{"FilesChecked"};
inline constexpr Int kModulesOpened{"ModulesOpened"};
inline constexpr Int kModulesOpenedChecked{"ModulesOpenedChecked"};
inline constexpr Int kAdminLevel{"AdminLVL"};
inline constexpr Int kPlayerLevel{"Playerlvl"};
inline constexpr Float kDestroyMultiple{"DestroyMultiple"};  // price factor
inline constexpr Int kScorePublic{"scorePublic"};

// Settings.
inline constexpr Int kActiveModule{"ActiveModule"};
inline constexpr Int kReduceFlashing{"reduceFlashing"};  // 1: no screen shake or flash
inline constexpr Int kGhostOff{"GhostOff"};              // 1: no ghost of the best run
inline constexpr String kLang{"lang"};                // kEnglish or kRussian
inline constexpr String kGraphicsPreset{"graphics"};  // "0", "1" or "2"
inline constexpr Int kPostEffectOff{"graphic"};       // 1 = switched off by the player
inline constexpr Float kMusicVolume{"MusicVolume"};   // 0 to 1
inline constexpr Float kSoundVolume{"SoundVolume"};   // 0 to 1
inline constexpr Int kFpsLock{"FpsLock"};
inline constexpr Int kShowFps{"show_fps"};
inline constexpr Int kNoVibration{"NoVibration"};  // 1 = no buzz at a loss
inline constexpr Float kUiScale{"uiScale"};  // the screens' size, 1 to 1.5
// The device names of the keys and pad buttons the controls were moved to; empty or
// missing: the defaults (space, escape, l; a, start, back).
inline constexpr String kKeyButton{"keyButton"};
inline constexpr String kKeyPause{"keyPause"};
inline constexpr String kKeyMap{"keyMap"};
inline constexpr String kPadButton{"padButton"};
inline constexpr String kPadPause{"padPause"};
inline constexpr String kPadMap{"padMap"};
// The window as it was last left: place and size in window points, full screen 0/1.
inline constexpr Int kWindowX{"windowX"};
inline constexpr Int kWindowY{"windowY"};
inline constexpr Int kWindowW{"windowW"};
inline constexpr Int kWindowH{"windowH"};
inline constexpr Int kWindowFull{"windowFull"};

// Values of kLang.
inline constexpr const char* kEnglish = "ENG";
inline constexpr const char* kRussian = "Standard";

// Scene flow.
inline constexpr Int kLoaded{"Loaded"};           // the boot installation has run
inline constexpr Int kFirstStart{"firstStart"};
inline constexpr String kSavedLevel{"SavedLVL"};  // scene the boot screen opens
inline constexpr String kLaunchLevel{"LVL"};      // scene the launch screen opens
inline constexpr Int kSavedScene{"SavedScene"};   // build index, 0 = none

// Composed keys: pieces joined without separator, numbers in plain decimal digits.
// An ability's own bonus lives under its bare name, as do branch codes and room names.
ComposedFloat bestScoreKey(std::string_view arcId);
ComposedInt grayKey(std::string_view arcId);
ComposedInt availableKey(std::string_view arcId);
ComposedInt completedKey(std::string_view arcId);
ComposedInt moduleKey(int module);                   // owned
ComposedInt rewardedKey(int reward);                 // paid
ComposedInt abilityLevelKey(std::string_view name);  // 1 to 10
ComposedInt playerLevelKey(int level);               // tutorial message shown
ComposedInt canDeleteKey(std::string_view branchCode);

}  // namespace af::keys
