#pragma once
#include <string>
#include <string_view>

// Every key of the store that the game reads or writes, by one name each. Keys are
// case-sensitive literals; near-twins ("graphic"/"graphics", "tryCount"/"tryCountPrivate")
// are different keys.
namespace af::keys {

// Values of the arc being played, rewritten at each run start.
inline constexpr const char* kScore = "score";              // float; rounded once the run has ended
inline constexpr const char* kPoints = "points";            // int; objects that reached the score zone
inline constexpr const char* kSpeed = "speeed";             // float; scroll speed, negative moves left; three e's, as the game spells it
inline constexpr const char* kShotDamage = "shot";          // float
inline constexpr const char* kLaserDamage = "lazer_dmg";    // float; "lazer", as the game spells it
inline constexpr const char* kShotDelay = "shot_delay";     // float; seconds between two shots
inline constexpr const char* kHatingLose = "HatingLose";    // float; adaptive module's vertical speed
inline constexpr const char* kHatingWin = "HatingWin";      // float; adaptive module's bonus
inline constexpr const char* kEnemyHp = "EnemyHP";          // float
inline constexpr const char* kCurrentArc = "local";         // string; arc ID of the running arc

// Read under a fixed key but written only through scene-named writers.
inline constexpr const char* kKilledScore = "killed_score";          // float
inline constexpr const char* kAdditionalChance = "AdditionalChance"; // float; percentage points
inline constexpr const char* kDelayAddon = "delay_addon";            // float; seconds
inline constexpr const char* kAbility = "Ability";                   // int; which ability buttons show
inline constexpr const char* kAct2 = "Act2";                         // int

// Progress.
inline constexpr const char* kUnitCount = "UnitCount";                       // float; the currency
inline constexpr const char* kTryCount = "tryCount";                         // int
inline constexpr const char* kTryCountPrivate = "tryCountPrivate";           // int
inline constexpr const char* kFiles = "Files";                               // int; 0 to 6
inline constexpr const char* kFilesChecked = "FilesChecked";                 // int
inline constexpr const char* kModulesOpened = "ModulesOpened";               // int
inline constexpr const char* kModulesOpenedChecked = "ModulesOpenedChecked"; // int
inline constexpr const char* kAdminLevel = "AdminLVL";                       // int
inline constexpr const char* kPlayerLevel = "Playerlvl";                     // int
inline constexpr const char* kDestroyMultiple = "DestroyMultiple";           // float; price factor
inline constexpr const char* kScorePublic = "scorePublic";                   // int

// Settings.
inline constexpr const char* kActiveModule = "ActiveModule";     // int
inline constexpr const char* kLang = "lang";                     // string; kEnglish or kRussian
inline constexpr const char* kGraphicsPreset = "graphics";       // string; "0", "1" or "2"
inline constexpr const char* kPostEffectOff = "graphic";         // int; 1 = switched off by the player
inline constexpr const char* kMusicVolume = "MusicVolume";       // float; 0 to 1
inline constexpr const char* kSoundVolume = "SoundVolume";       // float; 0 to 1
inline constexpr const char* kFpsLock = "FpsLock";               // int
inline constexpr const char* kShowFps = "show_fps";              // int
inline constexpr const char* kNoVibration = "NoVibration";       // int; 1 = no buzz at a loss

// Values of kLang.
inline constexpr const char* kEnglish = "ENG";
inline constexpr const char* kRussian = "Standard";

// Scene flow.
inline constexpr const char* kLoaded = "Loaded";          // int; the boot installation has run
inline constexpr const char* kFirstStart = "firstStart";  // int
inline constexpr const char* kSavedLevel = "SavedLVL";    // string; scene the boot screen opens
inline constexpr const char* kLaunchLevel = "LVL";        // string; scene the launch screen opens
inline constexpr const char* kSavedScene = "SavedScene";  // int; build index, 0 = none

// Composed keys: pieces joined without separator, numbers in plain decimal digits.
// An ability's own bonus lives under its bare name, as do branch codes and room names.
std::string bestScoreKey(std::string_view arcId);     // float
std::string grayKey(std::string_view arcId);          // int
std::string availableKey(std::string_view arcId);     // int
std::string completedKey(std::string_view arcId);     // int
std::string moduleKey(int module);                    // int; owned
std::string rewardedKey(int reward);                  // int; paid
std::string abilityLevelKey(std::string_view name);   // int; 1 to 10
std::string playerLevelKey(int level);                // int; tutorial message shown
std::string canDeleteKey(std::string_view branchCode);  // int

}  // namespace af::keys
