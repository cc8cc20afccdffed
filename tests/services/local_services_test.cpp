// The local game-services client: sign-in by mode, answers from its own thread, scores and
// achievements in tables of their own in the save file, the leaderboard screen and the toast.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <atomic>
#include <filesystem>
#include <thread>

#include "platform/core/main_thread.h"
#include "platform/render/components.h"
#include "platform/render/ui_input.h"
#include "platform/services/local_services.h"
#include "platform/store/store.h"
#include "tests/support/fresh_state.h"
#include "tests/support/threaded.h"

namespace af {
namespace {

using testing::framesFor;
using testing::framesUntil;

// Every test here plays both sides of a two-thread exchange: it asks the client something, then
// runs engine frames until the answer comes or the wait gives up. Callbacks therefore write to
// atomics, and the database file is read back to see what was really saved.
class LocalServicesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Process id and test name together keep tests that run side by side in separate processes
        // out of each other's database.
        dir = std::filesystem::temp_directory_path() /
              ("arcflip-services-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        // The name of a parameterised test ends in a slash and an index, so the path gains a level
        // there and more than one directory may have to be made.
        std::filesystem::create_directories(dir);
        path = (dir / "store.db").string();
    }
    void TearDown() override {
        // The client goes before the directory, so that it is no longer working on the database
        // when the file is deleted.
        client.reset();
        std::filesystem::remove_all(dir);
    }
    // Replaces the client, as a new launch of the game on the same save would. The new one is
    // built before the assignment destroys the old, and a reference from an earlier call is dead
    // afterwards.
    LocalServices& make(LocalServices::Mode mode = LocalServices::Mode::Online) {
        LocalServices::Options o;
        o.mode = mode;
        o.databasePath = path;
        o.playerName = "Tester";
        client = std::make_unique<LocalServices>(engine, std::move(o));
        return *client;
    }
    // Signs in and waits for the answer; the status.
    int signIn(LocalServices& c) {
        // -1 means not answered yet; real statuses start at 0, so the wait below looks for
        // anything from 0 up.
        std::atomic<int> status{-1};
        c.authenticateSilently([&](int s) { status = s; });
        // ASSERT_TRUE returns from a void function and can't be used here. After a wait that gives
        // up, -1 is returned and the caller's own check fails too.
        EXPECT_TRUE(framesUntil(engine, [&] { return status.load() >= 0; }));
        return status.load();
    }
    // True only for an answer of success: a refusal and a wait that gave up both come back as
    // false.
    bool report(LocalServices& c, std::int64_t score) {
        std::atomic<int> ok{-1};
        c.reportScore(score, "arcs", [&](bool s) { ok = s ? 1 : 0; });
        EXPECT_TRUE(framesUntil(engine, [&] { return ok.load() >= 0; }));
        return ok.load() == 1;
    }
    bool unlock(LocalServices& c, const std::string& id, double percent = 100) {
        std::atomic<int> ok{-1};
        c.reportProgress(id, percent, [&](bool s) { ok = s ? 1 : 0; });
        EXPECT_TRUE(framesUntil(engine, [&] { return ok.load() >= 0; }));
        engine.frame(1.0f / 60);  // what it handed to the main thread
        return ok.load() == 1;
    }
    // One value read with the sqlite3 library, as any client of the file would.
    long long query(const std::string& sql) {
        sqlite3* db = nullptr;
        sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* s = nullptr;
        // Stays -1 when the file can't be opened, the table doesn't exist yet or there is no row.
        // A test polling for a count thus simply goes on waiting until the client has made its
        // tables.
        long long v = -1;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW)
            v = sqlite3_column_int64(s, 0);
        // The statement has to be finalized first, as sqlite3_close refuses while one is
        // outstanding. Finalizing null, after a failed prepare, does nothing.
        sqlite3_finalize(s);
        sqlite3_close(db);
        return v;
    }
    // Hidden and destroyed objects are passed over, so null means that nothing of that name is
    // showing, not that none exists.
    SceneObject* named(const std::string& name) {
        for (const auto& o : engine.objects())
            if (!o->destroyed() && o->activeInHierarchy() && o->name() == name) return o.get();
        return nullptr;
    }

    std::filesystem::path dir;
    std::string path;
    testing::FreshState fresh;
    Engine engine;
    UiInput ui{engine};
    // Declared last and so destroyed first: the client is built on the engine above and must not
    // outlive it.
    std::unique_ptr<LocalServices> client;
};

struct ModeRow {
    LocalServices::Mode mode;
    int status;
};
// The fixture already derives from Test, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class SignInModes : public LocalServicesTest, public ::testing::WithParamInterface<ModeRow> {};

