#pragma once

// The corridor every run scene is built around, in world units (the camera shows 17.8 x 10,
// centred on the origin). Behaviours and scenes read these; nothing restates them.
namespace af::corridor {

inline constexpr float kWallInner = 3.9f;            // inner faces of the walls, from the middle line
inline constexpr float kWallDepth = 1.2f;
inline constexpr float kWallLength = 60;
inline constexpr float kWrapHeight = 3.6f;           // the avatar wraps here, before it can touch a wall twice
inline constexpr float kHeight = 2 * kWrapHeight;    // what a zone across the corridor spans
inline constexpr float kAvatarX = -5;
inline constexpr float kAvatarRadius = 0.25f;
inline constexpr float kSpawnerX = 12;               // beyond the right edge (8.9)
inline constexpr float kRemoverX = -14;              // beyond the left edge
inline constexpr float kScoreZoneX = -6.2f;          // just behind the avatar

}  // namespace af::corridor
