// The glitch: every text on screen becomes an apology, six-letter texts flicker in case,
// and one instance follows the player through every scene.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/text.h"
#include "platform/render/components.h"
#include "platform/store/store.h"
#include "shell/glitch.h"
#include "shell/time_scale.h"
#include "state/keys.h"
#include "tests/shell/shell_fixture.h"

namespace af {
namespace {

using testing::kFrame;

class Glitch : public testing::ShellTest {
protected:
    Text& text(const std::string& name, const std::string& value, bool active = true) {
        Text& t = object(name, active).add<Text>();
        t.text = value;
        return t;
    }
    // How many code points differ between two texts of equal length (-1 if the lengths differ).
    static int differences(const std::string& a, const std::string& b) {
        const auto ca = toCodepoints(a), cb = toCodepoints(b);
        if (ca.size() != cb.size()) return -1;
        int n = 0;
        for (std::size_t i = 0; i < ca.size(); ++i) n += ca[i] != cb[i];
        return n;
    }
};

TEST_F(Glitch, EnglishTextsTurnIntoSorryAndASixLetterOneFlickersFirst) {
    prefs().set(keys::kLang, "ENG");
    Text& six = text("Six", "Button");
    Text& score = text("Score", "SCORE 120");
    Text& upper = text("Upper", "SoRrY");
    Text& hidden = text("Hidden", "not shown", false);
    make<GlitchText>("Glitch");
    EXPECT_EQ(differences(six.text, "Button"), 1) << six.text;
    EXPECT_TRUE(equalsLowered(six.text, "button"));
    EXPECT_EQ(score.text, "SCORE 120");

    frames(2);  // 0.033 s
    EXPECT_EQ(score.text, "SCORE 120");
    frames(2);
    EXPECT_EQ(six.text, "sorry");
    EXPECT_EQ(score.text, "sorry");
    EXPECT_EQ(upper.text, "SoRrY") << "already the word, whatever its case";
    EXPECT_EQ(hidden.text, "not shown");

    // "sorry" has five letters: it stays still from now on.
    runFor(1);
    EXPECT_EQ(six.text, "sorry");
    // Texts that come later are caught by the next gathering.
    Text& late = text("Late", "NEW TEXT");
    runFor(0.11);
    EXPECT_EQ(late.text, "sorry");
}

TEST_F(Glitch, TheRussianWordKeepsFlickeringInCase) {
    Text& t = text("Label", "PLAY");  // "lang" absent: Russian
    make<GlitchText>("Glitch");
    runFor(0.06);
    std::string last = t.text;
    EXPECT_TRUE(equalsLowered(last, "прости")) << last;
    int changed = 0;
    for (int cycle = 0; cycle < 20; ++cycle) {
        runFor(0.05);
        EXPECT_TRUE(equalsLowered(t.text, "прости")) << t.text;
        EXPECT_EQ(differences(t.text, last), 1) << last << " -> " << t.text;
        changed += t.text != last;
        last = t.text;
    }
    EXPECT_GT(changed, 10);
}

TEST_F(Glitch, ReducedFlashingKeepsTheApologyStill) {
    prefs().set(keys::kReduceFlashing, 1);
    Text& t = text("Label", "PLAY");  // Russian: a six-letter apology, which would flicker
    make<GlitchText>("Glitch");
    runFor(0.06);
    EXPECT_EQ(t.text, "прости");
    for (int cycle = 0; cycle < 20; ++cycle) {
        runFor(0.05);
        ASSERT_EQ(t.text, "прости") << "cycle " << cycle;
    }
    // Switched back on, the flicker returns. Two flips of the same letter undo each
    // other, so the text is watched cycle by cycle rather than once.
    prefs().set(keys::kReduceFlashing, 0);
    int flickered = 0;
    for (int cycle = 0; cycle < 6; ++cycle) {
        runFor(0.05);
        EXPECT_TRUE(equalsLowered(t.text, "прости")) << t.text;
        flickered += t.text != "прости";
    }
    EXPECT_GT(flickered, 0);
}

TEST_F(Glitch, AStoppedClockFreezesTheEffect) {
    Text& t = text("Label", "PLAY");
    make<GlitchText>("Glitch");
    runFor(0.06);
    setTimeScale(engine, 0);
    const std::string frozen = t.text;
    frames(60);
    EXPECT_EQ(t.text, frozen);
}

TEST_F(Glitch, OneInstanceFollowsThePlayerAndALaterOneRemovesItself) {
    prefs().set(keys::kLang, "ENG");
    SceneObject& screen = object("Map");
    SceneObject& act2 = object("Act2", false, &screen);
    GlitchText& first = make<GlitchText>(act2);
    act2.setActive(true);  // the story beat: shown once the second act begins
    EXPECT_TRUE(GlitchText::isCreated);
    Ref<SceneObject> firstObject(&first.object());

    engine.loadScene("S");
    frames(1);
    ASSERT_TRUE(firstObject) << "survives the scene change";
    EXPECT_EQ(firstObject->parent(), nullptr);
    EXPECT_EQ(engine.find("Map"), nullptr) << "without keeping the screen it was on";

    Text& t = text("InS", "RESTART");
    GlitchText& second = make<GlitchText>("Glitch2");
    Ref<SceneObject> secondObject(&second.object());
    frames(1);
    EXPECT_FALSE(secondObject);
    EXPECT_TRUE(firstObject);
    runFor(0.11);
    EXPECT_EQ(t.text, "sorry") << "the first keeps running";
    EXPECT_TRUE(GlitchText::isCreated);
}

TEST_F(Glitch, ATextRemovedBetweenPassesIsSkipped) {
    Text& keep = text("Keep", "PLAY");
    Text& gone = text("Gone", "QUIT");
    make<GlitchText>("Glitch");
    runFor(0.03);
    engine.destroy(gone.object());
    runFor(0.1);
    EXPECT_TRUE(equalsLowered(keep.text, "прости"));
}

}  // namespace
}  // namespace af
