/*
 * Decides, by the tag of what touched it, whether an enemy or a bomb is hurt or removed. Hits go
 * through TakeDamage, which updates the bar and marker, lowers HP and starts a CheckHp routine;
 * that routine turns low HP into debris, effect, destruction and score. Objects removed directly,
 * by a remover or a matching tag, add no score.
 */
#include "run/enemy.h"

#include "platform/physics/body.h"
#include "platform/store/store.h"
#include "run/run_controller.h"
#include "state/keys.h"
#include "state/tags.h"

namespace af {

namespace {
constexpr float kDeadBelow = 0.1f;
constexpr float kCheckEvery = 0.1f;
constexpr float kBlackBulletGap = 0.2f;
constexpr float kHatingWinStep = 0.01f;
constexpr float kHatingLoseStep = 0.05f;

void addFloat(const keys::Float& key, float d) { prefs().set(key, prefs().get(key) + d); }
}  // namespace

void destroyer::start() {
    // Taken before HP may be replaced by the stored value, so the bar divides by the scene's own
    // figure.
    HPbase = HP;
    AfterDeath = object().get<fake_cubes>();
    anim = object().get<Animator>();
    if (!SetHP) HP = prefs().get(keys::kEnemyHp);
    HPprogress = HP * 10;
}

void destroyer::onTriggerEnter(Collider& other) {
    const std::string& tag = other.object().tag();
    const bool enemy = destructor == destroyers::kEnemy;
    const bool bomb = destructor == destroyers::kBomb;
    if (tag == tags::kShield) {
        // Damage equal to all remaining HP, so a shield kill goes through CheckHp and scores like
        // a shot one.
        if (enemy) TakeDamage(HP);
        else if (bomb) engine().destroy(object());
    } else if (tag == tags::kBlackBullet) {
        if (enemy) startRoutine(BlackBullet());
    } else if (tag == tags::kShot) {
        if (enemy) {
            addFloat(keys::kHatingWin, kHatingWinStep);
            TakeDamage(prefs().get(keys::kShotDamage));
        }
    } else if (tag == tags::kBombRemover) {
        if (bomb) {
            addFloat(keys::kHatingLose, kHatingLoseStep);
            engine().destroy(object());
        }
    } else if (tag == tags::kRemover) {
        engine().destroy(object());
    } else if (tag == tags::kLaser) {
        TakeDamage(prefs().get(keys::kLaserDamage));
    }
    if (tag == destructor) engine().destroy(object());
}

void destroyer::TakeDamage(float damage) {
    // A zero base or starting value (a scene HP of 0, or "EnemyHP" never published) would
    // turn the bar and the marker into infinities; they are left as they are then.
    if (Image* bar = ProgressBar.get(); bar && HPbase != 0) bar->object().setLocalScale({HP / HPbase, 1, 1});
    if (Animator* a = animator.get()) a->play(anims::kHurt);
    if (SceneObject* marker = HPbar.get()) {
        if (HPprogress != 0) {
            // Growth is damage over starting HP: from 20 HP, HPprogress is 200 and a hit of 5 adds
            // 0.25.
            const float a = (1 / HPprogress) * damage * 10;
            const Vec3 s = marker->localScale();
            marker->setLocalScale({s.x + a, s.y + a, s.z + 1});
        }
        if (Animator* shaking = anim.get()) shaking->play(anims::kShaking);
    }
    HP -= damage;
    startRoutine(CheckHp());
}

Routine destroyer::CheckHp() {
    for (;;) {
        // Every hit starts another of these endless loops, so `dead` lets just one of them pay
        // out; the margin makes a fractional rest such as 0.05 HP count as dead.
        if (HP < kDeadBelow && !dead) {
            dead = true;
            if (fake_cubes* debris = AfterDeath.get()) debris->Destroying();
            if (dedEffect) engine().instantiate(dedEffect, object().position(), 0);
            engine().destroy(object());
            if (!runLost(engine())) addFloat(keys::kScore, prefs().get(keys::kKilledScore));
        }
        co_await waitSeconds{kCheckEvery};
    }
}

// Deals three shots' worth, at 0, 0.2 and 0.4 seconds: a shot damage of 2 takes 6 in total.
Routine destroyer::BlackBullet() {
    TakeDamage(prefs().get(keys::kShotDamage));
    co_await waitSeconds{kBlackBulletGap};
    TakeDamage(prefs().get(keys::kShotDamage));
    co_await waitSeconds{kBlackBulletGap};
    TakeDamage(prefs().get(keys::kShotDamage));
}

// Unlike Destroying(), leaves bombs, and enemies without an effect, in place.
void destroyer::SelfDestroy() {
    if (!dedEffect || destructor != destroyers::kEnemy) return;
    engine().instantiate(dedEffect, object().position(), 0);
    engine().destroy(object());
}

void destroyer::Destroying() {
    if (dedEffect) engine().instantiate(dedEffect, object().position(), 0);
    engine().destroy(object());
}

void fake_cubes::Destroying() {
    if (AfterDeath) engine().instantiate(AfterDeath, object().position(), 0);
}

}  // namespace af
