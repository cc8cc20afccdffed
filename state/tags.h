#pragma once

// The tags of the game's objects and the animation state and parameter names that code
// and scenes share. The game's rules fix these spellings ("boom", "ziku_lazer",
// "destroyer 2", "zku_flashing"): behaviours compare them as they stand.
namespace af::tags {

inline constexpr const char* kUntagged = "Untagged";
inline constexpr const char* kPlayer = "Player";          // the avatar
inline constexpr const char* kHostile = "boom";           // anything that ends a run on touch
inline constexpr const char* kShot = "ziku_shot";         // the avatar's and the guns' shots
inline constexpr const char* kLaser = "ziku_lazer";       // the avatar's beams
inline constexpr const char* kBlackBullet = "blackBullet";
inline constexpr const char* kShield = "shield";
inline constexpr const char* kUpperWall = "upperWall";
inline constexpr const char* kDownWall = "downWall";
inline constexpr const char* kRemover = "destroyer";      // takes whatever reaches it
inline constexpr const char* kBombRemover = "destroyer 2"; // takes bombs and pays the adaptive module
inline constexpr const char* kHazard = "hazard";
inline constexpr const char* kGray = "gray";              // the arc's file, a gray cube
inline constexpr const char* kHint = "clk";               // the "tap to start" text the run hides

}  // namespace af::tags

// What a `destroyer` is, by the tag of the thing that removes it (and how it takes hits).
namespace af::destroyers {

inline constexpr const char* kBomb = "boom";         // the shield takes it; bombs take each other
inline constexpr const char* kEnemy = "destroyer";   // hit points, shots wear it down
inline constexpr const char* kHazard = "hazard";
inline constexpr const char* kGray = "gray";
inline constexpr const char* kLaser = "laser";       // only removers take it

}  // namespace af::destroyers

// Animation states and parameters that behaviours play or set by name.
namespace af::anims {

inline constexpr const char* kLuckyBlink = "zku_flashing";  // the avatar through a lucky escape
inline constexpr const char* kSplash = "Splashing";         // the white flash over the screen
inline constexpr const char* kHurt = "hurt";                // an enemy taking a hit
inline constexpr const char* kShaking = "Shaking";          // an enemy's marker taking a hit
inline constexpr const char* kPauseOn = "PauseOn";          // the pause panel appearing
inline constexpr const char* kBurned = "Burned";            // bool: the button is held

}  // namespace af::anims
