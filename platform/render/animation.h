#pragma once
#include <cstdint>
#include <vector>

#include "platform/core/engine.h"
#include "platform/render/components.h"

namespace af {

// Drives every Animator whose object is active in the hierarchy, once a frame after the
// updates, on game time or on unscaled time as each animator asks. Registers itself with
// the engine for its lifetime, so it must go before the engine does.
class AnimationSystem final : public Subsystem {
public:
    explicit AnimationSystem(Engine& engine);
    ~AnimationSystem() override;
    AnimationSystem(const AnimationSystem&) = delete;
    AnimationSystem& operator=(const AnimationSystem&) = delete;

    void afterUpdate(Engine& engine) override;
    void componentAdded(Component& c) override;
    void componentRemoved(Component& c) override;
    void componentDestroyed(Component& c) override;

    std::size_t animatorCount() const { return animators_.size() - removed_; }

private:
    friend class Animator;
    // In the order the animators came, side by side with whether each is settled. A
    // settled animator is passed over without being read until something wakes it; a
    // removed one leaves a null entry, and the lists are closed up once such entries
    // could make up half of them.
    void compact();
    void forget(const Shape& shape);

    Engine& engine_;
    std::vector<Animator*> animators_;
    std::vector<std::uint8_t> settled_;
    std::size_t removed_ = 0;
    bool advancing_ = false;  // in afterUpdate's walk over the lists
};

}  // namespace af
