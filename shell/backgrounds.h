#pragma once
#include "platform/core/behaviour.h"
#include "platform/core/handle.h"
#include "platform/core/object.h"
#include "platform/physics/body.h"
#include "platform/render/components.h"

namespace af {

// The game's `_PARALLAXBACKGROUND` (a leading underscore and a capital are reserved in
// C++): a background strip that slides left at a constant speed and jumps back once its
// end marker has reached where the start marker stood before the first frame. Needs a
// body on its own object.
class PARALLAXBACKGROUND_ final : public Behaviour {
public:
    Ref<SceneObject> StartTransform;
    Ref<SceneObject> EndTransform;
    float speed = 0;
    float StartX = 0;  // taken before the first frame

    void start() override;
    void fixedUpdate() override;

private:
    Ref<Body> body_;
};

// Scrolls a raw image's texture rectangle; with a repeating texture the picture is endless.
class Scrolling final : public Behaviour {
public:
    Ref<RawImage> _img;
    float _x = 0;
    float _y = 0;

    void update() override;
};

}  // namespace af
