// The online client against a responder that answers as the server does: sign-in, reports
// kept in the save until delivered (before sign-in, offline, across launches), retries of
// what the server could not take, final refusals, a session that ran out, and the board's
// screen with the player's rank and WATCH.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/core/log.h"
#include "platform/core/main_thread.h"
#include "platform/render/components.h"
#include "platform/render/ui_input.h"
#include "platform/services/online_services.h"
#include "tests/support/fresh_state.h"
#include "tests/support/http_responder.h"
#include "tests/support/threaded.h"

namespace af {
namespace {

using nlohmann::json;
using testing::framesFor;
using testing::framesUntil;
using testing::HttpResponder;

// The real client talks HTTP to a responder inside the test, whose handler decides each answer and
// which keeps the requests it has seen. Tests compare three records: those requests, the
// callbacks' results and the outbox in the save file.
class OnlineServicesTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              ("arcflip-online-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        path = (dir / "store.db").string();
    }
    void TearDown() override {
        // The database and the watched recording both live in this directory, so the client that
        // uses them ends first.
        client.reset();
        std::filesystem::remove_all(dir);
    }
    OnlineServices& make(const std::string& url) {
        OnlineServices::Options o;
        o.url = url;
        o.databasePath = path;
        o.playerName = "Tester";
        // Short, so that several retries fit into one wait of a test.
        o.retrySeconds = 0.2f;
        // Whatever board id a test reports under, the server is sent this one: "arcs" in the calls
        // below arrives as "arc_TEMP0".
        o.board = [](const std::string&) { return std::string("arc_TEMP0"); };
        // Gives the same bytes for any score; returning true says that there is a recording to
        // send.
        o.recording = [this](std::int64_t, std::string& board, std::string& bytes) {
            board = "arc_TEMP0";
            bytes = recordingBytes;
            return true;
        };
        o.watchFile = (dir / "watched.rec").string();
        // Only notes the path. It stays empty until a replay is asked for, which is what the WATCH
        // test waits on.
        o.watch = [this](const std::string& p) { watched = p; };
        client = std::make_unique<OnlineServices>(engine, std::move(o));
        client->setDebugLog(true);
        return *client;
    }
    int signIn(OnlineServices& c) {
        std::atomic<int> status{-1};
        c.authenticateSilently([&](int s) { status = s; });
        EXPECT_TRUE(framesUntil(engine, [&] { return status.load() >= 0; }));
        return status.load();
    }
    // Gives -1 when the file, the table or the row isn't there, so polling for a count can begin
    // before the client has made its tables.
    long long query(const std::string& sql) {
        sqlite3* db = nullptr;
        sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* s = nullptr;
        long long v = -1;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW)
            v = sqlite3_column_int64(s, 0);
        sqlite3_finalize(s);
        sqlite3_close(db);
        return v;
    }
    SceneObject* named(const std::string& name) {
        for (const auto& o : engine.objects())
            if (!o->destroyed() && o->activeInHierarchy() && o->name() == name) return o.get();
        return nullptr;
    }
    // A click is a press and a release on the same object, queued together and followed by two
    // frames.
    void click(SceneObject& o) {
        engine.input().queuePointer({true, {}, Ref<SceneObject>(&o)});
        engine.input().queuePointer({false, {}, Ref<SceneObject>(&o)});
        engine.frame(1.0f / 60);
        engine.frame(1.0f / 60);
    }
    static HttpResponder::Answer signedIn(const HttpResponder::Seen&) {
        return {200, R"({"token":"v1.abc.9.mac","player":"abc","name":"Tester","expiresAt":9})"};
    }

    std::filesystem::path dir;
    std::string path;
    // The length is given because the bytes hold a zero: without it the string would end after
    // "REC" and the test would miss data cut short there.
    std::string recordingBytes = std::string("REC\0\x01\xff", 6);
    std::string watched;
    testing::FreshState fresh;
    Engine engine;
    UiInput ui{engine};
    std::unique_ptr<OnlineServices> client;
};

