/*
 * Triggers the run's abilities and sells levels of stored values. AbilityScript calls the avatar,
 * then uses its button's interactable flag as the cooldown lock that update() tests. AbilityButton
 * pays from the stored unit count, raises the value and its level in the store, and hands the same
 * step to a ModuleManager if one is found.
 */
#include "loadout/abilities.h"

#include "loadout/module_manager.h"
#include "platform/core/engine.h"
#include "platform/core/input.h"
#include "platform/core/text.h"
#include "platform/store/store.h"
#include "run/avatar.h"
#include "state/keys.h"

namespace af {

namespace {
constexpr const char* kFilling = "Filling";
constexpr double kSmallValue = 0.2;
constexpr float kBigStep = 0.15f;
constexpr float kSmallStep = 0.03f;
}  // namespace

void AbilityScript::start() {
    ziku = engine().findOfType<player2>();
    button = object().get<Button>();
    const int ability = prefs().get(keys::kAbility);
    // The laser needs a stored ability of at least 1 and the shield at least 2, so a value of 1
    // shows the laser alone.
    if ((ability <= 0 && !DefMode) || (ability <= 1 && DefMode)) object().setActive(false);
}

void AbilityScript::update() {
    Button* b = button.get();
    if (!b || !b->interactable) return;
    const Input& in = engine().input();
    const bool fire = DefMode ? in.keyDown(Key::X) : in.keyDown(Key::Z);
    if (!fire) return;
    if (DefMode)
        Defense();
    else
        LazerShotting();
    if (auto* a = object().get<Animator>()) a->play(kFilling, 0);
}

void AbilityScript::LazerShotting() {
    if (player2* p = ziku.get()) p->LazerShot();
    startRoutine(Cooldown());
}

void AbilityScript::Defense() {
    if (player2* p = ziku.get()) p->Defense();
    startRoutine(Cooldown());
}

Routine AbilityScript::Cooldown() {
    if (Button* b = button.get()) b->interactable = false;
    co_await waitSeconds{kCooldownSeconds};
    if (Button* b = button.get()) b->interactable = true;
}

void AbilityButton::awake() {
    Store& s = prefs();
    const keys::ComposedInt levelKey = keys::abilityLevelKey(AbilityName);
    // A level of 0 becomes 1 in the store, since the cost is the default times the level and would
    // otherwise be 0.
    if (s.getInt(levelKey) == 0) s.setInt(levelKey, 1);
    AbilityLevel = s.getInt(levelKey);
    AbilityCost = AbilityCostDefault * static_cast<float>(AbilityLevel);
    UpdateInfo();
}

void AbilityButton::UpdateInfo() {
    if (Text* t = AbilityLevelText.get()) t->text = std::to_string(AbilityLevel);
    if (Text* t = AbilityCostText.get())
        t->text = prefs().get(keys::abilityLevelKey(AbilityName)) == kMaxLevel ? "MAX" : formatFloat(AbilityCost);
}

void AbilityButton::LvlUp() {
    Store& s = prefs();
    if (s.get(keys::kUnitCount) >= AbilityCost && AbilityLevel <= kMaxLevel - 1) {
        s.set(keys::kUnitCount, s.get(keys::kUnitCount) - AbilityCost);
        const float value = s.getFloat(AbilityName);
        // Compared as double, so a stored 0.2f, which is slightly above 0.2, takes the small step.
        // From 0 the value goes 0.15, 0.30, 0.33.
        const float step = static_cast<double>(value) < kSmallValue ? kBigStep : kSmallStep;
        s.setFloat(AbilityName, value + step);
        // Must be stored before UpdateInfo(), which tests the stored level for MAX.
        s.set(keys::abilityLevelKey(AbilityName), AbilityLevel + 1);
        ++AbilityLevel;
        AbilityCost = AbilityCostDefault * static_cast<float>(AbilityLevel);
        if (auto* mm = engine().findOfType<ModuleManager>()) mm->lvlUp(step);
    }
    UpdateInfo();
}

}  // namespace af
