// The layout check on what the renderer would draw: each rule caught on a small screen
// made to break it, a screen that keeps the rules passes, and the real map passes until
// one of its texts is overfilled.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/render/animation.h"
#include "platform/render/layout_check.h"
#include "platform/render/renderer.h"
#include "platform/render/ui_input.h"
#include "scenes/kit.h"
#include "scenes/scenes.h"
#include "state/keys.h"
#include "tests/support/fresh_state.h"

namespace af {
namespace {

namespace ui = kit::ui;

class LayoutCheck : public ::testing::Test {
protected:
    // A failed ASSERT in SetUp keeps the test's body from running, so the tests can use the
    // renderer without checking it.
    void SetUp() override {
        std::string error;
        renderer = Renderer::create(engine, {.headless = true, .vsync = false}, error);
        ASSERT_TRUE(renderer) << error;
    }
    // Asks the renderer for its pieces anew at each call, so nodes added or changed since the last
    // call count without a frame in between.
    std::vector<std::string> faults() { return layoutFaults(renderer->uiPieces()); }
    // A fault has to start with `who`, the path of the node blamed, and may hold `what` anywhere.
    // rfind from position 0 can match only at the start. An empty `what` is found in any string,
    // which turns the question into whether the node is blamed at all.
    static bool mentions(const std::vector<std::string>& faults, const std::string& what, const std::string& who) {
        return std::any_of(faults.begin(), faults.end(), [&](const std::string& f) {
            return f.find(what) != std::string::npos && f.rfind(who, 0) == 0;
        });
    }
    SceneObject& canvas() {
        kit::Scope s(engine);
        return s.add(ui::Rect{.name = "Canvas", .anchor = ui::Anchor::Stretch}).object();
    }

