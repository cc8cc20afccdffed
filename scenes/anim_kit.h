#pragma once
#include <string>
#include <vector>

#include "platform/render/components.h"

// Shorthands for keyed animation clips.
namespace af::anim {

inline AnimTrack track(std::string path, AnimProperty p, std::vector<Keyframe> keys) {
    return AnimTrack{std::move(path), p, std::move(keys)};
}

// Colour tracks that go from `from` to `to` over `seconds` on a shape, text or image.
inline void fadeColor(AnimClip& clip, const std::string& path, Color from, Color to, float seconds, float at = 0) {
    clip.tracks.push_back(track(path, AnimProperty::ColorR, {{at, from.r}, {at + seconds, to.r}}));
    clip.tracks.push_back(track(path, AnimProperty::ColorG, {{at, from.g}, {at + seconds, to.g}}));
    clip.tracks.push_back(track(path, AnimProperty::ColorB, {{at, from.b}, {at + seconds, to.b}}));
    clip.tracks.push_back(track(path, AnimProperty::ColorA, {{at, from.a}, {at + seconds, to.a}}));
}

inline void scaleXY(AnimClip& clip, const std::string& path, std::vector<Keyframe> keys) {
    clip.tracks.push_back(track(path, AnimProperty::ScaleX, keys));
    clip.tracks.push_back(track(path, AnimProperty::ScaleY, std::move(keys)));
}

inline AnimClip clip(float duration, bool loop) {
    AnimClip c;
    c.duration = duration;
    c.loop = loop;
    return c;
}

}  // namespace af::anim
