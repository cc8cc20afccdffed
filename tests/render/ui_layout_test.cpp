// Where UI rectangles land on the 1280x720 canvas, and the order they are drawn and hit in.
#include <gtest/gtest.h>

#include <optional>

#include "platform/core/engine.h"
#include "platform/render/components.h"
#include "platform/render/ui_input.h"

namespace af {
namespace {

// Checks that a UI rectangle's anchors, pivot, offset, size and scale give the expected area on a
// canvas whose origin is the bottom-left corner. Each table row builds a small parent chain and
// computes the child's area twice, once from the rect itself and once through UiTree, so the two
// cannot drift apart unnoticed. The remaining tests check which nodes UiTree keeps and in what
// order. The tree needs add() for each rect and then build() before nodes() is read.
struct Layout {
    Vec2 anchorMin{0.5f, 0.5f}, anchorMax{0.5f, 0.5f}, pivot{0.5f, 0.5f};
    Vec2 position{0, 0}, size{100, 100};
    Vec2 scale{1, 1};
};

// Without a parent the child sits on the canvas itself. The expected x and y are the bottom-left
// corner in canvas units, also for a nested child.
struct LayoutCase {
    const char* name;
    std::optional<Layout> parent;
    bool plainObjectBetween;  // a parent without a UiRect between the two
    Layout child;
    UiRect::Rect expected;
};

UiRect& place(SceneObject& o, const Layout& l) {
    auto& r = o.add<UiRect>();
    r.anchorMin = l.anchorMin;
    r.anchorMax = l.anchorMax;
    r.pivot = l.pivot;
    r.anchoredPosition = l.position;
    r.size = l.size;
    o.setLocalScale({l.scale.x, l.scale.y, 1});
    return r;
}

// gtest finds this by argument lookup and prints the row's name in place of the struct's raw
// bytes.
void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }

constexpr Vec2 kMid{0.5f, 0.5f};
const Layout kPanel{{0, 0}, {0, 0}, {0, 0}, {100, 100}, {400, 200}};

// The corner is the anchor point plus the offset minus pivot times size. Top-right row: 1280 - 10
// - 200 = 1070 and 720 - 10 - 100 = 610. Stretched anchors add their span to the size: 1280 - 20 =
// 1260. A parent's scale applies to the child's offset and size: in the row scaled about its
// centre the parent's corner is (590, 310), half of the offset 20 puts the child at (600, 320),
// and its size 40 becomes 20.
const LayoutCase kCases[] = {
    {"centred by default", std::nullopt, false, {}, {590, 310, 100, 100}},
    {"bottom-left anchor and pivot", std::nullopt, false, {{0, 0}, {0, 0}, {0, 0}, {10, 20}, {50, 40}}, {10, 20, 50, 40}},
    {"top-right anchor, offset inwards", std::nullopt, false,
     {{1, 1}, {1, 1}, {1, 1}, {-10, -10}, {200, 100}}, {1070, 610, 200, 100}},
    {"stretched with a negative size is inset", std::nullopt, false,
     {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -20}}, {10, 10, 1260, 700}},
    {"stretched on x only", std::nullopt, false,
     {{0, 0.5f}, {1, 0.5f}, {0.5f, 0.5f}, {0, 30}, {0, 40}}, {0, 370, 1280, 40}},
    {"pivot at the top-left corner", std::nullopt, false, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 1}, {0, 0}, {100, 50}},
     {640, 310, 100, 50}},
    {"scale about a centred pivot", std::nullopt, false, {kMid, kMid, kMid, {0, 0}, {100, 100}, {2, 2}},
     {540, 260, 200, 200}},
    {"scale about a corner pivot", std::nullopt, false, {{0, 0}, {0, 0}, {0, 0}, {100, 100}, {50, 50}, {2, 2}},
     {100, 100, 100, 100}},
    {"mirrored scale keeps a positive size", std::nullopt, false, {kMid, kMid, kMid, {0, 0}, {100, 50}, {-1, 1}},
     {590, 335, 100, 50}},
    {"child in the parent's top-right corner", kPanel, false, {{1, 1}, {1, 1}, {1, 1}, {0, 0}, {50, 50}},
     {450, 250, 50, 50}},
    {"child stretched inside a scaled parent", Layout{{0, 0}, {0, 0}, {0, 0}, {100, 100}, {400, 200}, {2, 2}}, false,
     {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -20}}, {120, 120, 760, 360}},
    {"child offset inside a parent scaled about its centre",
     Layout{{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 200}, {0.5f, 0.5f}}, false,
     {{0, 0}, {0, 0}, {0, 0}, {20, 20}, {40, 40}}, {600, 320, 20, 20}},
    {"a plain object between does not break the chain", kPanel, true, {{0, 0}, {0, 0}, {0, 0}, {5, 5}, {10, 10}},
     {105, 105, 10, 10}},
};

