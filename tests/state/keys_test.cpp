/*
 * Checks that store keys carry their name, value type and fallback together. The first test
 * compares the names built from a piece and a fixed affix with literal strings, since a changed
 * name would lose values already stored under the old one. The static assertions then pin which
 * accesses compile, and the last test runs typed and plain string access against one in-memory
 * store to show that both reach the same entries.
 */
#include "state/keys.h"

#include <gtest/gtest.h>

#include <memory>

namespace af::keys {
namespace {

TEST(ComposedKeys, JoinPiecesWithoutSeparator) {
    struct Case {
        std::string key;
        const char* expected;
    };
    // Each name is copied into an owning string, because the composed key is a temporary that is
    // gone by the time the loop runs.
    const Case cases[] = {
        {bestScoreKey("S1").name, "S1_bestscore"},
        // An empty "local" leaves only the suffix.
        {bestScoreKey("").name, "_bestscore"},
        {grayKey("A11").name, "A11Gray"},
        {availableKey("arc_TEMP0").name, "arc_TEMP0available"},
        {completedKey("").name, "completed"},
        {moduleKey(0).name, "Module0"},
        {moduleKey(3).name, "Module3"},
        {moduleKey(12).name, "Module12"},
        {rewardedKey(5).name, "IsRewarded_5"},
        {abilityLevelKey("shot_delay").name, "shot_delayLVL"},
        {playerLevelKey(0).name, "Playerlvl_0"},
        {playerLevelKey(10).name, "Playerlvl_10"},
        {canDeleteKey("S2").name, "S2_CanDelete"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.key, c.expected);
}

// A read or write under another type than the key's own is refused when compiled.
template <class K>
concept IntReadable = requires(const Store& s, const K& k) { s.getInt(k); };
// The requires-expression turns a call that does not compile into false, so a refusal can be
// asserted instead of breaking the build.
template <class K>
concept FloatWritable = requires(Store& s, const K& k) { s.setFloat(k, 1.0f); };
template <class K, class V>
concept TypedWritable = requires(Store& s, const K& k, V v) { s.set(k, v); };
static_assert(IntReadable<Int> && !IntReadable<Float> && !IntReadable<String>);
static_assert(FloatWritable<Float> && !FloatWritable<Int> && !FloatWritable<String>);
static_assert(!IntReadable<ComposedFloat> && IntReadable<ComposedInt>);
// No implicit conversion is accepted, even where C++ would allow one: a double does not pass for a
// float, nor a bool for an int.
static_assert(TypedWritable<Float, float> && !TypedWritable<Float, int> && !TypedWritable<Float, double>);
static_assert(TypedWritable<Int, int> && !TypedWritable<Int, float> && !TypedWritable<Int, bool>);
static_assert(TypedWritable<String, const char*> && !TypedWritable<String, int>);

TEST(TypedKeys, ReadTheirOwnTypeAndTheFallbackOtherwise) {
    std::string error;
    std::unique_ptr<Store> s = Store::open(":memory:", error);
    ASSERT_TRUE(s) << error;
    constexpr Float speed{"speed", -6};
    constexpr Int lives{"lives", 3};
    EXPECT_EQ(s->get(speed), -6.0f) << "absent";
    EXPECT_EQ(s->get(lives), 3);
    // The plain string API can store another type under the same name. The typed read must then
    // give the fallback, not a converted value such as 2.0.
    s->setInt("speed", 2);
    s->setString("lives", "many");
    EXPECT_EQ(s->get(speed), -6.0f) << "stored as an int";
    EXPECT_EQ(s->get(lives), 3) << "stored as a string";
    // A typed write replaces the entry of the wrong type, so the key reads normally again.
    s->set(speed, 1.5f);
    s->set(lives, 7);
    EXPECT_EQ(s->get(speed), 1.5f);
    EXPECT_EQ(s->get(lives), 7);
    EXPECT_EQ(s->getFloat("speed"), 1.5f) << "the string API sees the same value";
    s->set(kLang, kRussian);
    EXPECT_EQ(s->get(kLang), kRussian);
    EXPECT_EQ(s->getString(kLang), kRussian);
    s->set(grayKey("S"), 1);
    EXPECT_EQ(s->get(grayKey("S")), 1);
    EXPECT_EQ(s->getInt("SGray"), 1);
}

}  // namespace
}  // namespace af::keys
