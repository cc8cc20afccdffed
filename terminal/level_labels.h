#pragma once
#include <string>
#include <vector>

#include "platform/core/behaviour.h"
#include "platform/core/handle.h"
#include "platform/render/components.h"

namespace af {

// A level-name label that opens and closes by animation.
class anim_lvl final : public Behaviour {
public:
    Ref<Animator> anim;
    bool Open = false;

    void start() override;
    void Opening();
    void Closing();
};

// Closes every open level-name label of the scene.
class anim_back final : public Behaviour {
public:
    std::vector<Ref<anim_lvl>> lvls;

    void CloseAll();
};

// The game's `_LVLID` (a leading underscore and a capital are reserved in C++): a random
// level number in brackets, always three digits, behind a prefix.
class LVLID_ final : public Behaviour {
public:
    Ref<Text> LVLID1, LVLID2;
    std::string PRFX;
    std::string LVLID;
    float id = 0;

    void awake() override;

    // "[{0}00{1}]", "[{0}0{1}]" or "[{0}{1}]" as n has one, two or three digits.
    static std::string label(const std::string& prefix, int n);
};

}  // namespace af