TEST_P(SignInModes, AnswersAfterAShortDelayFromItsOwnThread) {
    LocalServices& c = make(GetParam().mode);
    std::atomic<int> status{-1};
    // Starts as true, so the check further down passes only if the callback ran and found itself
    // on another thread.
    std::atomic<bool> onMain{true};
    const auto mainId = std::this_thread::get_id();
    c.authenticateSilently([&](int s) {
        // Stored before the status: once the waiting thread sees a status, this value is there as
        // well.
        onMain = std::this_thread::get_id() == mainId;
        status = s;
    });
    framesFor(engine, 0.3);
    EXPECT_EQ(status.load(), -1) << "not at once";
    ASSERT_TRUE(framesUntil(engine, [&] { return status.load() >= 0; }));
    EXPECT_EQ(status.load(), GetParam().status);
    EXPECT_FALSE(onMain.load());
    if (GetParam().status == 0) {
        EXPECT_TRUE(report(c, 10));
        EXPECT_EQ(query("SELECT COUNT(*) FROM services_outbox"), 0);
    } else {
        // Without a signed-in player a score waits in the save, unanswered.
        std::atomic<int> ok{-1};
        c.reportScore(10, "arcs", [&](bool s) { ok = s ? 1 : 0; });
        EXPECT_TRUE(framesUntil(engine, [&] { return query("SELECT COUNT(*) FROM services_outbox") == 1; }));
        // Half a second more after the score is saved, so that -1 below shows an answer held back
        // rather than one still on its way.
        framesFor(engine, 0.5);
        EXPECT_EQ(ok.load(), -1);
        EXPECT_EQ(query("SELECT COUNT(*) FROM services_scores"), 0);
    }
}
INSTANTIATE_TEST_SUITE_P(Modes, SignInModes,
                         ::testing::Values(ModeRow{LocalServices::Mode::Online, 0},
                                           ModeRow{LocalServices::Mode::Offline, 1},
                                           ModeRow{LocalServices::Mode::Cancel, 2}));

TEST_F(LocalServicesTest, ScoresAndAchievementsOutliveAResetOfTheKeys) {
    {
        std::string error;
        auto store = Store::open(path, error);
        ASSERT_TRUE(store) << error;
        store->setInt("kept", 1);
        store->flush();
        LocalServices& c = make();
        ASSERT_EQ(signIn(c), 0);
        EXPECT_TRUE(report(c, 12));
        EXPECT_TRUE(report(c, 40));
        EXPECT_TRUE(unlock(c, "first_arc"));
        // Ending the client here puts the reset after all of its writes, so what survives was
        // really in the file when the keys were deleted.
        client.reset();
        store->deleteAll();  // the game's reset: keys only
        store->flush();
    }
    EXPECT_EQ(query("SELECT COUNT(*) FROM prefs"), 0);
    // Of the two reports, 12 and 40, the larger must still be found.
    EXPECT_EQ(query("SELECT MAX(score) FROM services_scores WHERE board = 'arcs'"), 40);
    EXPECT_EQ(query("SELECT COUNT(*) FROM services_achievements WHERE percent = 100"), 1);
    EXPECT_EQ(query("SELECT COUNT(*) FROM services_player"), 1);
    std::string error;
    auto reopened = Store::open(path, error);
    ASSERT_TRUE(reopened) << error;
    EXPECT_FALSE(std::filesystem::exists(path + ".corrupt")) << "the services' tables are no damage";
    // Looks through the whole directory, so a damaged copy set aside under another name is caught
    // too.
    for (const auto& e : std::filesystem::directory_iterator(dir))
        EXPECT_EQ(e.path().filename().string().find("corrupt"), std::string::npos) << e.path();
}

