// Sign-in and the leaderboard button, the score submission and achievements.
#include <gtest/gtest.h>

#include "loadout/services.h"
#include "platform/core/main_thread.h"
#include "platform/render/components.h"
#include "state/keys.h"
#include "tests/run/run_fixture.h"
#include "tests/support/fake_services.h"

namespace af {
namespace {

// Tests sign-in and score submission against a fake service that records each request and lets the
// test choose the answer. The fake exists before the component is made, because both SignIn and
// LeaderBoardUpdate contact the service while being created. A sign-in answer reaches its
// component through the main-thread queue, which answer() empties before the test looks at the
// result.
class SignInTest : public testing::RunFixture {
protected:
    SignIn& signIn() {
        button = &object("LeaderboardButton");
        engine.build([&] { image = &button->add<Image>(); });
        // White is neither the connected nor the gray colour, so either outcome shows as a change.
        image->color = {1, 1, 1, 1};
        return make<SignIn>(*button, [&](SignIn& s) {
            s.Leaderboard = button;
            s.GrayColor = kGray;
        });
    }
    // Gives the pending sign-in its status and then runs the queued work. Without the second step
    // the checks would come before SignIn has reacted.
    void answer(int status) {
        services.answer(status);
        mainThread().runPending();
    }
    static constexpr Color kGray{0.4f, 0.4f, 0.4f, 0.8f};
    testing::FakeServices services;
    SceneObject* button = nullptr;
    Image* image = nullptr;
};

struct StatusRow {
    // Only 0 means signed in; the rows treat 1 and 2 alike as failure.
    int status;
    bool connected;
};
class SignInStatus : public SignInTest, public ::testing::WithParamInterface<StatusRow> {};

// The silent attempt starts on creation, but isConnected stays false until the answer. The same
// button press then opens the board when connected and starts a sign-in by hand when not.
TEST_P(SignInStatus, SilentSignInColoursTheButton) {
    SignIn& s = signIn();
    EXPECT_TRUE(services.debugLog);
    EXPECT_EQ(services.silentSignIns, 1);
    EXPECT_FALSE(s.isConnected);
    answer(GetParam().status);
    EXPECT_EQ(s.isConnected, GetParam().connected);
    const Color want = GetParam().connected ? Color{0, 0, 0, 1} : kGray;
    EXPECT_EQ(image->color.r, want.r);
    EXPECT_EQ(image->color.a, want.a);
    s.OpenLeaderBoard();
    EXPECT_EQ(services.leaderboards, GetParam().connected ? 1 : 0);
    EXPECT_EQ(services.manualSignIns, GetParam().connected ? 0 : 1) << "a failed sign-in is retried by hand";
}
INSTANTIATE_TEST_SUITE_P(Statuses, SignInStatus,
                         ::testing::Values(StatusRow{0, true}, StatusRow{1, false}, StatusRow{2, false}));

// The silent attempt fails, the first press asks again, and only the second press, now connected,
// opens the board.
TEST_F(SignInTest, ManualSignInThenASecondPressOpens) {
    SignIn& s = signIn();
    answer(2);
    s.OpenLeaderBoard();
    answer(0);
    EXPECT_TRUE(s.isConnected);
    EXPECT_EQ(services.leaderboards, 0) << "the sign-in by hand does not open the board";
    s.OpenLeaderBoard();
    EXPECT_EQ(services.leaderboards, 1);
}

TEST_F(SignInTest, AnswerAfterTheSceneIsGoneIsDropped) {
    SignIn& s = signIn();
    // The object goes while its sign-in is still unanswered. From here s must not be touched, so
    // the last check reads the fake.
    engine.destroy(s.object());
    frames(1);
    answer(0);  // nothing to colour, and no crash
    EXPECT_EQ(services.silentSignIns, 1);
}

struct SubmitRow {
    float score;
    bool submitted;
    // Looked at only when submitted is true.
    long long value;
};
class ScoreSubmit : public testing::RunFixture, public ::testing::WithParamInterface<SubmitRow> {};

// A tie goes to the even neighbour: 12.5 becomes 12 and 13.5 becomes 14.
TEST_P(ScoreSubmit, RoundsHalvesToEven) {
    testing::FakeServices services;
    store().set(keys::kScore, GetParam().score);
    make<LeaderBoardUpdate>(object("Board"), [](LeaderBoardUpdate& u) { u.leaderboardId = "arcs"; });
    ASSERT_EQ(services.scores.size(), GetParam().submitted ? 1u : 0u);
    // A refused score leaves the list empty, so scores[0] must not be read.
    if (!GetParam().submitted) return;
    EXPECT_EQ(services.scores[0].score, GetParam().value);
    EXPECT_EQ(services.scores[0].board, "arcs");
}
// 2147483520 is the largest float that fits a 32-bit int and is still sent. Three billion in
// either direction does not fit, and nothing is submitted.
INSTANTIATE_TEST_SUITE_P(Scores, ScoreSubmit,
                         ::testing::Values(SubmitRow{12.5f, true, 12}, SubmitRow{13.5f, true, 14},
                                           SubmitRow{0, true, 0}, SubmitRow{2147483520.0f, true, 2147483520},
                                           SubmitRow{3e9f, false, 0}, SubmitRow{-3e9f, false, 0}));

}  // namespace
}  // namespace af