    // Members are destroyed in reverse order: the renderer goes before the engine it was made on,
    // and the fresh state outlasts both.
    testing::FreshState fresh;
    Engine engine;
    std::unique_ptr<Renderer> renderer;
};

// Works on one canvas in two rounds. The pieces that keep the rules must give no fault by
// themselves; then the broken ones join them, and the last loop asks that the good ones are still
// not blamed.
TEST_F(LayoutCheck, EachRuleIsCaughtAndAScreenThatKeepsThemPasses) {
    SceneObject& c = canvas();
    kit::Scope s(engine);
    // Kept: a panel with a title and a line that wraps evenly, a text under an opaque
    // panel drawn over it, a small button whose long label shrinks to fit.
    s.add(ui::Image{.name = "Panel", .at = {-300, 100}, .box = {400, 200}, .color = {0, 0, 0.2f, 1},
                    .children = {ui::Text{.name = "Title", .at = {0, 60}, .box = {360, 50}, .text = same("TITLE"),
                                          .fontSize = 32},
                                 ui::Text{.name = "Body", .at = {0, -30}, .box = {360, 100},
                                          .text = same("two lines of words that wrap evenly in the box"),
                                          .fontSize = 22}}},
          &c);
    s.add(ui::Text{.name = "Under", .at = {300, 200}, .box = {300, 40}, .text = same("hidden below"), .fontSize = 24},
          &c);
    // Added after the text it hides, at the same centre, and 10 units larger on each side than
    // that text's 300 by 40 box.
    s.add(ui::Image{.name = "Cover", .at = {300, 200}, .box = {320, 60}, .color = {0.1f, 0.1f, 0.1f, 1},
                    .children = {ui::Text{.name = "Over", .box = {300, 40}, .text = same("on the cover"), .fontSize = 24}}},
          &c);
    s.add(ui::Button{.name = "Small", .at = {300, 50}, .box = {60, 40}, .label = same("a long label"), .fontSize = 28},
          &c);
    EXPECT_EQ(faults(), std::vector<std::string>{});

    // Broken: each rule once.
    s.add(ui::Text{.name = "Overfilled", .at = {-300, -150}, .box = {200, 30},
                   .text = same("far more words than this small box can ever hold"), .fontSize = 24},
          &c);
    // The text's own box is 300 wide, so its line, about 217 units for 15 letters at size 24,
    // breaks no rule there; only the parent's width of 120 is exceeded.
    s.add(ui::Image{.name = "Tile", .at = {300, -120}, .box = {120, 40}, .color = {0.2f, 0.2f, 0.3f, 1},
                    .children = {ui::Text{.name = "Wide", .box = {300, 40}, .text = same("beyond the tile"), .fontSize = 24}}},
          &c);
    // At about 14.4 units a letter the first 20 letters take 289 of the 300 units, and all 25
    // would take 361, so just the word "last" falls to a second line.
    s.add(ui::Text{.name = "Lone", .at = {-300, -260}, .box = {300, 70}, .text = same("a line that wraps at last"),
                   .fontSize = 24},
          &c);
    // The panel's centre (-300, 100) plus the title's offset (0, 60) is (-300, 160): this text has
    // the very place and box size of Title.
    s.add(ui::Text{.name = "Stacked", .at = {-300, 160}, .box = {360, 50}, .text = same("TITLE TWICE"), .fontSize = 32},
          &c);
    s.add(ui::Text{.name = "Offscreen", .anchor = ui::Anchor::Right, .at = {60, 0}, .box = {200, 40},
                   .text = same("off the edge"), .fontSize = 24},
          &c);
    const auto f = faults();
    EXPECT_TRUE(mentions(f, "outside its box", "Canvas/Overfilled")) << ::testing::PrintToString(f);
    EXPECT_TRUE(mentions(f, "outside Canvas/Tile", "Canvas/Tile/Wide")) << ::testing::PrintToString(f);
    EXPECT_TRUE(mentions(f, "holds one word, \"last\"", "Canvas/Lone")) << ::testing::PrintToString(f);
    EXPECT_TRUE(mentions(f, "over the text of Canvas/Panel/Title", "Canvas/Stacked")) << ::testing::PrintToString(f);
    EXPECT_TRUE(mentions(f, "off the screen", "Canvas/Offscreen")) << ::testing::PrintToString(f);
    // The fault about Stacked names Title too, but starts with Canvas/Stacked, so it does not
    // count against the panel's children.
    for (const char* fine : {"Canvas/Panel/", "Canvas/Under", "Canvas/Cover", "Canvas/Small"})
        EXPECT_FALSE(mentions(f, "", fine)) << fine << ::testing::PrintToString(f);
}

TEST_F(LayoutCheck, TheMapPassesUntilATextIsOverfilled) {
    AnimationSystem animation{engine};
    UiInput input{engine};
    registerScenes(engine);
    for (const char* lang : {keys::kEnglish, "Standard"}) {
        // Set before the scene is loaded, so that its texts are made in this language.
        fresh.store().set(keys::kLang, lang);
        ASSERT_TRUE(engine.loadScene("MainMenu"));
        for (int i = 0; i < 5; ++i) engine.frame(1.0f / 60);
        EXPECT_EQ(faults(), std::vector<std::string>{}) << lang;
        // Planted: a price far longer than the arc button's line.
        SceneObject* note = nullptr;
        // Destroyed objects are passed over because an earlier load may have left some in the
        // list. The parent's name is needed as well, since a name alone need not be unique.
        for (const auto& o : engine.objects())
            if (!o->destroyed() && o->name() == "Note" && o->parent() && o->parent()->name() == "Arc_S") note = o.get();
        ASSERT_NE(note, nullptr);
        // With no smaller size allowed, the long text cannot shrink until it fits and hide the
        // overflow the check has to find.
        note->get<Text>()->minFontSize = 0;
        note->get<Text>()->text = "1000000000000 UNITS AND THEN SOME";
        const auto f = faults();
        ASSERT_FALSE(f.empty());
        EXPECT_TRUE(mentions(f, "outside its box", "Canvas/Map/Arc_S/Note")) << ::testing::PrintToString(f);
        // One bad text must not get its neighbours blamed. The colon ends the path, so a node
        // whose name merely begins with Note would fail here.
        for (const auto& one : f) EXPECT_EQ(one.rfind("Canvas/Map/Arc_S/Note: ", 0), 0u) << one;
        note->get<Text>()->text = "";
    }
}

}  // namespace
}  // namespace af
