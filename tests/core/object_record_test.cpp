#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "tests/support/fresh_state.h"

namespace af {
namespace {

struct Mark final : Behaviour {
    int id = 0;
};
struct Other final : Behaviour {};

std::vector<int> marks(const SceneObject& o) {
    std::vector<int> out;
    for (const auto& c : o.components())
        if (auto* m = componentAs<Mark>(c.get()); m && !m->destroyed()) out.push_back(m->id);
    return out;
}

std::vector<std::string> childNames(const SceneObject& o) {
    std::vector<std::string> out;
    for (const SceneObject* c : o.children()) out.push_back(c->name());
    return out;
}

// Names are kept once and counted: whatever one bearer does, the others keep theirs, and
// names no one bears any more are forgotten without touching those still borne.
TEST(ObjectRecord, NamesStayWithTheirBearersWhateverTheOthersDo) {
    testing::FreshState fresh;
    Engine engine;
    SceneObject& a = engine.create("Part");
    SceneObject& b = engine.create("Part");
    SceneObject& c = engine.create("Part");
    b.setName("Renamed");
    engine.destroy(c);
    engine.frame(0.016f);
    EXPECT_EQ(a.name(), "Part");
    EXPECT_EQ(b.name(), "Renamed");
    EXPECT_EQ(engine.find("Part"), &a);

    // Far more made-up names than are kept unborne, each gone before the next.
    for (int i = 0; i < 3000; ++i) {
        SceneObject& once = engine.create("Once" + std::to_string(i));
        EXPECT_EQ(once.name(), "Once" + std::to_string(i));
        engine.destroy(once);
        engine.frame(0.016f);
    }
    EXPECT_EQ(a.name(), "Part");
    EXPECT_EQ(b.name(), "Renamed");
    a.setName("Renamed");
    b.setName("Part");
    EXPECT_EQ(engine.find("Part"), &b);
    EXPECT_EQ(engine.find("Renamed"), &a);
    // A name borne again after it was forgotten.
    EXPECT_EQ(engine.create("Once7").name(), "Once7");
    EXPECT_EQ(engine.create("").name(), "");
}

TEST(ObjectRecord, TagsAndSceneNamesAreReadBack) {
    testing::FreshState fresh;
    Engine engine;
    SceneObject& plain = engine.create("Plain");
    EXPECT_EQ(plain.tag(), "Untagged");
    EXPECT_EQ(plain.sceneName(), "");
    std::vector<SceneObject*> tagged;
    for (int i = 0; i < 40; ++i) {
        tagged.push_back(&engine.create("T"));
        tagged.back()->setTag("tag" + std::to_string(i % 7));
    }
    for (int i = 0; i < 40; ++i) EXPECT_TRUE(tagged[static_cast<std::size_t>(i)]->compareTag("tag" + std::to_string(i % 7)));
    std::vector<SceneObject*> found;
    engine.findAllWithTag("tag3", found);
    EXPECT_EQ(found.size(), 6u);
    EXPECT_EQ(engine.findWithTag("tag0"), tagged[0]);
    EXPECT_EQ(engine.findWithTag("none"), nullptr);
}

// The first component lives in the object and the rest in a block past it: the order is
// the order of adding however many there are, and removal keeps the others in it.
TEST(ObjectRecord, ComponentsKeepTheirOrderPastTheFirstAndThroughRemoval) {
    testing::FreshState fresh;
    Engine engine;
    SceneObject& o = engine.create("Many");
    std::vector<Mark*> added;
    for (int i = 0; i < 12; ++i) {
        added.push_back(&o.add<Mark>());
        added.back()->id = i;
    }
    o.add<Other>();
    EXPECT_EQ(marks(o), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
    EXPECT_NE(o.get<Other>(), nullptr);
    Ref<Mark> second(added[1]);
    for (int i : {0, 1, 5, 11}) engine.destroy(*added[static_cast<std::size_t>(i)]);
    engine.frame(0.016f);
    EXPECT_FALSE(second);
    EXPECT_EQ(o.components().size(), 9u);
    EXPECT_EQ(marks(o), (std::vector<int>{2, 3, 4, 6, 7, 8, 9, 10}));
    EXPECT_EQ(o.get<Mark>()->id, 2);
    o.add<Mark>().id = 20;
    EXPECT_EQ(marks(o), (std::vector<int>{2, 3, 4, 6, 7, 8, 9, 10, 20}));
    // One left of many is still found, and only it.
    for (const auto& c : o.components())
        if (componentAs<Other>(c.get()) == nullptr) engine.destroy(*c);
    engine.frame(0.016f);
    ASSERT_EQ(o.components().size(), 1u);
    EXPECT_NE(o.get<Other>(), nullptr);
    EXPECT_EQ(o.get<Mark>(), nullptr);
}

TEST(ObjectRecord, ChildrenKeepTheirOrderPastTheFirstThroughMovesAndRemoval) {
    testing::FreshState fresh;
    Engine engine;
    SceneObject& parent = engine.create("Parent");
    SceneObject& elsewhere = engine.create("Elsewhere");
    std::vector<SceneObject*> kids;
    for (int i = 0; i < 10; ++i) kids.push_back(&engine.create("C" + std::to_string(i), &parent));
    EXPECT_EQ(childNames(parent),
              (std::vector<std::string>{"C0", "C1", "C2", "C3", "C4", "C5", "C6", "C7", "C8", "C9"}));
    kids[3]->setParent(&elsewhere);
    kids[0]->setParent(nullptr);
    engine.destroy(*kids[9]);
    engine.destroy(*kids[5]);
    engine.frame(0.016f);
    EXPECT_EQ(childNames(parent), (std::vector<std::string>{"C1", "C2", "C4", "C6", "C7", "C8"}));
    EXPECT_EQ(childNames(elsewhere), (std::vector<std::string>{"C3"}));
    EXPECT_EQ(kids[0]->parent(), nullptr);
    engine.create("Late", &parent);
    EXPECT_EQ(childNames(parent).back(), "Late");
    EXPECT_EQ(parent.children().size(), 7u);
    // A subtree goes whole: the moved child with its new parent, the rest with theirs.
    engine.destroy(parent);
    engine.destroy(elsewhere);
    engine.frame(0.016f);
    EXPECT_EQ(engine.find("C3"), nullptr);
    EXPECT_EQ(engine.find("Late"), nullptr);
    EXPECT_EQ(engine.find("C0"), kids[0]);
}

}  // namespace
}  // namespace af
