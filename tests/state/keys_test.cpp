/*
 * Compares each composed storage key with its exact text, because a value saved under one spelling
 * can only be read back under the same one.
 */
#include "state/keys.h"

#include <gtest/gtest.h>

namespace af::keys {
namespace {

TEST(ComposedKeys, JoinPiecesWithoutSeparator) {
    struct Case {
        // A std::string, so the comparison with the literal in expected is by content and not by
        // address.
        std::string key;
        const char* expected;
    };
    const Case cases[] = {
        {bestScoreKey("S1"), "S1_bestscore"},
        // An empty "local" leaves only the suffix.
        {bestScoreKey(""), "_bestscore"},
        {grayKey("A11"), "A11Gray"},
        {availableKey("arc_TEMP0"), "arc_TEMP0available"},
        {completedKey(""), "completed"},
        {moduleKey(0), "Module0"},
        {moduleKey(3), "Module3"},
        {moduleKey(12), "Module12"},
        {rewardedKey(5), "IsRewarded_5"},
        {abilityLevelKey("shot_delay"), "shot_delayLVL"},
        {playerLevelKey(0), "Playerlvl_0"},
        {playerLevelKey(10), "Playerlvl_10"},
        {canDeleteKey("S2"), "S2_CanDelete"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.key, c.expected);
}

}  // namespace
}  // namespace af::keys
