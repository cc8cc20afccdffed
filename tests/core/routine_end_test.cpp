// Routines end with their behaviour's object leaving the hierarchy or going, even when it
// comes back before the routine pass, and only theirs end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/log.h"

namespace af {
namespace {

// Its counters show from outside whether a routine still runs: ticks grows while the endless loop
// is resumed, finished only when the short one runs out.
class Ticking : public Behaviour {
public:
    int ticks = 0;
    int finished = 0;
    void begin() { startRoutine(loop()); }
    void beginShort() { startRoutine(once()); }
    Routine loop() {
        for (;;) {
            // The wait comes before the count, so starting the loop adds no tick by itself and two
            // frames give two ticks.
            co_await nextFrame();
            ++ticks;
        }
    }
    Routine once() {
        co_await nextFrame();
        ++finished;
    }
};

enum class Cut { DeactivateAndBack, DeactivateParentAndBack, DestroyBehaviour };

struct EndCase {
    const char* name;
    Cut cut;
    bool finishedOneFirst;  // a routine that ran out before the cut
};

class RoutineEnds : public ::testing::TestWithParam<EndCase> {
protected:
    void SetUp() override { Log::setEcho(false); }
    // Sets the echo on whatever it was before the test.
    void TearDown() override { Log::setEcho(true); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine.frame(1.0f / 60);
    }
    Engine engine;
};

TEST_P(RoutineEnds, TheCutEndsOnlyTheRoutinesUnderIt) {
    const EndCase& c = GetParam();
    SceneObject& parent = engine.create("parent");
    SceneObject& o = engine.create("o", &parent);
    auto& cut = o.add<Ticking>();
    // A second behaviour on the same object tells a cut by object, which ends both, from a cut by
    // behaviour, which ends one.
    auto& kept = o.add<Ticking>();
    auto& elsewhere = engine.create("elsewhere").add<Ticking>();
    if (c.finishedOneFirst) {
        cut.beginShort();
        frames(2);
        ASSERT_EQ(cut.finished, 1);
    }
    cut.begin();
    kept.begin();
    elsewhere.begin();
    frames(2);
    ASSERT_EQ(cut.ticks, 2);
    switch (c.cut) {
        case Cut::DeactivateAndBack:
            // No frame runs between off and on, so the object is active again by the next frame
            // and the routines must end at the change itself.
            o.setActive(false);
            o.setActive(true);
            break;
        case Cut::DeactivateParentAndBack:
            parent.setActive(false);
            parent.setActive(true);
            break;
        case Cut::DestroyBehaviour: engine.destroy(cut); break;
    }
    frames(3);
    // After the destroy and three frames the reference may point at nothing, so it is read only in
    // the other cases.
    if (c.cut != Cut::DestroyBehaviour) {
        EXPECT_EQ(cut.ticks, 2);
    }
    // Two ticks before the cut, plus three frames for a survivor, make 5; a routine that was ended
    // stays at 2.
    EXPECT_EQ(kept.ticks, c.cut == Cut::DestroyBehaviour ? 5 : 2);
    EXPECT_EQ(elsewhere.ticks, 5);
    // Destroying one behaviour leaves the loops of kept and elsewhere; deactivating leaves only
    // elsewhere. A routine that ran out earlier must not be counted.
    EXPECT_EQ(engine.routineCount(), c.cut == Cut::DestroyBehaviour ? 2u : 1u);
}

// The names become part of the test names, so they must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Table, RoutineEnds,
                         ::testing::Values(EndCase{"deactivated_and_back", Cut::DeactivateAndBack, false},
                                           EndCase{"parent_deactivated_and_back", Cut::DeactivateParentAndBack, false},
                                           EndCase{"after_one_ran_out", Cut::DeactivateAndBack, true},
                                           EndCase{"behaviour_destroyed", Cut::DestroyBehaviour, false},
                                           EndCase{"behaviour_destroyed_after_one_ran_out", Cut::DestroyBehaviour,
                                                   true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace af
