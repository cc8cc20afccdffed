#pragma once
#include "scenes/arcs.h"
#include "scenes/kit.h"

namespace af {

class Main;
class RewardSystem;
class Rewarding;
class RunStartCue;
class music;

// The loadout's pieces of a run scene, each built in the scene's scope.

// "LaserButton" (Z) and "ShieldButton" (X), each showing its cooldown as a fill.
void addAbilityButtons(kit::Scope& s, SceneObject& canvas);
// "UnitCount" with its spinning icon.
void addUnitCount(kit::Scope& s, SceneObject& canvas);
// The popup that one-time rewards show ("RewardPopup").
RewardSystem& addRewardPopup(kit::Scope& s, SceneObject& canvas);
// The arc's music ("Music") with its completion watch and display ("CompletedBanner");
// the first completed arc pays reward 1.
music& addArcMusic(kit::Scope& s, const ArcSettings& arc, SceneObject& canvas, RewardSystem& rewards);
// The end panel "GameOver", inactive until the run is lost.
SceneObject& addEndPanel(kit::Scope& s, SceneObject& canvas, Main& run);
// The advertising manager, where the arc carries one (the first one made outlives every
// scene), and in an arc that hides a file, the first file's reward.
void addRunLoadout(kit::Scope& s, const ArcSettings& arc, RewardSystem& popup);
// Passes the run's first press to the music (and, in the boss arc, to the fight).
RunStartCue& addRunStartCue(kit::Scope& s, Main& run, music& track);

// One-time rewards of the game and their achievements.
namespace rewards {
inline constexpr int kFirstArc = 1, kFirstFile = 2, kBoss = 3;
inline constexpr float kFirstArcUnits = 300, kFirstFileUnits = 500, kBossUnits = 1000;
inline constexpr const char* kFirstArcAchievement = "arc_completed";
inline constexpr const char* kFirstFileAchievement = "file_found";
inline constexpr const char* kBossAchievement = "boss_defeated";
inline constexpr const char* kLeaderboard = "arcflip_best_runs";
}  // namespace rewards

// A reward on `on` paid through `system`, with its achievement.
Rewarding& addReward(SceneObject& on, RewardSystem& system, int id, float units, const char* achievement);
// Pays the reward and shows its popup.
void payReward(Rewarding& reward, RewardSystem& system);

}  // namespace af
