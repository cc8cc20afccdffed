#pragma once
#include <string>

#include "platform/core/behaviour.h"
#include "platform/core/handle.h"
#include "platform/render/components.h"

namespace af {

// The score zone: every hostile object that reaches it scores.
class scoreCheck final : public Behaviour {
public:
    float multiplier = 1;

    void awake() override;
    void onTriggerEnter(Collider& other) override;

private:
    // The best-score key of the arc being played, composed again only when the arc changes.
    const std::string& bestKey(const std::string& arc);
    std::string arc_, bestKey_;
};

// Shows the rounded score.
class scoreCount final : public Behaviour {
public:
    Ref<af::Text> textComponent;
    std::string Text;  // put in front of the number

    void update() override;

private:
    // The text is rebuilt only when what it shows changes.
    float shownScore_ = 0;
    std::string shownPrefix_;
    std::string shownText_;
    bool shown_ = false;
};

// Tells the store which arc is being played.
class SetLocal final : public Behaviour {
public:
    std::string LocalName;

    void awake() override;
};

}  // namespace af
