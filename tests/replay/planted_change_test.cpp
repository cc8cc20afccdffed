// A change of one float in the simulation, one ulp of the avatar's speed from a given
// frame on, made while a recording is verified: the replay fails at the first hash after
// that frame, says the state matched at the one before, and names the body velocities as
// what differs.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "app/options.h"
#include "app/providers.h"
#include "app/replays.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/physics/body.h"
#include "platform/replay/replayer.h"
#include "platform/runtime.h"
#include "run/avatar.h"
#include "run/process_values.h"
#include "scenes/scenes.h"
#include "state/tags.h"

namespace af {
namespace {

std::unique_ptr<Runtime> headless() {
    resetProcessValues();
    std::string error;
    Runtime::Failure failure;
    auto rt = Runtime::create({true, ":memory:", false, "test"}, error, failure);
    EXPECT_TRUE(rt) << error;
    return rt;
}

// From frame `from` of the replay on, the avatar's body runs one ulp faster upwards.
class PlantedChange final : public Subsystem {
public:
    PlantedChange(Replayer& replay, std::uint32_t from) : replay_(replay), from_(from) {}
    void physicsStep(Engine& engine, float) override {
        if (replay_.frame() < from_) return;
        SceneObject* player = engine.findWithTag(tags::kPlayer);
        Body* body = player ? player->get<Body>() : nullptr;
        if (!body) return;
        const Vec2 v = body->velocity();
        body->setVelocity({v.x, std::nextafter(v.y, 1e9f)});
    }

private:
    Replayer& replay_;
    std::uint32_t from_;
};

Recording recordRun() {
    auto rt = headless();
    Engine& engine = rt->engine();
    engine.random().reseed(4);
    AppOptions options;
    options.ads = false;
    Providers providers(engine, options, ":memory:");
    RunRecords records(engine, rt->store(), ":memory:");
    registerScenes(engine);
    player2::godMode = true;
    engine.loadScene("arc_TEMP0");
    for (int f = 1; f <= 900; ++f) {
        if (f == 30 || f == 200 || f == 420 || f == 640) engine.input().queuePress(Key::Space);
        if (f == 31 || f == 230 || f == 421 || f == 700) engine.input().queueRelease(Key::Space);
        player2::godMode = true;  // held as a script's `god on` holds it
        rt->frame(1.0f / 60);
    }
    records.stop();
    const FinishedRun* run = records.recorder().lastFinished();
    EXPECT_TRUE(run);
    return run ? run->recording : Recording{};
}

struct Outcome {
    bool mismatched;
    std::uint32_t badFrame;
    std::string what;
};

Outcome verify(const Recording& rec, std::uint32_t plantFrom) {
    auto rt = headless();
    Engine& engine = rt->engine();
    AppOptions options;
    options.ads = false;
    Replayer replayer(engine, rt->store(), rec, runFlags());
    Providers providers(engine, options, ":memory:");
    PlantedChange plant(replayer, plantFrom);
    engine.addSubsystem(&plant);
    registerScenes(engine);
    replayer.begin();
    float dt = 0;
    while (replayer.nextFrame(dt)) rt->frame(dt);
    replayer.finish();
    engine.removeSubsystem(&plant);
    return {replayer.mismatched(), replayer.firstBadFrame().value_or(0), replayer.what()};
}

TEST(PlantedChange, FailsAtTheFirstHashAfterTheChangeAndNamesTheBodies) {
    Log::setEcho(false);
    const Recording rec = recordRun();
    ASSERT_GE(rec.checkpoints.size(), 10u);
    const Outcome clean = verify(rec, UINT32_MAX);
    EXPECT_FALSE(clean.mismatched) << clean.what;
    for (std::uint32_t from : {100u, 333u, 601u}) {
        SCOPED_TRACE(from);
        std::uint32_t expected = 0, before = 0;
        for (const auto& c : rec.checkpoints) {
            if (c.frame >= from) {
                expected = c.frame;
                break;
            }
            before = c.frame;
        }
        const Outcome o = verify(rec, from);
        ASSERT_TRUE(o.mismatched);
        EXPECT_EQ(o.badFrame, expected);
        EXPECT_NE(o.what.find("body velocities"), std::string::npos) << o.what;
        EXPECT_NE(o.what.find("last matched after frame " + std::to_string(before)), std::string::npos) << o.what;
        EXPECT_EQ(o.what.find("stored values"), std::string::npos) << "only the bodies: " << o.what;
    }
}

}  // namespace
}  // namespace af
