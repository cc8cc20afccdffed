// The controls' keys in the save: moved, swapped, put back into the input.
#include <gtest/gtest.h>

#include "platform/store/store.h"
#include "shell/controls.h"
#include "state/keys.h"
#include "tests/shell/shell_fixture.h"

namespace af {
namespace {

// Rebinds controls through bindControl and checks the live input against the save. The two must
// agree, since loadControls fills an Input from the save. Keyboard and pad bindings are separate,
// chosen by the last argument, and taking a key already in use swaps the two controls.
class Controls : public testing::ShellTest {};

TEST_F(Controls, AMovedControlIsKeptAndTakenBackFromTheSave) {
    Input& in = engine.input();
    bindControl(in, prefs(), Control::Button, "f", false);
    bindControl(in, prefs(), Control::Map, "y", true);
    EXPECT_EQ(prefs().get(keys::kKeyButton), "f");
    EXPECT_EQ(prefs().get(keys::kPadMap), "y");

    // This Input saw none of the calls above, so a moved binding in it can only come from the
    // save.
    Input fresh;
    loadControls(fresh, prefs());
    EXPECT_EQ(fresh.keyBinding(Control::Button), "f");
    EXPECT_EQ(fresh.keyBinding(Control::Pause), "escape");
    EXPECT_EQ(fresh.padBinding(Control::Map), "y");
    EXPECT_EQ(fresh.padBinding(Control::Button), "a");
    Key k;
    // The moved key "f" is reported as Space, the Button control's default key.
    ASSERT_TRUE(fresh.keyboardKey("f", nullptr, k));
    EXPECT_EQ(k, Key::Space);

    // An erased save puts every control back on its own key.
    prefs().deleteAll();
    loadControls(fresh, prefs());
    EXPECT_EQ(fresh.keyBinding(Control::Button), "space");
    EXPECT_EQ(fresh.padBinding(Control::Map), "back");
}

TEST_F(Controls, TakingAnotherControlsKeySwapsThem) {
    Input& in = engine.input();
    bindControl(in, prefs(), Control::Button, "escape", false);
    EXPECT_EQ(in.keyBinding(Control::Button), "escape");
    EXPECT_EQ(in.keyBinding(Control::Pause), "space");
    EXPECT_EQ(prefs().get(keys::kKeyPause), "space");
    bindControl(in, prefs(), Control::Pause, "start", true);
    EXPECT_EQ(in.padBinding(Control::Pause), "start");  // its own already: nothing moves
    // Button still holds "a" and Map holds "back", so Button receives "back".
    bindControl(in, prefs(), Control::Map, "a", true);
    EXPECT_EQ(in.padBinding(Control::Map), "a");
    EXPECT_EQ(in.padBinding(Control::Button), "back");
}

}  // namespace
}  // namespace af