TEST_F(OnlineServicesTest, ReportsBeforeSignInGoOnceSignedInInOrderWithTheirRecording) {
    HttpResponder server([](const HttpResponder::Seen& s) {
        if (s.path == "/v1/signin") return signedIn(s);
        return HttpResponder::Answer{200, R"({"recorded":true})"};
    });
    OnlineServices& c = make(server.url());
    std::atomic<int> score{-1}, boss{-1};
    // The bool is stored as 0 or 1, which leaves -1 to mean that no answer has come.
    c.reportScore(31, "arcs", [&](bool ok) { score = ok; });
    c.reportProgress("boss", 100, [&](bool ok) { boss = ok; });
    EXPECT_TRUE(framesUntil(engine, [&] { return query("SELECT COUNT(*) FROM services_outbox") == 2; }))
        << "kept in the save before sign-in";
    framesFor(engine, 0.3);
    EXPECT_EQ(server.seen().size(), 0u) << "nothing goes before sign-in";
    ASSERT_EQ(signIn(c), GameServices::kSignedIn);
    ASSERT_TRUE(framesUntil(engine, [&] { return score.load() >= 0 && boss.load() >= 0; }));
    EXPECT_EQ(score.load(), 1);
    EXPECT_EQ(boss.load(), 1);
    EXPECT_EQ(query("SELECT COUNT(*) FROM services_outbox"), 0);
    const auto seen = server.seen();
    // One sign-in, one score and one achievement. The exact count also catches a report sent
    // twice, and the indexes below check that they went in the order they were made.
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].path, "/v1/signin");
    const json device = json::parse(seen[0].body);
    EXPECT_EQ(device["name"], "Tester");
    EXPECT_EQ(seen[1].path, "/v1/scores");
    EXPECT_EQ(seen[1].authorization, "Bearer v1.abc.9.mac");
    const json sent = json::parse(seen[1].body);
    EXPECT_EQ(sent["board"], "arc_TEMP0");
    EXPECT_EQ(sent["score"], 31);
    // Three bytes make four characters: 52 45 43 in hex gives "UkVD" and 00 01 FF gives "AAH/".
    // The closing slash belongs to the standard alphabet; the URL-safe one would have an
    // underscore.
    EXPECT_EQ(sent["recording"], "UkVDAAH/");  // the run's bytes, in base64
    EXPECT_EQ(seen[2].path, "/v1/achievements");
    EXPECT_EQ(json::parse(seen[2].body)["achievement"], "boss");
}

TEST_F(OnlineServicesTest, BusyIsRetriedUnderTheSameIdRefusalsAreFinalAnExpiredSessionSignsInAgain) {
    // Declared ahead of the server, whose handler holds references to them, so that they outlive
    // it.
    std::atomic<int> scoresSeen{0}, signIns{0};
    HttpResponder server([&](const HttpResponder::Seen& s) {
        if (s.path == "/v1/signin") {
            ++signIns;
            return signedIn(s);
        }
        const json b = json::parse(s.body);
        // Refused before the counter below is touched, so the numbered answers apply to the score
        // of 60 alone.
        if (b.value("score", 0) == 5) return HttpResponder::Answer{422, R"({"error":"not_verified","message":"no"})"};
        const int n = ++scoresSeen;
        // The score of 60 meets 503 on its first two tries, 401 on the third and 200 on the
        // fourth, after a second sign-in.
        if (n <= 2) return HttpResponder::Answer{503, R"({"error":"store_unavailable","message":"down"})"};
        if (n == 3) return HttpResponder::Answer{401, R"({"error":"token_expired","message":"again"})"};
        return HttpResponder::Answer{200, R"({"recorded":true})"};
    });
    OnlineServices& c = make(server.url());
    ASSERT_EQ(signIn(c), 0);
    std::atomic<int> refused{-1}, kept{-1};
    c.reportScore(5, "arcs", [&](bool ok) { refused = ok; });
    // Queued behind the score that will be refused, so it also shows that a final refusal doesn't
    // hold up the reports after it.
    c.reportScore(60, "arcs", [&](bool ok) { kept = ok; });
    ASSERT_TRUE(framesUntil(engine, [&] { return refused.load() >= 0 && kept.load() >= 0; }));
    EXPECT_EQ(refused.load(), 0);
    EXPECT_EQ(kept.load(), 1);
    EXPECT_EQ(signIns.load(), 2) << "the session that ran out was renewed";
    EXPECT_EQ(query("SELECT COUNT(*) FROM services_outbox"), 0);
    std::vector<std::string> ids;
    for (const auto& s : server.seen())
        if (s.path == "/v1/scores" && json::parse(s.body)["score"] == 60) ids.push_back(json::parse(s.body)["report"]);
    // Two tries met by 503, one by 401 and the one that was accepted.
    ASSERT_EQ(ids.size(), 4u);
    for (const auto& id : ids) EXPECT_EQ(id, ids[0]) << "every try under the same report id";
}