class UiLayoutTest : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(UiLayoutTest, CanvasRect) {
    const LayoutCase& c = GetParam();
    Engine e;
    SceneObject* parent = nullptr;
    if (c.parent) {
        parent = &e.create("parent");
        place(*parent, *c.parent);
        // The child then hangs under the plain object, with the panel one level further up.
        if (c.plainObjectBetween) parent = &e.create("plain", parent);
    }
    SceneObject& child = e.create("child", parent);
    const UiRect& r = place(child, c.child);
    const UiRect::Rect got = r.canvasRect();
    EXPECT_NEAR(got.x, c.expected.x, 1e-3) << c.name;
    EXPECT_NEAR(got.y, c.expected.y, 1e-3) << c.name;
    EXPECT_NEAR(got.w, c.expected.w, 1e-3) << c.name;
    EXPECT_NEAR(got.h, c.expected.h, 1e-3) << c.name;

    // The tree that drawing and hit tests use lays out the same rectangle.
    UiTree tree;
    for (const auto& o : e.objects())
        if (auto* u = o->get<UiRect>()) tree.add(*u);
    tree.build();
    ASSERT_FALSE(tree.nodes().empty());
    // Parents come before their children, so the last node is the child; with no parent it is the
    // only one.
    const UiRect::Rect fromTree = tree.nodes().back().area;
    EXPECT_NEAR(fromTree.x, c.expected.x, 1e-3) << c.name;
    EXPECT_NEAR(fromTree.y, c.expected.y, 1e-3) << c.name;
    EXPECT_NEAR(fromTree.w, c.expected.w, 1e-3) << c.name;
    EXPECT_NEAR(fromTree.h, c.expected.h, 1e-3) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Cases, UiLayoutTest, ::testing::ValuesIn(kCases));

TEST(UiTreeTest, ParentsFirstThenSiblingsBySortingOrderThenCreation) {
    Engine e;
    UiTree tree;
    auto make = [&](const char* name, SceneObject* parent, int order) -> SceneObject& {
        SceneObject& o = e.create(name, parent);
        auto& r = o.add<UiRect>();
        r.sortingOrder = order;
        tree.add(r);
        return o;
    };
    // Created out of drawing order on purpose.
    SceneObject& top = make("top", nullptr, 5);
    SceneObject& bottom = make("bottom", nullptr, 0);
    make("top.child", &top, 0);
    make("bottom.late", &bottom, 0);
    // A negative order moves it ahead of its sibling but not ahead of its parent.
    make("bottom.early", &bottom, -1);
    SceneObject& hidden = make("hidden", nullptr, 1);
    make("hidden.child", &hidden, 0);
    make("same-order-later", nullptr, 0);
    // Deactivated after it was added, so it is build() that has to leave out both it and its
    // child.
    hidden.setActive(false);
    tree.build();

    std::vector<std::string> names;
    for (const auto& n : tree.nodes()) names.push_back(n.rect->object().name());
    const std::vector<std::string> expected{"bottom", "bottom.early", "bottom.late", "same-order-later", "top",
                                            "top.child"};
    EXPECT_EQ(names, expected);
}

// UiTree stores a handle; a rect destroyed with its object drops out without a removal.
TEST(UiTreeTest, DestroyedObjectsLeaveTheTree) {
    Engine e;
    UiTree tree;
    SceneObject& a = e.create("a");
    tree.add(a.add<UiRect>());
    SceneObject& b = e.create("b");
    tree.add(b.add<UiRect>());
    e.destroy(a);
    e.frame(1.0f / 60);
    tree.build();
    ASSERT_EQ(tree.nodes().size(), 1u);
    EXPECT_EQ(tree.nodes()[0].rect->object().name(), "b");
}

}  // namespace
}  // namespace af
