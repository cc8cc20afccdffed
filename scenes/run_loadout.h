#pragma once
#include "platform/core/engine.h"
#include "scenes/run_scene.h"

namespace af {

class BOSSFIGHT;
class Main;
class RewardSystem;
class music;

// The loadout's pieces of a run scene, each under the run's canvas.

// "LaserButton" (Z) and "ShieldButton" (X), each showing its cooldown as a fill.
void addAbilityButtons(Engine& e, SceneObject& canvas);
// "UnitCount" with its spinning icon.
void addUnitCount(Engine& e, SceneObject& canvas);
// The popup that one-time rewards show ("RewardPopup").
RewardSystem& addRewardPopup(Engine& e, SceneObject& canvas);
// The arc's music with its completion watch and display ("CompletedBanner"); the first
// completed arc pays reward 1.
music& addArcMusic(Engine& e, const RunSceneSettings& settings, SceneObject& canvas, RewardSystem& rewards);
// The end panel "GameOver", inactive until the run is lost.
SceneObject& addEndPanel(Engine& e, SceneObject& canvas, Main& run);
// The advertising manager (the first one made outlives every scene).
void addRunLoadout(Engine& e, const RunSceneSettings& settings);
// Passes the run's first press to the music and, in the boss arc, the fight.
void addRunStartCue(Engine& e, Main& run, music& track, BOSSFIGHT* boss);

// One-time rewards of the game and their achievements.
namespace rewards {
inline constexpr int kFirstArc = 1, kFirstFile = 2, kBoss = 3;
inline constexpr float kFirstArcUnits = 300, kFirstFileUnits = 500, kBossUnits = 1000;
inline constexpr const char* kFirstArcAchievement = "arc_completed";
inline constexpr const char* kFirstFileAchievement = "file_found";
inline constexpr const char* kBossAchievement = "boss_defeated";
inline constexpr const char* kLeaderboard = "arcflip_best_runs";
}  // namespace rewards

// A reward on `on` paid through `system`, with its achievement; call SetReward to pay.
class Rewarding;
Rewarding& addReward(Engine& e, SceneObject& on, RewardSystem& system, int id, float units, const char* achievement);
// Pays the reward and shows its popup.
void payReward(Rewarding& reward, RewardSystem& system);

}  // namespace af
