/*
 * Compares null handles that were default built, built from a null pointer or reset, and checks
 * that a handle to a destroyed object tests false after a frame and equals those nulls once it is
 * reset.
 */
#include <gtest/gtest.h>

#include "platform/core/engine.h"
#include "tests/support/fresh_state.h"

namespace af {
namespace {

TEST(Handle, NullHandlesAreEqualHoweverTheyCameToBeNull) {
    testing::FreshState fresh;
    Engine engine;
    SceneObject& kept = engine.create("kept");
    SceneObject& gone = engine.create("gone");
    Ref<SceneObject> made;
    Ref<SceneObject> fromNull(nullptr);
    Ref<SceneObject> reset(&kept);
    reset.reset();
    EXPECT_FALSE(reset);
    EXPECT_TRUE(made == reset);
    EXPECT_TRUE(fromNull == reset);
    // Building from a pointer or from a reference must give equal handles.
    EXPECT_TRUE(Ref<SceneObject>(&kept) == Ref<SceneObject>(kept));

    // One whose object went is null but still names that object, not nothing.
    Ref<SceneObject> dangling(&gone);
    engine.destroy(gone);
    engine.frame(0.016f);
    EXPECT_FALSE(dangling);
    dangling.reset();
    EXPECT_TRUE(dangling == made);
    EXPECT_TRUE(Ref<SceneObject>(&kept).alive());
}

}  // namespace
}  // namespace af
