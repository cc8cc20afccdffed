/*
 * Drives a run's music and the events timed with it. RunStartCue waits for the run to start, then
 * calls OnClick() and, where bound, Bossfight(). From there routines that restart themselves
 * alternate spawning and rest, mark the arc completed and watch for the boss's end. The static
 * generator::start is written by both music and BOSSFIGHT, so the latest write holds.
 */
#include "loadout/music.h"

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/store/store.h"
#include "run/enemy.h"
#include "run/spawner.h"
#include "run/gun.h"
#include "run/run_controller.h"
#include "state/keys.h"

namespace af {

Ref<AudioSource> music::audioSource;
float music::MusicPitch = 1.0f;

namespace {
constexpr float kFightFirstWait = 36;
constexpr float kFightSecondWait = 12;
constexpr float kFightThirdWait = 52;
constexpr float kBossPoll = 1;
}  // namespace

std::shared_ptr<AudioClip> music::pick(const std::vector<std::shared_ptr<AudioClip>>& clips) {
    if (clips.empty()) return nullptr;
    const int i = engine().random().range(0, static_cast<int>(clips.size()));
    return clips[static_cast<std::size_t>(i)];
}

void music::start() {
    found_.reserve(kBombs);
    obs.reserve(kBombs);
    AudioSource* src = object().get<AudioSource>();
    // Set even when there is no source, so that a handle from an earlier run is not kept.
    audioSource = Ref<AudioSource>(src);
    if (relax.empty() || !src) return;
    src->clip = pick(relax);
    src->play();
}

void music::OnClick() {
    // The empty check protects action.front() in MusicCheck(); the flag keeps a second click from
    // starting a second chain of routines.
    if (action.empty() || ActionMoment) return;
    if (AudioSource* src = audioSource.get()) {
        src->clip = pick(action);
        src->stop();
        src->play();
    }
    ActionMoment = true;
    startRoutine(MusicCheck());
}

Routine music::MusicCheck() {
    // The wait is the first clip's length whichever clip pick() chose; a null entry waits 0
    // seconds.
    const AudioClip* first = action.front().get();
    co_await waitSeconds{first ? first->length() : 0.0f};
    Complete();
    co_await waitSeconds{kRestSeconds};
    generator::start = true;
    if (AudioSource* src = audioSource.get()) {
        // Each cycle adds LoopSpeed to the pitch: with the default, 1 becomes 1.35, then 1.70.
        src->pitch += LoopSpeed;
        MusicPitch = src->pitch;
        src->stop();
        src->play();
    }
    startRoutine(MusicCheck());
}

void music::Complete() {
    generator::start = false;
    found_.clear();
    engine().findAllWithTag("boom", found_);
    obs.clear();
    for (SceneObject* o : found_) {
        obs.emplace_back(o);
        if (auto* d = o->get<destroyer>()) d->SelfDestroy();
    }
    prefs().set(keys::completedKey(prefs().get(keys::kCurrentArc)), 1);
    if (Animator* a = completed.get()) a->play("completing", 0);
}

void BOSSFIGHT::Bossfight() { startRoutine(fight()); }

Routine BOSSFIGHT::fight() {
    startRoutine(Check());
    co_await waitSeconds{kFightFirstWait};
    if (!gen.empty()) generator::start = false;
    co_await waitSeconds{kFightSecondWait};
    for (auto& g : guns) {
        SceneObject* o = g.get();
        if (!o) continue;
        o->setActive(true);
        if (auto* gun = o->get<Gun>()) gun->GetShootSet();
    }
    co_await waitSeconds{kFightThirdWait};
    if (!gen.empty()) generator::start = true;
}

Routine BOSSFIGHT::Check() {
    // The handle gives null once its object is gone; until then a fresh Check() follows each
    // one-second wait.
    if (TV.get()) {
        co_await waitSeconds{kBossPoll};
        startRoutine(Check());
        co_return;
    }
    for (std::size_t i = 0; i < gen.size(); ++i) {
        generator::start = false;
        std::shared_ptr<AsyncOperation> op = engine().loadSceneAsync(kClosingScene);
        // A slowed run (a lucky escape) must not stretch the load.
        do {
            engine().time().timeScale = 1;
            // The do-while waits at least one frame even when op is null, so the routine cannot
            // restart within the same frame.
            co_await nextFrame{};
        } while (op && !op->done);
    }
    // Without a spawner there is nothing to load for: keep watching once a second rather
    // than restarting within the same frame.
    if (gen.empty()) co_await waitSeconds{kBossPoll};
    startRoutine(Check());
}

void RunStartCue::update() {
    const Main* m = run.get();
    if (!m || !m->Started) return;
    if (music* t = track.get()) t->OnClick();
    if (BOSSFIGHT* b = boss.get()) b->Bossfight();
    // Bossfight() has no guard of its own, so without this each further update would start another
    // fight.
    setEnabled(false);
}

void winning::awake() {
    // The rules read the float score as an int, which the store answers with 0.
    prefs().set(keys::kScorePublic, prefs().getInt(keys::kScore.name));
    Log::write("saved");
}

}  // namespace af
