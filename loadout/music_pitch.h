#pragma once

// The loop pitch of the run's music. The music behaviour owns the value and raises it
// when it speeds the track up; the avatar restores it after a slow-motion recovery.
namespace af::musicState {

inline float MusicPitch = 1.0f;

}  // namespace af::musicState
