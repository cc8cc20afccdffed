// Behaviours that leave or join the frame's passes while a pass is under way: each pass
// calls those that are started, enabled and active when their turn comes, in the order
// they were made.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/log.h"

namespace af {
namespace {

enum class Verb { Disable, Enable, Deactivate, Activate, Destroy, Spawn };
enum class Hook { Start, Update };

// One scripted step: when the actor's hook runs in the given frame, it applies verb to target.
// Steps with the same frame, hook and actor are carried out in list order.
struct Act {
    long long frame;  // 1: the first frame
    Hook hook;
    char actor;
    Verb verb;
    char target;  // unused by Spawn
};

// A script and the calls it should lead to. In a trace "As " is A's start and "A " its update, so
// "As Bs A B " means that both started before either updated. The number of strings in frames is
// also the number of frames run.
struct PassCase {
    const char* name;
    std::vector<Act> acts;
    bool bStartsDisabled = false;
    std::vector<std::string> frames;  // what each frame's start pass and update pass called
};

class Actor;
// State shared by the test body and its actors, which reach it through the global below, since
// add<Actor>() hands them nothing.
struct Stage {
    Engine* engine = nullptr;
    const std::vector<Act>* acts = nullptr;
    std::vector<Actor*> actors;
    std::string trace;
    Actor* byId(char id) const;
};
Stage gStage;

class Actor : public Behaviour {
public:
    char id = '?';
    void start() override {
        // Traced before acting, so an actor that disables itself still shows in that pass.
        gStage.trace += std::string(1, id) + "s ";
        act(Hook::Start);
    }
    void update() override {
        gStage.trace += std::string(1, id) + " ";
        act(Hook::Update);
    }

private:
    void act(Hook hook) {
        for (const Act& a : *gStage.acts) {
            // frameCount reads 1 during the first frame, which matches Act::frame.
            if (a.hook != hook || a.actor != id || a.frame != engine().time().frameCount) continue;
            // byId gives null for an id with no actor, and the other verbs use the result
            // unchecked, so a script may target only actors that exist by then.
            Actor* t = a.verb == Verb::Spawn ? nullptr : gStage.byId(a.target);
            switch (a.verb) {
                case Verb::Disable: t->setEnabled(false); break;
                case Verb::Enable: t->setEnabled(true); break;
                case Verb::Deactivate: t->object().setActive(false); break;
                case Verb::Activate: t->object().setActive(true); break;
                // The pointer stays in gStage.actors after the object is gone, so a script must
                // not look up this actor, or one listed after it, in a later frame.
                case Verb::Destroy: engine().destroy(t->object()); break;
                case Verb::Spawn: {
                    Actor& d = engine().create("D").add<Actor>();
                    // Setting the id after add() is early enough: the new actor first writes to
                    // the trace in its start, which comes in a later frame.
                    d.id = 'D';
                    gStage.actors.push_back(&d);
                    break;
                }
            }
        }
    }
};

Actor* Stage::byId(char id) const {
    for (Actor* a : actors)
        if (a->id == id) return a;
    return nullptr;
}

class DispatchPasses : public ::testing::TestWithParam<PassCase> {
protected:
    void SetUp() override { Log::setEcho(false); }
    void TearDown() override {
        Log::setEcho(true);
        // Drops the pointers to this test's actors and table before the next test uses the global.
        gStage = Stage{};
    }
    Engine engine;
};

TEST_P(DispatchPasses, CallWhatIsRunnableWhenItsTurnComes) {
    const PassCase& c = GetParam();
    gStage.engine = &engine;
    gStage.acts = &c.acts;
    engine.time().timeScale = 0;  // no fixed steps: one start pass before the updates
    for (char id : {'A', 'B', 'C'}) {
        // Waking waits until the lambda is done, so the id and B's disabled state are in place
        // first.
        engine.build([&] {
            Actor& a = engine.create(std::string(1, id)).add<Actor>();
            a.id = id;
            if (id == 'B' && c.bStartsDisabled) a.setEnabled(false);
            gStage.actors.push_back(&a);
        });
    }
    std::vector<std::string> seen;
    for (std::size_t i = 0; i < c.frames.size(); ++i) {
        // Cleared for each frame, so that seen[i] holds the calls of frame i + 1 alone.
        gStage.trace.clear();
        engine.frame(1.0f / 60);
        seen.push_back(gStage.trace);
    }
    EXPECT_EQ(seen, c.frames);
}

using V = Verb;
using H = Hook;
// Turns go by order of creation, and a change counts at once for those whose turn is still to
// come. If A disables B in frame 2, that frame reads "A C ". If C does it, B has already run: the
// frame reads "A B C " and B is missing from frame 3 on. Start passes follow the same rule, but B
// enabled there by C still starts before the frame's updates: "As Cs Bs A B C ".
INSTANTIATE_TEST_SUITE_P(
    Table, DispatchPasses,
    ::testing::Values(
        PassCase{"undisturbed", {}, false, {"As Bs Cs A B C ", "A B C "}},
        PassCase{"disabled_by_an_earlier_one_is_skipped",
                 {{2, H::Update, 'A', V::Disable, 'B'}},
                 false,
                 {"As Bs Cs A B C ", "A C ", "A C "}},
        PassCase{"disabled_by_a_later_one_after_its_turn",
                 {{2, H::Update, 'C', V::Disable, 'B'}},
                 false,
                 {"As Bs Cs A B C ", "A B C ", "A C "}},
        PassCase{"disabling_itself_finishes_the_call",
                 {{2, H::Update, 'B', V::Disable, 'B'}},
                 false,
                 {"As Bs Cs A B C ", "A B C ", "A C "}},
        PassCase{"enabled_again_by_a_later_one_waits_for_the_next_pass_and_keeps_its_place",
                 {{2, H::Update, 'A', V::Disable, 'B'}, {3, H::Update, 'C', V::Enable, 'B'}},
                 false,
                 {"As Bs Cs A B C ", "A C ", "A C ", "A B C "}},
        PassCase{"enabled_again_by_an_earlier_one_runs_in_the_same_pass",
                 {{2, H::Update, 'A', V::Disable, 'B'}, {3, H::Update, 'A', V::Enable, 'B'}},
                 false,
                 {"As Bs Cs A B C ", "A C ", "A B C "}},
        PassCase{"disabled_and_enabled_before_its_turn_is_called",
                 {{2, H::Update, 'A', V::Disable, 'B'}, {2, H::Update, 'A', V::Enable, 'B'}},
                 false,
                 {"As Bs Cs A B C ", "A B C "}},
        PassCase{"deactivated_then_activated_keeps_its_place",
                 {{2, H::Update, 'C', V::Deactivate, 'A'}, {3, H::Update, 'B', V::Activate, 'A'}},
                 false,
                 {"As Bs Cs A B C ", "A B C ", "B C ", "A B C "}},
        PassCase{"destroyed_by_an_earlier_one_is_skipped",
                 {{2, H::Update, 'A', V::Destroy, 'C'}},
                 false,
                 {"As Bs Cs A B C ", "A B ", "A B "}},
        PassCase{"made_during_the_pass_starts_in_the_next_frame",
                 {{2, H::Update, 'B', V::Spawn, '-'}},
                 false,
                 {"As Bs Cs A B C ", "A B C ", "Ds A B C D "}},
        PassCase{"enabled_in_the_start_pass_by_an_earlier_one_starts_in_turn",
                 {{1, H::Start, 'A', V::Enable, 'B'}},
                 true,
                 {"As Bs Cs A B C "}},
        PassCase{"enabled_in_the_start_pass_by_a_later_one_starts_in_the_next_pass",
                 {{1, H::Start, 'C', V::Enable, 'B'}},
                 true,
                 {"As Cs Bs A B C ", "A B C "}},
        PassCase{"disabled_in_the_start_pass_before_its_turn_does_not_start",
                 {{1, H::Start, 'A', V::Disable, 'B'}, {2, H::Update, 'C', V::Enable, 'B'}},
                 false,
                 {"As Cs A C ", "A C ", "Bs A B C "}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace af
