// Drawing between the last two fixed steps: smooth at every frame rate, never where the
// simulation has not been, and teleports drawn where they land.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/render/components.h"
#include "platform/render/renderer.h"

namespace af {
namespace {

// Moves its object a fixed distance every fixed step, or jumps once at step `jumpAt`.
class Stepper final : public Behaviour {
public:
    // The default of 0.1 is also the distance the tests below allow a drawn place to lag behind.
    Vec2 perStep{0.1f, 0};
    // Steps are counted from 1, so -1 is not reached and there is no jump unless a test asks for
    // one.
    int jumpAt = -1;
    Vec2 jumpBy{0, 0};
    int steps = 0;
    void fixedUpdate() override {
        // Counted before the comparison: jumpAt = 20 jumps in the twentieth step, on top of that
        // step's ordinary move.
        ++steps;
        SceneObject& o = object();
        o.translate({perStep.x, perStep.y, 0});
        if (steps == jumpAt) o.translate({jumpBy.x, jumpBy.y, 0});
    }
};

class MotionBlend : public ::testing::Test {
protected:
    Engine engine;
    // Declared after the engine so that it is destroyed first.
    std::unique_ptr<Renderer> renderer;
    void SetUp() override {
        std::string error;
        renderer = Renderer::create(engine, {.headless = true, .vsync = false}, error);
        ASSERT_TRUE(renderer) << error;
    }
    // `set` runs before the object has seen a frame, so its values hold from the first step on.
    SceneObject& mover(Vec2 at, const std::function<void(Stepper&)>& set = {}) {
        SceneObject& o = engine.create("mover");
        o.setPosition({at.x, at.y, 0});
        o.add<Shape>().size = {0.5f, 0.5f};
        Stepper& s = o.add<Stepper>();
        if (set) set(s);
        return o;
    }
};

TEST_F(MotionBlend, EveryFrameMovesAndStaysBetweenTheLastTwoSteps) {
    for (const int fps : {30, 60, 120, 144}) {
        SCOPED_TRACE(fps);
        SceneObject& o = mover({0, 0});
        // A fixed step is 0.02 s. At 30 frames a second each frame runs one or two steps; at 144
        // only about one frame in three runs any, and the rest move only by blending.
        const float frame = 1.0f / static_cast<float>(fps);
        // Even at 144 frames a second these ten frames last 0.069 s, three steps, so there are two
        // steps to blend between before the counting starts.
        for (int i = 0; i < 10; ++i) engine.frame(frame);
        float last = renderer->drawnPosition(o).x;
        int still = 0;
        for (int i = 0; i < 300; ++i) {
            engine.frame(frame);
            const float drawn = renderer->drawnPosition(o).x;
            const float simulated = o.position().x;
            // An exact comparison is meant: the object moves in each step, so a repeated place is
            // a visible stutter.
            if (drawn == last) ++still;
            EXPECT_LE(drawn, simulated + 1e-5f) << "never ahead of the simulation";
            EXPECT_GE(drawn, simulated - 0.1f - 1e-4f) << "at most one step behind";
            last = drawn;
        }
        EXPECT_EQ(still, 0);
        const int steps = o.get<Stepper>()->steps;
        // Blending must not write back to the object: its place is still the number of steps times
        // 0.1.
        EXPECT_NEAR(o.position().x, 0.1f * static_cast<float>(steps), 1e-3f) << "the simulation is left alone";
        engine.destroy(o);
        engine.frame(frame);
    }
}

TEST_F(MotionBlend, HalfwayThroughAStepTheShapeIsDrawnHalfwayOnTheScreen) {
    SceneObject& cam = engine.create("camera");
    cam.add<Camera>().orthographicSize = 5;  // 72 pixels a unit
    SceneObject& o = mover({0, 0}, [](Stepper& s) { s.perStep = {1, 0}; });
    o.get<Shape>()->color = {1, 1, 1, 1};
    engine.frame(0.02f);
    engine.frame(0.02f);
    engine.frame(0.01f);  // half a step past the second
    ASSERT_FLOAT_EQ(o.position().x, 2.0f);
    // 0.05 s is two whole steps and half of a third, so the place drawn is halfway from 1 to 2.
    EXPECT_NEAR(renderer->drawnPosition(o).x, 1.5f, 1e-4f);
    const std::string path = ::testing::TempDir() + "arcflip_" + std::to_string(::getpid()) + "_blend.png";
    std::string error;
    ASSERT_TRUE(renderer->screenshot(path, error)) << error;
    int w = 0, h = 0;
    std::vector<unsigned char> rgba;
    ASSERT_TRUE(readPng(path, w, h, rgba, error)) << error;
    auto lit = [&](float worldX) {
        // The middle row is 360 and x 640 is world 0. The square, 36 pixels wide around 640 + 1.5
        // * 72 = 748, covers about 730 to 766; world 2 is pixel 784, clear of it.
        const int x = static_cast<int>(std::lround(640 + worldX * 72));
        return rgba[(static_cast<std::size_t>(360) * w + x) * 4] > 128;
    };
    EXPECT_TRUE(lit(1.5f)) << "drawn at the blended place";
    EXPECT_FALSE(lit(2.0f)) << "not where the simulation already is";
}

TEST_F(MotionBlend, JumpsNewObjectsAndReturnsAreDrawnWhereTheyAreWithoutSweeping) {
    const float frame = 1.0f / 144;
    SceneObject& wraps = mover({0, 0}, [](Stepper& s) {
        s.jumpAt = 20;
        s.jumpBy = {0, -7.2f};  // the avatar's wrap
    });
    // Stops right after the frame that ran step 20, when a blend across the jump would show. The
    // limit of 200 frames, about 69 steps, only ends the loop if steps fail to run.
    for (int i = 0; i < 200 && wraps.get<Stepper>()->steps < 20; ++i) engine.frame(frame);
    ASSERT_EQ(wraps.get<Stepper>()->steps, 20);
    EXPECT_FLOAT_EQ(renderer->drawnPosition(wraps).y, -7.2f) << "the wrap is not swept across the screen";

    SceneObject& fresh = mover({3, 3});
    // Asked before any frame has run, when there is no earlier step to blend from.
    EXPECT_EQ(renderer->drawnPosition(fresh), fresh.position()) << "a new object appears at its place";
    engine.frame(frame);
    EXPECT_EQ(renderer->drawnPosition(fresh).y, 3.0f);

    SceneObject& back = mover({-3, 0});
    for (int i = 0; i < 10; ++i) engine.frame(frame);
    back.setActive(false);
    for (int i = 0; i < 10; ++i) engine.frame(frame);
    // Moved while inactive: a place remembered from before the pause, at y 0, would pull the drawn
    // y below 2 in the frames that follow.
    back.setPosition({-3, 2, 0});
    back.setActive(true);
    EXPECT_EQ(renderer->drawnPosition(back), back.position());
    for (int i = 0; i < 4; ++i) {
        engine.frame(frame);
        EXPECT_GE(renderer->drawnPosition(back).x, back.position().x - 0.1f - 1e-4f) << "no sweep from where it was";
        EXPECT_EQ(renderer->drawnPosition(back).y, 2.0f);
    }
}

TEST_F(MotionBlend, MotionMadeInAFramesOwnUpdateIsDrawnAsItIs) {
    // Moved by a frame's own update (an animation): that part is drawn as it is.
    SceneObject& o = mover({0, 0});
    engine.frame(0.02f);
    engine.frame(0.02f);
    engine.frame(0.01f);
    const Vec3 before = renderer->drawnPosition(o);
    // No step runs between the two readings, so the blend stands at the same half. The move must
    // show in full, 1 and not 0.5, and x must stay as it was.
    o.translate({0, 1, 0});
    const Vec3 after = renderer->drawnPosition(o);
    EXPECT_FLOAT_EQ(after.y - before.y, 1.0f);
    EXPECT_FLOAT_EQ(after.x, before.x);
}

}  // namespace
}  // namespace af
