#include "run/scroll_motion.h"

#include <cstdint>

#include "platform/core/engine.h"
#include "platform/store/store.h"
#include "state/keys.h"

namespace af {

// Called every physics step for every copy: one cache line each.
static_assert(sizeof(move) <= 64);

namespace {
// Every copy follows the published speed each physics step, and it changes a few times a
// run: it is looked up again only after the store changed.
float publishedSpeed() {
    static std::uint64_t readAt = 0;
    static float speed = 0;
    const Store& s = prefs();
    if (s.stamp() != readAt) {
        readAt = s.stamp();
        speed = s.get(keys::kSpeed);
    }
    return speed;
}
}  // namespace

void move::start() { rb2d = object().getInChildren<Body>(); }

void move::fixedUpdate() {
    if (GlobalSpeed) speed = publishedSpeed();
    if (!moving) return;
    Body* body = rb2d.get();
    if (!body) return;
    if (special) {
        // A fixed distance per physics step, along the object's own up axis.
        const Vec2 up = object().up();
        object().translate(Vec3{up.x * speed, up.y * speed, 0});
    } else {
        body->setVelocity({speed, 0});
    }
}

void move::OnClick() { moving = true; }

}  // namespace af
