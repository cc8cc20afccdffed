#pragma once
#include <string>
#include <vector>

#include "platform/core/behaviour.h"
#include "platform/core/handle.h"
#include "platform/render/components.h"

namespace af {

// The glitch: from its creation on, every text on screen turns into an apology in the
// language in force, and every six-letter text keeps flickering in case. One instance
// lives for the rest of the process and follows the player into every scene.
class GlitchText final : public Behaviour {
public:
    std::string GlitchText_eng = "sorry";
    std::string GlitchText_ru = "прости";
    std::string toText;

    static inline bool isCreated = false;  // process-wide, never cleared by the game
    static constexpr float kInterval = 0.05f;
    static constexpr std::size_t kFlickerLength = 6;

    void awake() override;

private:
    Routine Glitching();
    Routine Glitching2();

    std::vector<Ref<Text>> gathered_;
    std::vector<Text*> scratch_;
};

}  // namespace af
