// The arc table is the one place an arc is declared; what reads it trusts it to hang together.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/core/engine.h"
#include "scenes/arcs.h"
#include "scenes/scenes.h"

namespace af {
namespace {

TEST(ArcTable, IdsBuildIndexesAndBranchCodesAreUnique) {
    std::set<std::string> ids, codes;
    std::set<int> indexes;
    for (const ArcSettings& a : arcTable()) {
        EXPECT_FALSE(a.id.empty());
        EXPECT_TRUE(ids.insert(a.id).second) << a.id;
        EXPECT_TRUE(indexes.insert(a.buildIndex).second) << a.id << " at " << a.buildIndex;
        if (!a.branch.code.empty()) {
            EXPECT_TRUE(codes.insert(a.branch.code).second) << a.id;
        }
        EXPECT_FALSE(a.branch.deletable && a.branch.code.empty()) << a.id << ": deletable without a branch";
    }
}

// Every build index resolves to its own arc among all the game's scenes, so none shares a
// fixed scene's index.
TEST(ArcTable, BuildIndexesAreTheArcsOwnAmongAllScenes) {
    Engine engine;
    registerScenes(engine);
    for (const ArcSettings& a : arcTable()) {
        std::string name;
        ASSERT_TRUE(engine.sceneNameOf(a.buildIndex, name)) << a.id;
        EXPECT_EQ(name, a.id);
    }
    for (int fixed : {0, 1, 3, 4, 10, 12, 13, 14})
        for (const ArcSettings& a : arcTable()) EXPECT_NE(a.buildIndex, fixed) << a.id;
}

TEST(ArcTable, EveryArcIsReachableFromTheFirst) {
    const auto& arcs = arcTable();
    ASSERT_FALSE(arcs.empty());
    EXPECT_TRUE(arcs.front().place.follows.empty());
    std::set<std::string> reached{arcs.front().id};
    // Each pass reaches at least one more arc, or none is left to reach.
    for (bool grew = true; grew;) {
        grew = false;
        for (const ArcSettings& a : arcs)
            if (!reached.count(a.id) && reached.count(a.place.follows)) grew = reached.insert(a.id).second;
    }
    for (const ArcSettings& a : arcs) EXPECT_TRUE(reached.count(a.id)) << a.id << " follows '" << a.place.follows << "'";
}

TEST(ArcTable, AnArcHidesAFileExactlyWhenItHasTheFilesText) {
    int files = 0;
    for (const ArcSettings& a : arcTable()) {
        EXPECT_EQ(a.hidesFile, !a.fileText.en.empty()) << a.id;
        EXPECT_EQ(a.fileText.en.empty(), a.fileText.ru.empty()) << a.id;
        files += a.hidesFile ? 1 : 0;
    }
    EXPECT_EQ(arcFileCount(), files);
    EXPECT_GT(files, 0);
}

TEST(ArcTable, LookupByIdFindsEveryArcAndNothingElse) {
    for (const ArcSettings& a : arcTable()) EXPECT_EQ(arcById(a.id), &a);
    EXPECT_EQ(arcById("MainMenu"), nullptr);
    EXPECT_EQ(arcById(""), nullptr);
}

}  // namespace
}  // namespace af
