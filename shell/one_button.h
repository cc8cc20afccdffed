#pragma once
#include <vector>

#include "platform/core/behaviour.h"
#include "platform/core/handle.h"
#include "platform/render/components.h"

namespace af {

// Keeps the group's main action on the button of the language in force: the installer
// asks the player to confirm their language with its own button.
class MainByLanguage final : public Behaviour {
public:
    Ref<UiGroup> group;
    Ref<Button> english, russian;
    void update() override;
};

// The story's lines come one by one on a timeline; the one button brings the next at
// once (and after the last, what follows the story).
class StoryStep final : public Behaviour {
public:
    Ref<Animator> timeline;
    std::vector<float> stops;  // timeline seconds at which a line stands whole, then the end
    void Next();
};

}  // namespace af
