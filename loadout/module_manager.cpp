/*
 * Turns the active module into damages, shot delay, guns and run speed. awake() builds base values
 * in the fields and publishes damages and delay through the store; MobileUpdate() and lvlUp()
 * later publish from those same fields. The stored win and lose values, reset on awake, steer the
 * loop.
 */
#include "loadout/module_manager.h"

#include "platform/store/store.h"
#include "run/run_controller.h"
#include "run/avatar.h"
#include "state/keys.h"

namespace af {

namespace {
constexpr float kLoopEvery = 0.1f;
constexpr float kWinCap = 0.7f;
constexpr float kLoseCap = 6;
constexpr int kAdaptiveModule = 7;
}  // namespace

void ModuleManager::awake() {
    Store& store = prefs();
    main = object().get<Main>();
    Main* run = main.get();
    // Taken before the switch, so the speed changes of modules 4 and 9 are not in the stored lose
    // value.
    store.set(keys::kHatingLose, run ? run->speedToSet : 0.0f);
    store.set(keys::kHatingWin, 0.0f);

    // Comes before the module's factor, which therefore scales the addon too: with 0.15, module 1
    // gives (0.8 - 0.15) * 1.4 = 0.91.
    ShotDelay -= store.get(keys::kDelayAddon);

    const int stored = store.get(keys::kActiveModule);
    if (stored > 0) ActiveModuleID = stored;

    ziku = object().getInChildren<player2>();
    player2* avatar = ziku.get();

    switch (ActiveModuleID) {
        case 1:
            ShotDelay *= 1.4f;
            if (avatar) avatar->shot = BlackBullets;
            break;
        case 2:
            activateGun(0);
            break;
        case 3:
            Lazer_dmg += 0.5f;
            if (avatar) avatar->Lazer = Sunrise;
            break;
        case 4:
            ShotDelay *= 0.5f;
            if (run) run->speedToSet *= 0.7f;
            break;
        case 5:
            Shot_dmg += 0.3f;
            ShotDelay -= 0.2f;
            break;
        case 6:
            activateGun(0);
            activateGun(1);
            break;
        case kAdaptiveModule:
            // The ID may have come from the field, when the stored one is 0 or less, so it is
            // written back.
            store.set(keys::kActiveModule, kAdaptiveModule);
            break;
        case 8:
            activateAllGuns();
            break;
        case 9:
            activateAllGuns();
            if (run) run->speedToSet -= 2;
            Shot_dmg += 0.5f;
            if (avatar) avatar->Lazer = Sunrise;
            if (SceneObject* cod = COD.get()) cod->setActive(true);
            break;
        default:
            break;
    }

    store.set(keys::kLaserDamage, Lazer_dmg);
    store.set(keys::kShotDamage, Shot_dmg);
    store.set(keys::kShotDelay, ShotDelay);
}

// A gun list shorter than the module expects switches on what is there.
void ModuleManager::activateGun(std::size_t index) {
    if (index < Guns.size())
        if (SceneObject* g = Guns[index].get()) g->setActive(true);
}

void ModuleManager::activateAllGuns() {
    for (std::size_t i = 0; i < Guns.size(); ++i) activateGun(i);
}

Routine ModuleManager::MobileUpdate() {
    for (;;) {
        Store& store = prefs();
        if (store.get(keys::kHatingWin) < kWinCap) {
            // Each pass starts from the base fields, not the last stored result, so nothing
            // accumulates: with the default fields a win value of 0.3 gives 0.8, 0.4 and 0.5 every
            // time.
            store.set(keys::kLaserDamage, Lazer_dmg + store.get(keys::kHatingWin));
            store.set(keys::kShotDamage, Shot_dmg + store.get(keys::kHatingWin));
            store.set(keys::kShotDelay, ShotDelay - store.get(keys::kHatingWin));
        }
        const float lose = store.get(keys::kHatingLose);
        if (lose < kLoseCap)
            if (Main* run = main.get()) run->speed = lose;
        co_await waitSeconds{kLoopEvery};
    }
}

void ModuleManager::Module10() { startRoutine(MobileUpdate()); }

void ModuleManager::lvlUp(float a) {
    // The field is lowered as well as the store, or the loop's next pass would undo the step.
    ShotDelay -= a;
    prefs().set(keys::kShotDelay, ShotDelay);
}

}  // namespace af
