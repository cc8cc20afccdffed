#pragma once
#include <string>
#include <vector>

#include "platform/core/behaviour.h"
#include "platform/core/handle.h"
#include "platform/core/object.h"
#include "platform/render/components.h"

namespace af {

// The tutorial's end screen: one message per try, a darker look from the second try on,
// and after the third the way out to the boot screen.
class TutorialGameplay final : public Behaviour {
public:
    Ref<Image> pause;
    Ref<SceneObject> black;
    Ref<SceneObject> white;
    Ref<Text> text;
    std::vector<std::string> eng, rus;  // the message for each try count
    std::vector<std::string> texts;     // chosen by the language at creation
    bool Done = false;

    static constexpr int kBootIndex = 1;
    static constexpr int kTutorialIndex = 4;

    void awake() override;
    // Opens the boot screen once the tutorial is done, else the tutorial again.
    void restart();
};

// Hands over from the tutorial as soon as it is shown.
class TutorialGameplay_help final : public Behaviour {
public:
    Ref<TutorialGameplay> a;

    void awake() override;
};

}  // namespace af
