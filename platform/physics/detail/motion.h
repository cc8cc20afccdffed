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
    b2Sweep sweep = still();  // its local centre stays 0
    b2Vec2 v{0, 0};
    float w = 0;

    static b2Sweep still() {
        b2Sweep s;
        s.localCenter.SetZero();
        s.c0.SetZero();
        s.c.SetZero();
        s.a0 = s.a = s.alpha0 = 0;
        return s;
    }

    // As the body is made.
    void start(b2Vec2 p, float angle) {
        xf.p = p;
        xf.q.Set(angle);
        sweep.localCenter.SetZero();
        sweep.c0 = sweep.c = xf.p;
        sweep.a0 = sweep.a = angle;
        sweep.alpha0 = 0;
    }

    void setTransform(b2Vec2 p, float angle) {
        xf.q.Set(angle);
        xf.p = p;
        sweep.c = b2Mul(xf, sweep.localCenter);
        sweep.a = angle;
        sweep.c0 = sweep.c;
        sweep.a0 = angle;
    }

    // What dropping one of its fixtures did to the body's mass: none to keep, the centre
    // taken again from the transform.
    void resetMass() {
        const b2Vec2 oldCenter = sweep.c;
        sweep.localCenter.SetZero();
        sweep.c0 = sweep.c = b2Mul(xf, sweep.localCenter);
        v += b2Cross(w, sweep.c - oldCenter);
    }

    void step(float h, const b2Vec2& gravity) {
        constexpr float kGravityScale = 0, kMass = 0, kInvMass = 0, kInvI = 0, kDamping = 0;
        const b2Vec2 force(0, 0);
        constexpr float kTorque = 0;
        b2Vec2 c = sweep.c;
        float a = sweep.a;
        sweep.c0 = sweep.c;
        sweep.a0 = sweep.a;
        v += h * kInvMass * (kGravityScale * kMass * gravity + force);
        w += h * kInvI * kTorque;
        v *= 1.0f / (1.0f + h * kDamping);
        w *= 1.0f / (1.0f + h * kDamping);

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
        c += h * v;
        a += h * w;

        sweep.c = c;
        // The rotation is taken again only when the angle changed, to its last bit.
        if (std::bit_cast<std::uint32_t>(a) != std::bit_cast<std::uint32_t>(sweep.a)) xf.q.Set(a);
        sweep.a = a;
        xf.p = sweep.c - b2Mul(xf.q, sweep.localCenter);
    }
};

}  // namespace af::detail
