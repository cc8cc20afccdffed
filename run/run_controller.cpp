/*
 * Drives one run from first press to loss. Presses and releases change speed and direction, which
 * fixedUpdate turns into the body's velocity or an upward force; the first press also starts
 * spawning, shooting and the guns. The avatar calls Lose(), which pays the score into the units,
 * tears the run's objects down and shows an end object, with GO keeping all that to one time.
 * Enemies ask runLost() for that flag before adding score.
 */
#include "run/run_controller.h"

#include "loadout/ad_hooks.h"
#include "loadout/module_manager.h"
#include "platform/core/device.h"
#include "platform/core/engine.h"
#include "platform/core/input.h"
#include "platform/store/store.h"
#include "run/spawner.h"
#include "run/gun.h"
#include "run/avatar.h"
#include "state/counter.h"
#include "state/keys.h"
#include "state/score.h"
#include "state/tags.h"

namespace af {

namespace {
constexpr float kBoost = 1.6f;
constexpr int kAdEvery = 5;
constexpr std::size_t kGunSlots = 4;
constexpr int kLossBuzzMs = 200;
}  // namespace

// The spawner's flag outlives scenes, and a run left mid-way (L, a room) leaves it on:
// every run waits for its own first press.
void Main::awake() { generator::start = false; }

void Main::start() {
    anim = object().getInChildren<Animator>();
    textComponent = engine().findWithTag(tags::kHint);
    tryCount = prefs().get(keys::kTryCount);
}

void Main::update() {
    Input& in = engine().input();
    if (in.keyDown(Key::Space)) OnClickDown();
    if (in.keyUp(Key::Space)) OnClickUp();
}

void Main::fixedUpdate() {
    if (GO) return;
    Body* body = rb.get();
    if (!body) return;
    if (!flymode) {
        body->setVelocity({0, speed * static_cast<float>(directionVertical)});
    } else if (fly) {
        body->addRelativeForceUp(speed);
    }
}

void Main::OnClickDown() {
    // Zero speed means the run has not begun, so speedToSet must not be zero or each press would
    // start everything again. At speedToSet 5, the first press gives 5; a later one turns the
    // avatar round at 8 until release brings back 5.
    if (speed != 0) {
        speed = speedToSet * kBoost;
        if (Animator* a = anim.get()) a->setBool(anims::kBurned, true);
        directionVertical = -directionVertical;
        return;
    }
    Started = true;
    startedAt = engine().time().time;
    generator::start = true;
    device::keepScreenOn(true);
    if (prefs().get(keys::kActiveModule) == 7)
        if (auto* mm = object().get<ModuleManager>()) mm->startRoutine(mm->MobileUpdate());
    startRoutine(GunsActivate());
    if (auto* avatar = object().getInChildren<player2>()) avatar->startRoutine(avatar->Shooting());
    if (SceneObject* clk = textComponent.get()) clk->setActive(false);
    speed = speedToSet;
}

void Main::OnClickUp() {
    if (Animator* a = anim.get()) a->setBool(anims::kBurned, false);
    fly = false;
    speed = speedToSet;
}

void Main::Lose() {
    // Two bombs can report in the same physics step; the run ends (and pays) once.
    if (GO) return;
    // tryCount still has the count read in start(), so this is true at 0, 5, 10 and so on.
    if (tryCount % kAdEvery == 0) ads::TryShowAd();
    Store& store = prefs();
    const float rounded = roundScore(store.get(keys::kScore));
    // Stored rounded before it is added, so the units grow by the same score that is left in the
    // store.
    store.set(keys::kScore, rounded);
    store.set(keys::kUnitCount, store.get(keys::kUnitCount) + store.get(keys::kScore));
    store.set(keys::kTryCount, incrementSaturated(tryCount));
    GO = true;
    survived = Started ? static_cast<float>(engine().time().time - startedAt) : 0.0f;
    if (Body* body = rb.get()) engine().destroy(*body);
    if (SceneObject* p = player.get()) engine().destroy(*p);
    if (SceneObject* m = music.get()) engine().destroy(*m);
    for (auto& gun : Guns)
        if (SceneObject* g = gun.get()) engine().destroy(*g);
    SetActiveObjs();
    generator::start = false;
    device::keepScreenOn(false);
    if (store.get(keys::kNoVibration) != 1) device::buzz(kLossBuzzMs);
}

void Main::onDestroy() { device::keepScreenOn(false); }

void Main::Lucky() {
    Time& t = engine().time();
    t.timeScale = 0.1f;
    startRoutine(Wait(100));
    for (float x = 0.1f; x < 1.0f; x += 0.1f) {
        startRoutine(Wait(x * 1000.0f));
        t.timeScale = x;
    }
}

void Main::reward() { ads::ShowRewardAd(); }

Routine Main::GunsActivate() {
    for (std::size_t i = 0; i < kGunSlots && i < Guns.size(); ++i) {
        if (SceneObject* g = Guns[i].get(); g && g->activeSelf())
            if (auto* gun = g->get<Gun>()) gun->GetShoot();
        // The pause follows empty slots too, so each slot keeps its place: with a shot delay of
        // 0.8 s they start 0.2 s apart and four guns share one interval evenly.
        co_await waitSeconds{prefs().get(keys::kShotDelay) * 0.25f};
    }
}

Routine Main::Wait(float delayInSecs) { co_await waitSeconds{delayInSecs}; }

bool runLost(const Engine& engine) {
    // Asked on every score and kill: the controller found last time is asked again while
    // it is still the one a search would find.
    static Ref<Main> last;
    const Main* run = last.get();
    // The static outlives scenes and engines, so a controller that is destroyed, hidden or of
    // another engine is looked up again.
    if (!run || &run->engine() != &engine || run->destroyed() || run->object().destroyed() ||
        run->object().hidden()) {
        Main* found = engine.findOfType<Main>(true);
        last = found;
        run = found;
    }
    // No controller found counts as not lost, so score is still added.
    return run && run->GO;
}

void Main::SetActiveObjs() {
    if (IsNeeded) {
        if (SceneObject* o = ifTrueObj.get()) o->setActive(true);
    } else {
        if (SceneObject* o = gameover.get()) o->setActive(true);
    }
}

}  // namespace af
