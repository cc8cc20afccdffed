#include "platform/core/input.h"

#include <utility>

#include "platform/core/object.h"

namespace af {

bool keyFromName(std::string_view name, Key& out) {
    static constexpr std::pair<std::string_view, Key> kNames[] = {
        {"space", Key::Space}, {"z", Key::Z}, {"x", Key::X}, {"s", Key::S}, {"l", Key::L},
        {"escape", Key::Escape}, {"home", Key::Home}, {"menu", Key::Menu}, {"up", Key::Up},
        {"down", Key::Down}, {"left", Key::Left}, {"right", Key::Right}, {"enter", Key::Enter},
        {"backspace", Key::Backspace}, {"f11", Key::F11},
    };
    for (auto& [n, k] : kNames)
        if (n == name) {
            out = k;
            return true;
        }
    return false;
}

SceneObject* Input::modal() const {
    SceneObject* m = modal_.get();
    return m && !m->destroyed() && m->activeInHierarchy() ? m : nullptr;
}

void Input::beginFrame() {
    blocked_ = forcedBlock_ >= 0 ? forcedBlock_ == 1 : modal() != nullptr;
    down_.fill(false);
    up_.fill(false);
    pointerFrame_.clear();
    textFrame_.clear();
    keyFrame_.clear();
    applyQueued();
}

void Input::applyQueued() {
    for (const auto& e : queue_) {
        auto i = index(e.key);
        if (e.pressed) {
            if (!held_[i]) down_[i] = true;
            held_[i] = true;
        } else {
            if (held_[i]) up_[i] = true;
            held_[i] = false;
        }
    }
    keyFrame_.insert(keyFrame_.end(), queue_.begin(), queue_.end());
    queue_.clear();
    pointerFrame_.insert(pointerFrame_.end(), pointerQueue_.begin(), pointerQueue_.end());
    pointerQueue_.clear();
    textFrame_ += textQueue_;
    textQueue_.clear();
}

std::uint32_t Input::heldMask() const {
    std::uint32_t mask = 0;
    for (std::size_t i = 0; i < kCount; ++i)
        if (held_[i]) mask |= 1u << i;
    return mask;
}

void Input::setHeldMask(std::uint32_t mask) {
    for (std::size_t i = 0; i < kCount; ++i) held_[i] = (mask >> i) & 1u;
}

void Input::reset() {
    held_.fill(false);
    down_.fill(false);
    up_.fill(false);
    queue_.clear();
    keyFrame_.clear();
    pointerQueue_.clear();
    pointerFrame_.clear();
    textQueue_.clear();
    textFrame_.clear();
}

}  // namespace af