TEST_F(OnlineServicesTest, OfflineReportsWaitInTheSaveForALaterLaunch) {
    std::string deadUrl;
    {
        // Started only to obtain an address; the responder ends with this block, so connecting
        // there fails afterwards.
        HttpResponder gone([](const HttpResponder::Seen&) { return HttpResponder::Answer{}; });
        deadUrl = gone.url();
    }  // nothing listens there now
    {
        OnlineServices& c = make(deadUrl);
        EXPECT_EQ(signIn(c), GameServices::kInternalError);
        c.reportScore(44, "arcs", [](bool) {});
        c.reportProgress("first_arc", 100, [](bool) {});
        client.reset();  // the game closes at once: the reports are kept all the same
    }
    // Counted with no wait, so the reports must have been written by the time the client was
    // destroyed.
    EXPECT_EQ(query("SELECT COUNT(*) FROM services_outbox"), 2);
    HttpResponder server([](const HttpResponder::Seen& s) {
        return s.path == "/v1/signin" ? signedIn(s) : HttpResponder::Answer{200, "{}"};
    });
    OnlineServices& c = make(server.url());
    ASSERT_EQ(signIn(c), 0);
    ASSERT_TRUE(framesUntil(engine, [&] { return query("SELECT COUNT(*) FROM services_outbox") == 0; }));
    int scores = 0, achievements = 0;
    for (const auto& s : server.seen()) {
        // Each comparison adds 0 or 1. Counting at the server shows a report delivered twice,
        // which an empty outbox would not.
        scores += s.path == "/v1/scores";
        achievements += s.path == "/v1/achievements";
    }
    EXPECT_EQ(scores, 1);
    EXPECT_EQ(achievements, 1);
    // The same save signs in as the same device.
    EXPECT_EQ(query("SELECT COUNT(*) FROM services_device"), 1);
}

TEST_F(OnlineServicesTest, TheBoardShowsPlayersTheOwnRankAndWatchPlaysAKeptRecording) {
    HttpResponder server([](const HttpResponder::Seen& s) {
        if (s.path == "/v1/signin") return signedIn(s);
        // The query string is part of the match, so asking for another number of rows would fall
        // through to the 404 at the end.
        if (s.path == "/v1/boards/arc_TEMP0?top=10") {
            json entries = json::array();
            for (int i = 1; i <= 10; ++i)
                entries.push_back({{"rank", i}, {"player", "p" + std::to_string(i)}, {"name", "Player" + std::to_string(i)},
                                   {"score", 1000 - i}, {"reachedAt", 0}, {"watch", i <= 3}});
            return HttpResponder::Answer{200, json{{"board", "arc_TEMP0"}, {"players", 40}, {"entries", entries}}.dump()};
        }
        // The player is 12th, outside the top ten, so the screen has to join two answers. Rank 10
        // is in both of them.
        if (s.path == "/v1/boards/arc_TEMP0/around?n=2")
            return HttpResponder::Answer{
                200, json{{"rank", 12},
                          {"entries",
                           {{{"rank", 10}, {"player", "p10"}, {"name", "Player10"}, {"score", 990}, {"watch", false}},
                            {{"rank", 11}, {"player", "p11"}, {"name", "Player11"}, {"score", 500}, {"watch", false}},
                            {{"rank", 12}, {"player", "abc"}, {"name", "Tester"}, {"score", 400}, {"watch", false}},
                            {{"rank", 13}, {"player", "p13"}, {"name", "Player13"}, {"score", 300}, {"watch", false}}}}}
                         .dump()};
        // Only the second player's recording is served: a WATCH button that asked for any other
        // row would get the 404.
        if (s.path == "/v1/boards/arc_TEMP0/recordings/p2")
            return HttpResponder::Answer{200, R"({"recording":"UkVDAAH/"})"};
        return HttpResponder::Answer{404, R"({"error":"not_found","message":"?"})"};
    });
    OnlineServices& c = make(server.url());
    ASSERT_EQ(signIn(c), 0);
    c.showLeaderboard();
    ASSERT_TRUE(framesUntil(engine, [&] { return named(LeaderboardView::kViewName) != nullptr; }));
    // The rank comes from the answer around the player and the 40 from the board's own.
    EXPECT_EQ(named("LeaderboardRank")->get<Text>()->text, "YOUR RANK: 12 OF 40");
    std::vector<std::string> rows;
    for (int i = 1; i <= 10; ++i) rows.push_back(named("LeaderboardRow" + std::to_string(i))->get<Text>()->text);
    EXPECT_EQ(rows[0], "  1. Player1");
    EXPECT_EQ(rows[6], "  7. Player7");
    // Rows are named by place on the screen, not by rank: the eighth holds rank 11. Seven leaders
    // and ranks 11 to 13 fill the ten rows, leaving out 8 to 10.
    EXPECT_EQ(rows[7], "  11. Player11") << "the top seven, then the player among their neighbours";
    EXPECT_EQ(rows[8], "> 12. Tester");
    EXPECT_EQ(rows[9], "  13. Player13");
    EXPECT_NE(named("LeaderboardWatch1"), nullptr);
    // The server marks ranks 1 to 3 as watchable, so the fourth is the first row without a button.
    EXPECT_EQ(named("LeaderboardWatch4"), nullptr) << "WATCH only where a recording is kept";
    click(*named("LeaderboardWatch2"));
    ASSERT_TRUE(framesUntil(engine, [&] { return !watched.empty(); }));
    // Read as binary, since the recording holds bytes that are not text; it must equal what the
    // base64 in the answer stands for.
    std::ifstream in(watched, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes, recordingBytes);
    EXPECT_EQ(named(LeaderboardView::kViewName), nullptr) << "the screen makes way for the replay";
}

}  // namespace
}  // namespace af
