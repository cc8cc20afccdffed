#pragma once
// How a body that only carries triggers moves, without a Box2D body of its own.
#include <box2d/box2d.h>

#include <bit>
#include <cstdint>

namespace af::detail {

// Such a body used to ride a dynamic Box2D body of no mass, no gravity and no damping, and
// Box2D moved it by exactly these steps: the same operations in the same order, so that it
// ends bit for bit where that body would have (signed zeros included).
struct Motion {
    b2Transform xf{b2Vec2(0, 0), b2Rot(0)};
    // Its sweep, less the parts that stay 0 for it (the local centre and alpha0).
    b2Vec2 c0{0, 0}, c{0, 0};
    float a0 = 0, a = 0;
    b2Vec2 v{0, 0};
    float w = 0;

    // Still taken into every sum it was in, so that those sums round as they did.
    static b2Vec2 localCenter() { return b2Vec2(0, 0); }

    // As the body is made.
    void start(b2Vec2 p, float angle) {
        xf.p = p;
        xf.q.Set(angle);
        c0 = c = xf.p;
        a0 = a = angle;
    }

    void setTransform(b2Vec2 p, float angle) {
        xf.q.Set(angle);
        xf.p = p;
        c = b2Mul(xf, localCenter());
        a = angle;
        c0 = c;
        a0 = angle;
    }

    // What dropping one of its fixtures did to the body's mass: none to keep, the centre
    // taken again from the transform.
    void resetMass() {
        const b2Vec2 oldCenter = c;
        c0 = c = b2Mul(xf, localCenter());
        v += b2Cross(w, c - oldCenter);
    }

    void step(float h, const b2Vec2& gravity) { advance(h, &gravity); }

    // A body with no collider at all was a kinematic Box2D body: its velocities were its
    // own, taken into no sum but clamped as any body's.
    void drift(float h) { advance(h, nullptr); }

private:
    void advance(float h, const b2Vec2* gravity) {
        b2Vec2 c1 = c;
        float a1 = a;
        c0 = c;
        a0 = a;
        if (gravity) {
            constexpr float kGravityScale = 0, kMass = 0, kInvMass = 0, kInvI = 0, kDamping = 0;
            const b2Vec2 force(0, 0);
            constexpr float kTorque = 0;
            v += h * kInvMass * (kGravityScale * kMass * *gravity + force);
            w += h * kInvI * kTorque;
            v *= 1.0f / (1.0f + h * kDamping);
            w *= 1.0f / (1.0f + h * kDamping);
        }

        const b2Vec2 translation = h * v;
        if (b2Dot(translation, translation) > b2_maxTranslationSquared) {
            const float ratio = b2_maxTranslation / translation.Length();
            v *= ratio;
        }
        const float rotation = h * w;
        if (rotation * rotation > b2_maxRotationSquared) {
            const float ratio = b2_maxRotation / b2Abs(rotation);
            w *= ratio;
        }
        c1 += h * v;
        a1 += h * w;

        c = c1;
        // The rotation is taken again only when the angle changed, to its last bit.
        if (std::bit_cast<std::uint32_t>(a1) != std::bit_cast<std::uint32_t>(a)) xf.q.Set(a1);
        a = a1;
        xf.p = c - b2Mul(xf.q, localCenter());
    }
};

}  // namespace af::detail
