/*
 * Moves backgrounds by two means: a physics strip that jumps back, and a texture rectangle shifted
 * in proportion to frame time.
 */
#include "shell/backgrounds.h"

#include "platform/core/time.h"

namespace af {

void PARALLAXBACKGROUND_::start() {
    if (SceneObject* s = StartTransform.get()) StartX = s->position().x;
}

void PARALLAXBACKGROUND_::fixedUpdate() {
    if (!body_) body_ = object().get<Body>();
    if (Body* b = body_.get()) b->setVelocity({-speed, 0});
    SceneObject* end = EndTransform.get();
    // With StartX 0, an end marker at -0.1 puts the strip back at x 0, its y unchanged.
    if (end && end->position().x <= StartX) object().setPosition({StartX, object().position().y, 0});
}

void Scrolling::update() {
    RawImage* img = _img.get();
    if (!img) return;
    const float dt = time().deltaTime;
    img->uvRect.x += _x * dt;
    img->uvRect.y += _y * dt;
}

}  // namespace af
