/*
 * Shared constants for the scene builders: colours as red, green, blue and opacity in af::palette,
 * and integer sorting orders in af::layer. Nothing here has state or behaviour; the values are
 * compiled into the code that names them, so changing one entry restyles each object built with
 * it. Several entries work as pairs, a solid colour with a fainter companion for its glow, fill or
 * rim, and should be tuned together.
 */
#pragma once
#include "platform/render/components.h"

// One colour per kind of thing, so that a glance tells friend from foe: the avatar and
// its weapons are cold (cyan, white, violet), everything hostile is hot (orange, red,
// magenta), collectables are gray, hazards yellow. Values above the bloom threshold glow.
namespace af::palette {

// The wall fill stays near black, 0.06 red and 0.12 blue, while its edge has 0.95 and 0.85, so the
// outline carries the shape against an almost equally dark background.
inline constexpr Color kBackground{0.015f, 0.015f, 0.045f, 1};
inline constexpr Color kWallFill{0.06f, 0.03f, 0.12f, 1};
inline constexpr Color kWallEdge{0.95f, 0.2f, 0.85f, 1};
inline constexpr Color kWallRib{0.25f, 0.1f, 0.35f, 1};
inline constexpr Color kStarFar{0.35f, 0.4f, 0.6f, 0.6f};
inline constexpr Color kStarNear{0.7f, 0.8f, 1.0f, 0.9f};
inline constexpr Color kPillar{0.045f, 0.045f, 0.11f, 1};
inline constexpr Color kPillarLight{0.16f, 0.24f, 0.5f, 0.45f};

inline constexpr Color kAvatar{0.55f, 0.95f, 1.0f, 1};
inline constexpr Color kAvatarCore{1, 1, 1, 1};
inline constexpr Color kFlame{1.0f, 0.55f, 0.15f, 1};
inline constexpr Color kShot{0.3f, 0.95f, 1.0f, 1};
inline constexpr Color kGunShot{0.75f, 0.55f, 1.0f, 1};
// With no component above 0.2 the body nearly vanishes on the background; the bright rim below is
// what keeps the bullet visible.
inline constexpr Color kBlackBullet{0.12f, 0.05f, 0.2f, 1};
inline constexpr Color kBlackBulletRim{0.7f, 0.3f, 1.0f, 1};
inline constexpr Color kLaser{0.85f, 1.0f, 1.0f, 1};
inline constexpr Color kLaserGlow{0.3f, 0.9f, 1.0f, 0.45f};
inline constexpr Color kSunrise{1.0f, 0.85f, 0.35f, 1};
inline constexpr Color kShield{0.45f, 0.8f, 1.0f, 0.9f};
inline constexpr Color kShieldFill{0.3f, 0.6f, 1.0f, 0.18f};
// Equal to kGunShot in all components, so the gun matches its shots; change both together.
inline constexpr Color kGun{0.75f, 0.55f, 1.0f, 1};

inline constexpr Color kBomb{1.0f, 0.42f, 0.08f, 1};
inline constexpr Color kBombCore{0.25f, 0.05f, 0.02f, 1};
inline constexpr Color kBombSpark{1.0f, 0.9f, 0.4f, 1};
inline constexpr Color kEnemy{0.95f, 0.15f, 0.45f, 1};
inline constexpr Color kEnemyDark{0.35f, 0.02f, 0.12f, 1};
inline constexpr Color kEnemyHeavy{0.85f, 0.12f, 0.12f, 1};
inline constexpr Color kEnemyEye{1.0f, 0.95f, 0.6f, 1};
inline constexpr Color kHurt{1, 1, 1, 1};
inline constexpr Color kBarBack{0.15f, 0.02f, 0.05f, 1};
inline constexpr Color kBar{0.35f, 1.0f, 0.45f, 1};
inline constexpr Color kHostileLaser{1.0f, 0.12f, 0.1f, 1};
inline constexpr Color kHostileLaserGlow{1.0f, 0.2f, 0.1f, 0.35f};
inline constexpr Color kMine{1.0f, 0.25f, 0.1f, 1};
// Same hue as kHazardEdge at 0.13 opacity against 0.7: the area stays see-through while its border
// stands out.
inline constexpr Color kHazard{1.0f, 0.85f, 0.1f, 0.13f};
inline constexpr Color kHazardEdge{1.0f, 0.85f, 0.1f, 0.7f};
inline constexpr Color kWarning{1.0f, 0.9f, 0.1f, 1};
inline constexpr Color kGray{0.62f, 0.64f, 0.68f, 1};
inline constexpr Color kGrayDark{0.3f, 0.31f, 0.34f, 1};
inline constexpr Color kExplosion{1.0f, 0.6f, 0.15f, 1};
inline constexpr Color kExplosionCore{1.0f, 0.95f, 0.7f, 1};
inline constexpr Color kDebris{0.95f, 0.2f, 0.4f, 1};
inline constexpr Color kBurst{0.55f, 0.9f, 1.0f, 1};

inline constexpr Color kText{0.9f, 0.95f, 1.0f, 1};
inline constexpr Color kTextDim{0.6f, 0.7f, 0.85f, 1};
inline constexpr Color kAward{1.0f, 0.85f, 0.3f, 1};
inline constexpr Color kPanel{0.02f, 0.02f, 0.06f, 0.82f};
inline constexpr Color kButton{0.12f, 0.2f, 0.4f, 0.95f};
inline constexpr Color kButtonText{0.85f, 0.95f, 1.0f, 1};
inline constexpr Color kClear{0, 0, 0, 0};
inline constexpr Color kCod{0.8f, 0.05f, 0.1f, 0.12f};

// The in-game terminal's phosphor green.
inline constexpr Color kTerminal{0.35f, 0.95f, 0.6f, 1};
}  // namespace af::palette

// Sorting orders of the world, back to front.
namespace af::layer {
// A larger number is drawn in front: kShield at 60 covers kAvatar at 50, and kBar at 15 covers
// kHostile at 10. The gaps leave room to slot in a new layer without renumbering.
inline constexpr int kFar = -300, kMid = -200, kNear = -100, kWall = -50, kHazard = -20, kHostile = 10,
                     kBar = 15, kEffect = 30, kShot = 40, kAvatar = 50, kShield = 60;
}  // namespace af::layer
