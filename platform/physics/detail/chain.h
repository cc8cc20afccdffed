#pragma once
// A fingerprint of an object's transform chain, to tell what moved or was re-parented.
#include <cstdint>

#include "platform/core/engine.h"

namespace af::detail {

inline std::uint64_t mix(std::uint64_t h, std::uint64_t v) {
    h = (h ^ v) * 0xff51afd7ed558ccdULL;
    return h ^ (h >> 32);
}

// A fingerprint of the transforms of an object and of its parents up to `stop` (not
// included): it changes whenever one of them is written or the chain is re-parented.
struct Chain {
    std::uint64_t hash;
    bool reached;
    int length;  // objects walked
};

inline Chain chainOf(const SceneObject& from, const SceneObject* stop) {
    std::uint64_t h = 0xcbf29ce484222325ULL;
    int n = 0;
    for (const SceneObject* o = &from; o; o = o->parent(), ++n) {
        if (o == stop) return {h, true, n};
        h = mix(h, (std::uint64_t{o->handleIndex()} << 32) | o->transformVersion());
    }
    return {h, stop == nullptr, n};
}

}  // namespace af::detail