// The first run's score and the boss's achievement, reported before the silent sign-in
// answers, or in a launch whose sign-in failed: kept in the save and delivered, once, as
// soon as a sign-in succeeds, in this launch or a later one.
TEST_F(LocalServicesTest, ReportsBeforeSignInAreDeliveredOnceSignedIn) {
    {
        LocalServices& c = make();
        std::atomic<int> score{-1}, boss{-1};
        c.reportScore(25, "arcs", [&](bool s) { score = s ? 1 : 0; });
        c.reportProgress("boss", 100, [&](bool s) { boss = s ? 1 : 0; });
        // Both reports are in the save although nobody has signed in; the sign-in comes only after
        // this.
        EXPECT_TRUE(framesUntil(engine, [&] { return query("SELECT COUNT(*) FROM services_outbox") == 2; }))
            << "kept before any answer";
        ASSERT_EQ(signIn(c), 0);
        ASSERT_TRUE(framesUntil(engine, [&] { return score.load() >= 0 && boss.load() >= 0; }));
        EXPECT_EQ(score.load(), 1);
        EXPECT_EQ(boss.load(), 1);
        engine.frame(1.0f / 60);
        EXPECT_NE(named(LocalServices::kToastName), nullptr) << "the unlock is shown when it arrives";
    }
    EXPECT_EQ(query("SELECT COUNT(*) FROM services_outbox"), 0);
    EXPECT_EQ(query("SELECT COUNT(*) FROM services_scores WHERE score = 25"), 1);
    EXPECT_EQ(query("SELECT COUNT(*) FROM services_achievements WHERE achievement = 'boss' AND percent = 100"), 1);

    // A launch offline: its reports wait; the next launch's sign-in delivers them.
    {
        // This also ends the first launch's client, which was still alive during the counts above.
        LocalServices& c = make(LocalServices::Mode::Offline);
        ASSERT_EQ(signIn(c), 1);
        c.reportScore(70, "arcs", [](bool) {});
        c.reportProgress("first_arc", 100, [](bool) {});
        client.reset();  // what was asked is done before the client goes
    }
    // Read with no wait: destroying the client must already have written both reports.
    EXPECT_EQ(query("SELECT COUNT(*) FROM services_outbox"), 2);
    LocalServices& c = make();
    ASSERT_EQ(signIn(c), 0);
    // This launch reports nothing itself, so signing in alone has to empty the outbox.
    ASSERT_TRUE(framesUntil(engine, [&] { return query("SELECT COUNT(*) FROM services_outbox") == 0; }));
    EXPECT_EQ(query("SELECT COUNT(*) FROM services_scores WHERE score = 70"), 1);
    // One row for 25 from the first launch and one for 70 from the offline one; a repeated
    // delivery would make three.
    EXPECT_EQ(query("SELECT COUNT(*) FROM services_scores"), 2) << "each delivered once";
    EXPECT_EQ(query("SELECT COUNT(*) FROM services_achievements WHERE percent = 100"), 2);
}

TEST_F(LocalServicesTest, AnAchievementUnlocksOnceWithAToast) {
    LocalServices& c = make();
    ASSERT_EQ(signIn(c), 0);
    EXPECT_TRUE(unlock(c, "boss", 50));
    EXPECT_EQ(named(LocalServices::kToastName), nullptr) << "half-way is not unlocked";
    EXPECT_TRUE(unlock(c, "boss"));
    ASSERT_NE(named(LocalServices::kToastName), nullptr);
    EXPECT_EQ(named("ToastName")->get<Text>()->text, "boss");
    framesFor(engine, 3.1);
    EXPECT_EQ(named(LocalServices::kToastName), nullptr) << "the toast goes by itself";
    EXPECT_TRUE(unlock(c, "boss"));
    // A lower figure after the unlock is still answered with success, but the stored percent must
    // stay at 100.
    EXPECT_TRUE(unlock(c, "boss", 10));
    EXPECT_EQ(named(LocalServices::kToastName), nullptr) << "once unlocked, no second toast";
    EXPECT_EQ(query("SELECT percent FROM services_achievements WHERE achievement = 'boss'"), 100)
        << "and it stays unlocked";
}

TEST_F(LocalServicesTest, LeaderboardShowsTheTenBestWithTheOwnMarked) {
    LocalServices& c = make();
    c.showLeaderboard();
    framesFor(engine, 1);
    EXPECT_EQ(named(LeaderboardView::kViewName), nullptr) << "nothing without a signed-in player";
    ASSERT_EQ(signIn(c), 0);
    EXPECT_TRUE(report(c, 350));
    // The lower score comes second, so the 350 expected below tells the best run from the latest.
    EXPECT_TRUE(report(c, 200));
    c.showLeaderboard();
    ASSERT_TRUE(framesUntil(engine, [&] { return named(LeaderboardView::kViewName) != nullptr; }));
    ASSERT_NE(named(LeaderboardView::kCloseName), nullptr);
    int own = 0, rows = 0;
    // Looks past the ten rows expected, so that an eleventh or twelfth would be counted and fail
    // the test.
    for (int i = 1; i <= 12; ++i) {
        SceneObject* row = named("LeaderboardRow" + std::to_string(i));
        if (!row) continue;
        ++rows;
        const std::string& t = row->get<Text>()->text;
        // Searching backwards from position 0 can only match at the start, so this asks whether
        // the row begins with the marker.
        if (t.rfind("> ", 0) == 0) {
            ++own;
            EXPECT_NE(t.find("Tester"), std::string::npos);
            EXPECT_EQ(named("LeaderboardScore" + std::to_string(i))->get<Text>()->text, "350") << "the best run";
        }
    }
    EXPECT_EQ(rows, 10);
    EXPECT_EQ(own, 1);
    SceneObject* close = named(LeaderboardView::kCloseName);
    engine.input().queuePointer({true, {}, Ref<SceneObject>(close)});
    engine.input().queuePointer({false, {}, Ref<SceneObject>(close)});
    engine.frame(1.0f / 60);
    engine.frame(1.0f / 60);
    EXPECT_EQ(named(LeaderboardView::kViewName), nullptr);
    // Closing has to clear the modal as well as remove the view.
    EXPECT_EQ(engine.input().modal(), nullptr);
}

}  // namespace
}  // namespace af
