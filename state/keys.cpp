/*
 * Builds the store keys that depend on an arc, module, reward, ability, level or branch. Each
 * function joins a fixed piece to its argument and wraps the text in a type that fixes the value
 * as int or float. The pieces go in unchecked: module 3 gives "Module3", an empty arc ID
 * "_bestscore".
 */
#include "state/keys.h"

namespace af::keys {
namespace {

// Reserves the combined length first, so that neither append has to reallocate.
std::string join(std::string_view a, std::string_view b) {
    std::string key;
    key.reserve(a.size() + b.size());
    key.append(a).append(b);
    return key;
}

}  // namespace

ComposedFloat bestScoreKey(std::string_view arcId) { return {join(arcId, "_bestscore")}; }
ComposedInt grayKey(std::string_view arcId) { return {join(arcId, "Gray")}; }
ComposedInt availableKey(std::string_view arcId) { return {join(arcId, "available")}; }
ComposedInt completedKey(std::string_view arcId) { return {join(arcId, "completed")}; }
ComposedInt moduleKey(int module) { return {join("Module", std::to_string(module))}; }
ComposedInt rewardedKey(int reward) { return {join("IsRewarded_", std::to_string(reward))}; }
ComposedInt abilityLevelKey(std::string_view name) { return {join(name, "LVL")}; }
// The tutorial's key pattern is "Playerlvl_{0}"; joining the digits gives the same text.
ComposedInt playerLevelKey(int level) { return {join("Playerlvl_", std::to_string(level))}; }
ComposedInt canDeleteKey(std::string_view branchCode) { return {join(branchCode, "_CanDelete")}; }

}  // namespace af::keys
