/*
 * Drives the key-value save store against real files in a temporary folder and checks what ends up
 * in memory, on disk and in the log. Typically a test opens the store, changes keys, flushes or
 * destroys it, then judges the result through a reopened store, raw file bytes or a second SQLite
 * connection, which sees only committed data. An open store shuts other stores out of its save, so
 * a test must end one, by scope or reset, before reopening that path. Damaged, foreign, newer and
 * older saves are built by hand while no store has them open. The log is shared by the process, so
 * the fixture clears it before each test.
 */
#include "platform/store/store.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <map>

#include "platform/core/log.h"

namespace af {
namespace {

namespace fs = std::filesystem;

// A second connection to the save, as any sqlite3 client would open it.
class Peer {
public:
    // sqlite3_open opens for reading and writing and creates a missing file, so a Peer can also
    // build a save from nothing before the store first sees it.
    explicit Peer(const std::string& path) { sqlite3_open(path.c_str(), &db_); }
    ~Peer() { sqlite3_close(db_); }
    // The handle has one owner: a copied Peer would close the same connection a second time.
    Peer(const Peer&) = delete;
    Peer& operator=(const Peer&) = delete;

    // No busy timeout is set on this connection, so a statement that meets another connection's
    // lock returns false rather than waiting for it.
    bool exec(const std::string& sql) { return sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK; }
    // The first column of every row, as text; "<error>" when the query fails.
    std::vector<std::string> column(const std::string& sql) {
        std::vector<std::string> out;
        sqlite3_stmt* stmt = nullptr;
        // The null tail pointer means that only the first statement in sql is compiled and run;
        // use exec() for several at once.
        if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) return {"<error>"};
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            // SQLite converts numbers to text here, so a stored integer 3 comes back as "3". The
            // pointer dies with the next step, which is why the text is copied into out straight
            // away.
            auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
            out.emplace_back(p ? p : "<null>");
        }
        // Finalizing comes before the check of rc so that the error return releases the statement
        // too. One left open would make sqlite3_close refuse to close the connection.
        sqlite3_finalize(stmt);
        if (rc != SQLITE_DONE) return {"<error>"};
        return out;
    }

private:
    sqlite3* db_ = nullptr;
};

// A file that cannot be opened reads as an empty string, just like an empty file, so a test that
// depends on real content should also check that the result is not empty.
std::string readBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Gives each test a folder of its own. The store puts logs, locks, copies and moved-aside files
// next to the save, and the tests find and count them by listing dir_.
class StoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // Suite, test name and process id together keep tests that run at the same time in
        // separate processes out of each other's folders.
        std::string name = std::string("arcflip-store-") + info->test_suite_name() + "-" + info->name() + "-" +
                           std::to_string(::getpid());
        // Parameterized tests have slashes in their names, which would turn the one folder name
        // into a nested path.
        for (char& c : name)
            if (c == '/') c = '_';
        dir_ = fs::temp_directory_path() / name;
        // Process ids are reused, so a run that was killed may have left a folder of this very
        // name with an old save in it.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        path_ = (dir_ / "store.db").string();
        // Echo is a process-wide setting: it is off only while a test runs, and TearDown turns it
        // back on.
        Log::setEcho(false);
        Log::clear();
    }
    void TearDown() override {
        Log::setEcho(true);
        fs::remove_all(dir_);
    }

    // A failed open is recorded as a test failure with the store's own message, but the null
    // pointer is still returned and the test goes on. Assert on the result where the next lines
    // would dereference it.
    std::unique_ptr<Store> openStore() {
        std::string error;
        auto store = Store::open(path_, error);
        EXPECT_TRUE(store) << error;
        return store;
    }

    // Copies another save's log beside this one, as a stranger's folder or a crash leaves
    // one, while that save still runs: its frames are not in its file yet. Returns the
    // log's bytes.
    std::string putAnotherSavesLog() {
        const std::string pathB = (dir_ / "b.db").string();
        std::string error;
        auto b = Store::open(pathB, error);
        EXPECT_TRUE(b) << error;
        if (!b) return {};
        b->setString("owner", "B");
        EXPECT_TRUE(b->flush());
        // Both the bytes and the copy must be taken while b is open: a clean close leaves no log
        // to replay, so after it there would be nothing to copy.
        std::string log = readBytes(pathB + "-wal");
        // copy_file throws when the target exists, so the save at path_ must have no log of its
        // own when this is called.
        fs::copy_file(pathB + "-wal", path_ + "-wal");
        return log;
    }

    // Matches the part anywhere in the file name, without looking at the folder. Directory order
    // is unspecified, hence the sort.
    std::vector<fs::path> filesNamed(const std::string& part) const {
        std::vector<fs::path> out;
        for (const auto& e : fs::directory_iterator(dir_))
            if (e.path().filename().string().find(part) != std::string::npos) out.push_back(e.path());
        std::sort(out.begin(), out.end());
        return out;
    }

    // The save as an earlier version left it: no identity in its header.
    void withoutIdentity() {
        // This must run with no store open. The Peer is then the last connection, and its close
        // moves the change from the log into the file's header.
        Peer p(path_);
        ASSERT_TRUE(p.exec("PRAGMA application_id = 0"));
    }

    std::vector<fs::path> asideFiles() const {
        std::vector<fs::path> out;
        for (const auto& e : fs::directory_iterator(dir_))
            if (e.path().filename().string().find(".corrupt-") != std::string::npos) out.push_back(e.path());
        std::sort(out.begin(), out.end());
        return out;
    }

    fs::path dir_;
    std::string path_;
};

// Comparing with == would not do: NaN is unequal to itself, and -0.0f equals 0.0f, so a lost sign
// would pass. The four bytes show both.
bool sameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST_F(StoreTest, FreshStoreReadsEmptyValues) {
    for (const std::string& path : {std::string(":memory:"), path_}) {
        std::string error;
        auto store = Store::open(path, error);
        ASSERT_TRUE(store) << error;
        EXPECT_EQ(store->getFloat("UnitCount"), 0.0f) << path;
        EXPECT_EQ(store->getString("lang"), "") << path;
        EXPECT_EQ(store->getString("graphics"), "") << path;
        EXPECT_EQ(store->getInt("ActiveModule"), 0) << path;
        // Asking for a missing key gives the type's empty value without storing it, so after these
        // reads there is still nothing to flush.
        EXPECT_FALSE(store->hasUnsavedChanges()) << path;
    }
}

// A key holds one value of one type, and reading it as another type converts nothing: after
// setFloat("k", 2.5f), getInt gives 0 and not 2. Each step is therefore read back under all three
// types.
TEST_F(StoreTest, WriteReplacesValueAndTypeAtOnce) {
    struct Step {
        std::function<void(Store&)> write;
        int i;
        float f;
        const char* s;
    };
    // The order matters, since each write lands on what the one before left. Writing int 0 over
    // "eng", for example, can only be seen by the string being gone, because the int read was 0
    // already.
    const Step steps[] = {
        {[](Store& s) { s.setInt("k", 7); }, 7, 0.0f, ""},
        {[](Store& s) { s.setInt("k", -3); }, -3, 0.0f, ""},
        {[](Store& s) { s.setFloat("k", 2.5f); }, 0, 2.5f, ""},
        {[](Store& s) { s.setString("k", "ENG"); }, 0, 0.0f, "ENG"},
        {[](Store& s) { s.setString("k", "eng"); }, 0, 0.0f, "eng"},
        {[](Store& s) { s.setInt("k", 0); }, 0, 0.0f, ""},
        {[](Store& s) { s.setFloat("k", 14.0f); }, 0, 14.0f, ""},
    };
    auto store = openStore();
    for (size_t n = 0; n < std::size(steps); ++n) {
        steps[n].write(*store);
        EXPECT_EQ(store->getInt("k"), steps[n].i) << "step " << n;
        EXPECT_EQ(store->getFloat("k"), steps[n].f) << "step " << n;
        EXPECT_EQ(store->getString("k"), steps[n].s) << "step " << n;
    }
    // Keys differ by case.
    EXPECT_EQ(store->getFloat("K"), 0.0f);
}

// A typed key's lookup is remembered: it must still see every write, a key that appears
// or goes, a wipe, a reload, and never answer for another name at the same address.
TEST_F(StoreTest, TypedKeysSeeEveryChangeThroughTheirRememberedLookup) {
    // The defaults -1 and 0.5f differ from the types' empty values, so a key that is absent can be
    // told from one that holds zero.
    static constexpr StoreKey<int> kInt{"remembered_int", -1};
    static constexpr StoreKey<float> kFloat{"remembered_float", 0.5f};
    static constexpr StoreKey<std::string> kText{"remembered_text"};
    auto store = openStore();
    // These first reads happen while the keys are absent, so a remembered miss has to give way to
    // the writes that follow.
    EXPECT_EQ(store->get(kInt), -1);
    EXPECT_EQ(store->get(kFloat), 0.5f);
    EXPECT_EQ(store->get(kText), "");
    store->set(kInt, 4);
    store->set(kFloat, 2.0f);
    store->set(kText, "a");
    EXPECT_EQ(store->get(kInt), 4);
    EXPECT_EQ(store->get(kFloat), 2.0f);
    EXPECT_EQ(store->get(kText), "a");
    // The key now holds a float, so the int key reads its default -1, neither the old 4 nor a
    // converted 3.
    store->setFloat(kInt.name, 3.0f);  // the same key under another type
    store->setInt("others", 1);        // a new slot elsewhere
    EXPECT_EQ(store->get(kInt), -1);
    store->setInt(kInt.name, 9);
    EXPECT_EQ(store->get(kInt), 9);
    ASSERT_TRUE(store->flush());
    // The flush before this puts the keys in the file, so the wipe covers saved keys and not only
    // pending ones.
    store->deleteAll();
    EXPECT_EQ(store->get(kInt), -1);
    EXPECT_EQ(store->get(kFloat), 0.5f);
    EXPECT_EQ(store->get(kText), "");
    store->set(kInt, 5);
    EXPECT_EQ(store->get(kInt), 5);
    // One buffer naming two keys in turn: the second is not read as the first.
    store->setInt("alpha", 1);
    store->setInt("bravo", 2);
    // The names used here all have five letters, so assigning one over another reuses the buffer,
    // which the ASSERT_EQ on data() confirms. A lookup remembered by address alone would answer 1
    // for "bravo".
    std::string name = "alpha";
    const char* at = name.data();
    EXPECT_EQ(store->get(StoreKey<int>{name}), 1);
    name = "bravo";
    ASSERT_EQ(name.data(), at);
    EXPECT_EQ(store->get(StoreKey<int>{name}), 2);
    // The same trick with a key that does not exist yet: the default 7 is read first, and the miss
    // must not outlast the write of 3.
    name = "carol";
    EXPECT_EQ(store->get(StoreKey<int>{name, 7}), 7);
    store->setInt("carol", 3);
    EXPECT_EQ(store->get(StoreKey<int>{name, 7}), 3);
}

// A reader may keep a value with the stamp it read it at: the stamp moves with every
// change, only then, and a store made later never starts where another stands.
TEST_F(StoreTest, StampMovesWithEveryChangeAndOnlyThen) {
    auto store = openStore();
    std::uint64_t at = store->stamp();
    // Each call compares with the stamp last seen and then takes the current one, so it answers
    // only for what happened since the previous call.
    auto moved = [&] {
        const bool m = store->stamp() != at;
        at = store->stamp();
        return m;
    };
    store->setFloat("k", 1);
    EXPECT_TRUE(moved());
    // Writing the value a key already holds under the same type is no change.
    store->setFloat("k", 1);
    EXPECT_FALSE(moved());
    // The number is the same but the type goes from float to int, which counts as a change.
    store->setInt("k", 1);
    EXPECT_TRUE(moved());
    store->setString("s", "");
    EXPECT_TRUE(moved());  // a key made, with the type's empty value
    store->deleteAll();
    EXPECT_TRUE(moved());
    std::string error;
    auto other = Store::open(":memory:", error);
    ASSERT_TRUE(other) << error;
    EXPECT_GT(other->stamp(), at);
}

TEST_F(StoreTest, ValuesSurviveReopenWithoutExplicitSave) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Values that a round trip easily spoils: the sign of zero, the largest finite float, the
    // smallest subnormal one, and 2147483648, which is one more than an int can hold. SQLite turns
    // a bound NaN into NULL, which the NOT NULL value column refuses, so NaN cannot simply be
    // bound as a number.
    const std::vector<std::pair<std::string, float>> floats = {
        {"UnitCount", 0.1f}, {"neg0", -0.0f}, {"big", 3.4028235e38f}, {"tiny", 1e-45f},
        {"nan", nan}, {"inf", -inf}, {"score", 2147483648.0f}};
    const std::vector<std::pair<std::string, int>> ints = {
        {"min", std::numeric_limits<int>::min()}, {"max", std::numeric_limits<int>::max()}, {"zero", 0}};
    // The length 3 in the "nul" entry keeps its zero byte; handled as a C string, the value would
    // end after "a". The others try multi-byte UTF-8 and quotes in keys as well as values.
    const std::vector<std::pair<std::string, std::string>> strings = {
        {"lang", "Standard"},
        {"язык", "Привет, мир — ЁЖ"},
        {"emoji🎮", "🚀 ok"},
        {"empty", ""},
        {"nul", std::string("a\0b", 3)},
        {"quote'\"", "it's \"x\""}};
    {
        // Nothing here calls save() or flush(), so the values reach the file only if the store
        // writes them when it is destroyed at the end of this block.
        auto store = openStore();
        for (auto& [k, v] : floats) store->setFloat(k, v);
        for (auto& [k, v] : ints) store->setInt(k, v);
        for (auto& [k, v] : strings) store->setString(k, v);
    }
    auto store = openStore();
    for (auto& [k, v] : floats) EXPECT_TRUE(sameBits(store->getFloat(k), v)) << k << " read " << store->getFloat(k);
    for (auto& [k, v] : ints) EXPECT_EQ(store->getInt(k), v) << k;
    for (auto& [k, v] : strings) EXPECT_EQ(store->getString(k), v) << k;
    // The types came back too: a key written as an int is not a float.
    EXPECT_EQ(store->getFloat("max"), 0.0f);
    EXPECT_EQ(store->getInt("lang"), 0);
}

TEST_F(StoreTest, SaveWritesToTheFileAtOnce) {
    auto store = openStore();
    store->setInt("SavedScene", 4);
    store->setString("lang", "ENG");
    Peer peer(path_);
    // Setting a value changes memory only. The empty result also shows that opening the store made
    // the table, since a failed query would give "<error>" instead.
    EXPECT_TRUE(peer.column("SELECT key FROM prefs").empty());
    store->save();
    EXPECT_FALSE(store->hasUnsavedChanges());
    EXPECT_EQ(peer.column("SELECT key || ':' || type || ':' || value FROM prefs ORDER BY key"),
              (std::vector<std::string>{"SavedScene:int:4", "lang:string:ENG"}));
}

TEST_F(StoreTest, DeleteAllReachesTheFile) {
    {
        auto store = openStore();
        store->setFloat("UnitCount", 50.0f);
        store->setInt("Loaded", 1);
        store->save();
        // The wipe has to reach rows that are already in the file, yet spare "lang", which is set
        // after it. The flush must therefore apply the wipe before the new rows.
        store->deleteAll();
        EXPECT_EQ(store->getInt("Loaded"), 0);
        store->setString("lang", "ENG");
        store->save();
    }
    {
        auto store = openStore();
        EXPECT_EQ(store->getFloat("UnitCount"), 0.0f);
        EXPECT_EQ(store->getInt("Loaded"), 0);
        EXPECT_EQ(store->getString("lang"), "ENG");
        // Deleting everything with nothing written after it survives a close as well.
        store->deleteAll();
    }
    auto store = openStore();
    EXPECT_EQ(store->getString("lang"), "");
    EXPECT_EQ(Peer(path_).column("SELECT count(*) FROM prefs"), std::vector<std::string>{"0"});
}

TEST_F(StoreTest, TickFlushesOnceAWriteIsTwoSecondsOld) {
    auto store = openStore();
    Peer peer(path_);
    auto onDisk = [&] { return peer.column("SELECT value FROM prefs WHERE key = 'points'"); };

    // Time comes in as an argument, so nothing has to sleep. The write below is dated by this tick
    // at 100.0: at 101.99 it is 1.99 s old and stays in memory, at 102.0 it is due.
    store->tick(100.0);
    store->setInt("points", 3);
    for (double t : {100.5, 101.0, 101.99}) {
        store->tick(t);
        EXPECT_TRUE(onDisk().empty()) << "flushed early at " << t;
    }
    store->tick(102.0);
    EXPECT_EQ(onDisk(), std::vector<std::string>{"3"});
    EXPECT_FALSE(store->hasUnsavedChanges());

    // A later write starts a new two seconds from the tick before it, not from the first.
    store->tick(150.0);
    store->setInt("points", 4);
    // Counted from the tick at 150.0 the write is one second old. Counted from the first write it
    // would be long overdue and would be flushed here.
    store->tick(151.0);
    EXPECT_EQ(onDisk(), std::vector<std::string>{"3"});
    store->tick(152.0);
    EXPECT_EQ(onDisk(), std::vector<std::string>{"4"});
}

TEST_F(StoreTest, FailedFlushKeepsEveryChangeAndRetries) {
    auto store = openStore();
    store->setFloat("UnitCount", 12.0f);
    store->save();
    store->setFloat("UnitCount", 26.0f);
    store->setInt("tryCount", 5);

    Peer blocker(path_);
    // BEGIN IMMEDIATE takes SQLite's single write lock at once and holds it until the ROLLBACK, so
    // both flushes below are refused.
    ASSERT_TRUE(blocker.exec("BEGIN IMMEDIATE"));
    EXPECT_FALSE(store->flush());
    EXPECT_FALSE(store->flush());
    EXPECT_TRUE(store->hasUnsavedChanges());
    EXPECT_EQ(store->getFloat("UnitCount"), 26.0f);
    const auto& lines = Log::lines();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& l) { return l.find("cannot save") != std::string::npos; }),
              1)
        << "one line for a run of failures";
    ASSERT_TRUE(blocker.exec("ROLLBACK"));

    EXPECT_TRUE(store->flush());
    // The old store must be gone before the next open. In a plain store = openStore() the right
    // side runs first, while the old store still holds the save, and would be refused.
    store.reset();
    store = openStore();
    EXPECT_EQ(store->getFloat("UnitCount"), 26.0f);
    EXPECT_EQ(store->getInt("tryCount"), 5);
}

TEST_F(StoreTest, FileThatIsNotAStoreIsMovedAsideUntouched) {
    struct Case {
        const char* name;
        std::function<void(const std::string&)> make;
    };
    // Turns SQL into a function that builds a case's file. The inner lambda captures sql by value
    // because it outlives this call.
    auto withSql = [](std::string sql) {
        return [sql](const std::string& path) {
            Peer p(path);
            ASSERT_TRUE(p.exec(sql)) << sql;
        };
    };
    // Three kinds of damage: bytes that are no database, a database whose prefs table lacks the
    // type column, and one with the right table but an index that misses rows. Only the first can
    // be told without looking inside the database.
    const Case cases[] = {
        {"garbage bytes",
         [](const std::string& path) {
             // The length 13 is given because the literal starts with a zero byte and would
             // otherwise make an empty string.
             std::ofstream(path, std::ios::binary) << std::string("\0\xff garbage \x01\x02", 13)
                                                   << std::string(5000, 'x');
         }},
        {"other layout", withSql("CREATE TABLE prefs (key TEXT PRIMARY KEY, value);")},
        {"rows missing from the key index (passes quick_check; a write would lose them)",
         [](const std::string& path) {
             fs::copy_file(fs::path(ARCFLIP_SOURCE_DIR) / "tests/store/fixtures/key-index-missing-rows.save", path,
                           fs::copy_options::overwrite_existing);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty folder, so the single moved-aside file found below
        // belongs to this case.
        for (const auto& p : fs::directory_iterator(dir_)) fs::remove_all(p.path());
        Log::clear();
        c.make(path_);
        const std::string original = readBytes(path_);
        {
            auto store = openStore();
            ASSERT_TRUE(store);
            EXPECT_EQ(store->getInt("tryCount"), 0);
            // Counting through forEach shows that no key was carried over from the damaged file,
            // whatever its name; getInt can only ask for names it knows.
            std::size_t keys = 0;
            store->forEach([&](const std::string&, const Store::Value&) { ++keys; });
            EXPECT_EQ(keys, 0u);
            store->setInt("Loaded", 1);
        }
        const auto aside = asideFiles();
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(readBytes(aside[0]), original);
        const auto& lines = Log::lines();
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                                [&](const std::string& l) { return l.find(aside[0].string()) != std::string::npos; }))
            << "the log names where the damaged file went";
        // The new store is a working one.
        auto store = openStore();
        EXPECT_EQ(store->getInt("Loaded"), 1);
    }
}

TEST_F(StoreTest, MovingAsideNeverOverwritesAnEarlierDamagedFile) {
    // Earlier damaged files under the names that this second and the next would give.
    const long long now = static_cast<long long>(std::time(nullptr));
    std::vector<std::string> earlier;
    for (long long t : {now, now + 1}) {
        earlier.push_back(path_ + ".corrupt-" + std::to_string(t));
        std::ofstream(earlier.back(), std::ios::binary) << "earlier " << t;
    }
    std::ofstream(path_, std::ios::binary) << "damaged now";
    // The store is a temporary, opened and closed within this statement; opening it is what moves
    // the damaged file aside.
    ASSERT_TRUE(openStore());

    const auto aside = asideFiles();
    ASSERT_EQ(aside.size(), 3u);
    std::vector<std::string> contents;
    for (const auto& p : aside) contents.push_back(readBytes(p));
    // The name chosen for the new file is not known here, so the three files are compared by
    // content, sorted to be independent of their names.
    std::sort(contents.begin(), contents.end());
    EXPECT_EQ(contents, (std::vector<std::string>{"damaged now", "earlier " + std::to_string(now),
                                                  "earlier " + std::to_string(now + 1)}));
}

// The same columns and constraints as the table the store makes itself, so a file built by hand
// from it counts as a real save and is not moved aside.
constexpr const char* kPrefsTable =
    "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL CHECK (type IN "
    "('int','float','string')), value NOT NULL);";

// What a newer version (or a hand) may add: tables, and rows the game cannot read under
// their type. The save stays where it is, what the game can read is read, the rest is
// left in the file as it was and named in the log.
TEST_F(StoreTest, UnknownTablesAndRowsAreKeptAndIgnored) {
    struct Case {
        const char* name;
        const char* sql;
        const char* ignoredKey;  // null: no row is ignored
    };
    // SQLite accepts all these rows: the CHECK limits only the type column, and value has no
    // declared type. 4294967296 is 2^32, which cut to 32 bits would pass for 0.
    const Case cases[] = {
        {"another table", "CREATE TABLE newer_things (name TEXT, value INT); INSERT INTO newer_things VALUES ('a', 1);",
         nullptr},
        {"a float row holding text", "INSERT INTO prefs VALUES ('newSetting', 'float', 'fast');", "newSetting"},
        {"an int row holding text", "INSERT INTO prefs VALUES ('tryCount', 'int', 'abc');", "tryCount"},
        {"an int row beyond 32 bits", "INSERT INTO prefs VALUES ('k', 'int', 4294967296);", "k"},
        {"a string row holding a number", "INSERT INTO prefs VALUES ('lang', 'string', 5);", "lang"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& p : fs::directory_iterator(dir_)) fs::remove_all(p.path());
        Log::clear();
        {
            Peer p(path_);
            ASSERT_TRUE(p.exec(std::string(kPrefsTable) +
                               "INSERT INTO prefs VALUES ('UnitCount', 'float', 120.5);"
                               "INSERT INTO prefs VALUES ('Files', 'int', 3);" + c.sql));
        }
        {
            auto store = openStore();
            ASSERT_TRUE(store);
            EXPECT_EQ(store->getFloat("UnitCount"), 120.5f);
            EXPECT_EQ(store->getInt("Files"), 3);
            if (c.ignoredKey) {
                EXPECT_EQ(store->getInt(c.ignoredKey), 0);
                EXPECT_EQ(store->getString(c.ignoredKey), "");
                const auto lines = Log::lines();
                EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& l) {
                    return l.find(std::string("'") + c.ignoredKey + "'") != std::string::npos;
                })) << "the log names the key it ignored";
            }
            // With this change the close has something to write, which shows that saving leaves
            // alone the rows that loading could not read.
            store->setInt("Loaded", 1);
        }
        EXPECT_TRUE(asideFiles().empty());
        Peer p(path_);
        // UnitCount, Files and Loaded make three rows; the ignored one, where a case has it, makes
        // four.
        EXPECT_EQ(p.column("SELECT count(*) FROM prefs"), std::vector<std::string>{c.ignoredKey ? "4" : "3"})
            << "the rows the game cannot read are still there";
        if (!c.ignoredKey) {
            EXPECT_EQ(p.column("SELECT name FROM newer_things"), std::vector<std::string>{"a"});
        }
    }
}

// A save of a later format is left exactly as it is, with a message that says why.
TEST_F(StoreTest, ASaveOfANewerFormatIsRefusedAsItIs) {
    { openStore()->setInt("Files", 3); }
    {
        Peer p(path_);
        // The format sits above the low 24 bits and the save's random part within them. If kFormat
        // were 1, this would write 0x02001234, a well-formed identity of the next format.
        ASSERT_TRUE(p.exec("PRAGMA application_id = " + std::to_string((Store::kFormat + 1) << 24 | 0x1234)));
    }
    const std::string before = readBytes(path_);
    std::string error;
    EXPECT_FALSE(Store::open(path_, error));
    EXPECT_NE(error.find("newer version"), std::string::npos) << error;
    EXPECT_EQ(readBytes(path_), before);
    EXPECT_TRUE(asideFiles().empty());
}

// The save's header carries a random identity of its own, in the file itself, and a save
// written by an earlier version gets one at its first start.
TEST_F(StoreTest, EverySaveCarriesAnIdentityOfItsOwnInItsHeader) {
    auto idOf = [](const std::string& path) {
        Peer p(path);
        return std::stoll(p.column("PRAGMA application_id").at(0));
    };
    { openStore()->setInt("Files", 3); }
    const std::string other = (dir_ / "other.db").string();
    {
        std::string error;
        auto b = Store::open(other, error);
        ASSERT_TRUE(b) << error;
    }
    const long long a = idOf(path_), b = idOf(other);
    // The upper part must be the format and the lower 24 bits must not be zero; the comparison
    // with b then shows that two saves of one format still differ.
    EXPECT_EQ(a >> 24, Store::kFormat);
    EXPECT_NE(a & 0xffffff, 0);
    EXPECT_NE(a, b);
    withoutIdentity();
    {
        auto store = openStore();
        // In the file itself, not only in its log, while the store still runs.
        const std::string bytes = readBytes(path_);
        // An SQLite file starts with a 100-byte header, and bytes 68 to 71 hold application_id.
        // Reading them raw bypasses the log, which a Peer's query would take into account.
        ASSERT_GE(bytes.size(), 100u);
        EXPECT_NE(bytes.substr(68, 4), std::string(4, '\0'));
    }
    EXPECT_EQ(idOf(path_) >> 24, Store::kFormat);
}

// Another save's log beside this one (a crash's copy of another folder) is never replayed:
// the save reads as it was, the stranger's log is kept under a name no sqlite3 replays.
TEST_F(StoreTest, AnotherSavesLogIsRefusedAndKeptWhereNothingReplaysIt) {
    {
        auto a = openStore();
        a->setString("owner", "A");
        a->setInt("tryCount", 7);
    }
    // With no log left over, originalA is the whole save, and the helper can put the other log in
    // place.
    ASSERT_FALSE(fs::exists(path_ + "-wal") && fs::file_size(path_ + "-wal") > 0);
    const std::string originalA = readBytes(path_);

    const std::string logB = putAnotherSavesLog();
    ASSERT_FALSE(logB.empty());
    Log::clear();
    {
        auto store = openStore();
        ASSERT_TRUE(store);
        EXPECT_EQ(store->getString("owner"), "A");
        EXPECT_EQ(store->getInt("tryCount"), 7);
    }
    EXPECT_EQ(readBytes(path_), originalA) << "the save is as it was";
    const auto kept = filesNamed("store.db.foreign-log-");
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(readBytes(kept[0]), logB);
    // SQLite looks for a database's log under its name plus "-wal", so a kept log must not end
    // that way.
    EXPECT_FALSE(kept[0].string().ends_with("-wal"));
    EXPECT_TRUE(filesNamed("before-wal").empty()) << "no copies to prune";
    const auto lines = Log::lines();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& l) {
        return l.find("another save") != std::string::npos && l.find(kept[0].string()) != std::string::npos;
    })) << "the log says what happened and where the stranger's log went";
}

// A crash's own log is replayed as ever, and nothing is copied for it.
TEST_F(StoreTest, TheSavesOwnLogIsReplayed) {
    { openStore()->setInt("tryCount", 1); }
    const std::string before = readBytes(path_);
    // What a crash leaves: the file as it was, and a log of what came after.
    {
        Peer p(path_);
        // Without automatic checkpoints the update stays in the log and is not folded into the
        // file.
        ASSERT_TRUE(p.exec("PRAGMA wal_autocheckpoint = 0"));
        // user_version is where the store keeps its flush count, so the log carries a later count
        // than the file, as it would after real flushes.
        ASSERT_TRUE(p.exec("UPDATE prefs SET value = 8 WHERE key = 'tryCount'; PRAGMA user_version = 5"));
        const std::string log = readBytes(path_ + "-wal");
        ASSERT_FALSE(log.empty());
        // The copy is made while the Peer is open, because SQLite folds in and removes the log
        // when the last connection closes.
        fs::copy_file(path_ + "-wal", dir_ / "crash-wal");
    }
    // The Peer's close has put the 8 into the file. Going back to the earlier bytes, which hold 1,
    // means that only a replay of the log can give 8 below.
    std::ofstream(path_, std::ios::binary | std::ios::trunc) << before;
    // The -shm file is SQLite's index of the log. It is rebuilt when missing, while a leftover one
    // might describe another log.
    fs::remove(path_ + "-shm");
    fs::copy_file(dir_ / "crash-wal", path_ + "-wal", fs::copy_options::overwrite_existing);
    auto store = openStore();
    EXPECT_EQ(store->getInt("tryCount"), 8);
    EXPECT_TRUE(filesNamed("foreign-log").empty());
    EXPECT_TRUE(filesNamed("before-wal").empty());
}

// Triggers and views in the file are not the store's: they are removed before anything
// writes (a copy of the file with them is kept), so a crafted save cannot make the
// services' writes delete the player's keys.
TEST_F(StoreTest, TriggersAndViewsInTheFileAreRemovedBeforeTheyRun) {
    {
        auto store = openStore();
        for (int i = 0; i < 60; ++i) store->setInt("k" + std::to_string(i), i);
    }
    {
        Peer p(path_);
        // Any insert into services_scores would fire the trigger and leave only k0 of the 60 keys.
        ASSERT_TRUE(p.exec("CREATE TABLE services_scores (board TEXT NOT NULL, player TEXT NOT NULL, "
                           "score INTEGER NOT NULL, submitted_at INTEGER NOT NULL);"
                           "CREATE TRIGGER wipe AFTER INSERT ON services_scores BEGIN "
                           "DELETE FROM prefs WHERE key <> 'k0'; END;"
                           "CREATE VIEW peek AS SELECT * FROM prefs;"));
    }
    Log::clear();
    {
        auto store = openStore();
        ASSERT_TRUE(store);
        Peer p(path_);  // as the services write, from a connection of their own
        // The store is still open, so the trigger must have been dropped and committed during the
        // open for this second connection not to run it.
        ASSERT_TRUE(p.exec("INSERT INTO services_scores VALUES ('b', 'p', 1, 0)"));
        // k1 exists already, so this write goes through the store without changing the row count
        // of 60.
        store->setInt("k1", 100);
    }
    Peer p(path_);
    EXPECT_EQ(p.column("SELECT count(*) FROM prefs"), std::vector<std::string>{"60"});
    EXPECT_EQ(p.column("SELECT count(*) FROM sqlite_master WHERE type IN ('trigger', 'view')"),
              std::vector<std::string>{"0"});
    const auto kept = filesNamed("with-triggers-");
    ASSERT_EQ(kept.size(), 1u);
    Peer copy(kept[0].string());
    EXPECT_EQ(copy.column("SELECT name FROM sqlite_master WHERE type IN ('trigger', 'view') ORDER BY name"),
              (std::vector<std::string>{"peek", "wipe"}));
    const auto lines = Log::lines();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& l) {
        return l.find("trigger wipe") != std::string::npos && l.find(kept[0].string()) != std::string::npos;
    }));
}

// Each start after a crash keeps a copy; only the newest three stay, and nothing that is
// not such a copy of this save is touched.
TEST_F(StoreTest, OnlyTheNewestCopiesKeptBeforeAReplayStay) {
    { openStore()->setString("owner", "A"); }
    // With an identity the store knows another save's log and makes no copies, as the foreign-log
    // test shows. Without one it first keeps the file and the log, and that is the path tested
    // here.
    withoutIdentity();
    std::vector<std::string> earlier;  // oldest first
    // "1004-1" has a counter after its stamp and must still be recognized as a copy of its own.
    for (const char* stamp : {"1000", "1001", "1002", "1003", "1004", "1004-1"}) {
        earlier.push_back(path_ + ".before-wal-" + stamp);
        std::ofstream(earlier.back(), std::ios::binary) << "file " << stamp;
        std::ofstream(earlier.back() + "-wal", std::ios::binary) << "log " << stamp;
    }
    // Near misses that must survive: a moved-aside file, a name with the right prefix but no
    // number after it, and a copy that belongs to another save.
    const std::vector<std::string> others = {path_ + ".corrupt-1000", path_ + ".before-wal-notes",
                                             (dir_ / "b.db.before-wal-1000").string()};
    for (const auto& o : others) std::ofstream(o, std::ios::binary) << "keep";

    ASSERT_FALSE(putAnotherSavesLog().empty());
    ASSERT_TRUE(openStore());

    for (std::size_t i = 0; i < earlier.size(); ++i) {
        // Three copies stay: the one this start makes and the two newest earlier ones, 1004 and
        // 1004-1, at indices 4 and 5.
        const bool stays = i >= 4;
        EXPECT_EQ(fs::exists(earlier[i]), stays) << earlier[i];
        EXPECT_EQ(fs::exists(earlier[i] + "-wal"), stays) << earlier[i];
    }
    EXPECT_EQ(readBytes(earlier[5]), "file 1004-1");
    std::vector<std::string> made;  // by this start: the file and its log
    for (const auto& e : fs::directory_iterator(dir_)) {
        const std::string name = e.path().string();
        const bool earlierOne = std::any_of(earlier.begin(), earlier.end(),
                                            [&](const std::string& x) { return name == x || name == x + "-wal"; });
        // others[1] shares the prefix of the copies, so it has to be left out by name.
        if (name.rfind(path_ + ".before-wal-", 0) == 0 && name != others[1] && !earlierOne) made.push_back(name);
    }
    // A name sorts before the same name with something added, so made[0] is the file and made[1]
    // its log.
    std::sort(made.begin(), made.end());
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(made[1], made[0] + ".log") << "the kept log under a name no sqlite3 replays into the copy";
    for (const auto& o : others) EXPECT_EQ(readBytes(o), "keep") << o;
}

TEST_F(StoreTest, TheCopyJustMadeStaysWhenEarlierOnesAreDatedLater) {
    { openStore()->setString("owner", "A"); }
    withoutIdentity();
    std::vector<std::string> later;  // as a clock since set back left them
    // These stamps lie far beyond the present time, so by stamp alone the copy made now would rank
    // oldest and be the first to go.
    for (const char* stamp : {"99999999997", "99999999998", "99999999999"}) {
        later.push_back(path_ + ".before-wal-" + stamp);
        std::ofstream(later.back(), std::ios::binary) << "file " << stamp;
    }
    ASSERT_FALSE(putAnotherSavesLog().empty());
    ASSERT_TRUE(openStore());
    // The new copy takes one of the three places, which leaves two for the highest of the later
    // stamps.
    EXPECT_FALSE(fs::exists(later[0]));
    EXPECT_TRUE(fs::exists(later[1]));
    EXPECT_TRUE(fs::exists(later[2]));
    std::size_t made = 0;
    for (const auto& e : fs::directory_iterator(dir_)) {
        const std::string name = e.path().string();
        if (name.rfind(path_ + ".before-wal-", 0) == 0 && name.rfind(path_ + ".before-wal-9999", 0) != 0) ++made;
    }
    EXPECT_EQ(made, 2u) << "the file and its log as this start found them";
}

TEST_F(StoreTest, SecondInstanceOnTheSameSaveIsRefused) {
    auto first = openStore();
    first->setInt("Files", 2);
    std::string error;
    EXPECT_FALSE(Store::open(path_, error));
    EXPECT_EQ(error, "another arcflip is already running on this save: " + path_);
    EXPECT_EQ(first->getInt("Files"), 2);
    // The hold on the save ends with the store, so the same path opens again within the same
    // process.
    first.reset();
    auto again = openStore();
    EXPECT_EQ(again->getInt("Files"), 2);
}

TEST_F(StoreTest, EveryPathToASaveInUseIsRefused) {
    auto first = openStore();
    first->setInt("Files", 3);
    first->save();
    const std::string hard = (dir_ / "hard.db").string(), soft = (dir_ / "soft.db").string();
    // A hard link is a second name for the same file and a symlink leads to it, so a check that
    // compared only path text would miss both.
    fs::create_hard_link(path_, hard);
    fs::create_symlink(path_, soft);
    for (const std::string& other : {hard, soft}) {
        std::string error;
        EXPECT_FALSE(Store::open(other, error)) << other;
        // The message names the path that was asked for, not the one the first store was opened
        // with.
        EXPECT_EQ(error, "another arcflip is already running on this save: " + other);
    }
    // Nor does deleting the lock file let a second one in.
    fs::remove(path_ + ".lock");
    std::string error;
    EXPECT_FALSE(Store::open(path_, error));
    EXPECT_NE(error.find("already running"), std::string::npos) << error;
    EXPECT_EQ(first->getInt("Files"), 3);
}

TEST_F(StoreTest, FolderAsTheSaveGetsAClearMessage) {
    std::string error;
    fs::create_directories(dir_ / "folder.db");
    EXPECT_FALSE(Store::open((dir_ / "folder.db").string(), error));
    EXPECT_EQ(error, "the save " + (dir_ / "folder.db").string() + " is a folder, not a file");
}

TEST_F(StoreTest, MissingFolderGetsAClearMessage) {
    std::string error;
    // Opening makes a missing file but not a missing folder.
    const std::string path = (dir_ / "no-such-folder" / "store.db").string();
    EXPECT_FALSE(Store::open(path, error));
    EXPECT_NE(error.find(path), std::string::npos) << error;
}

TEST_F(StoreTest, FileHasTheDocumentedSchemaAndJournal) {
    auto store = openStore();
    Peer peer(path_);
    // SQLite keeps the CREATE statement as it was written, so even a change of spacing shows here,
    // and comparing the whole list rules out further tables.
    EXPECT_EQ(peer.column("SELECT sql FROM sqlite_master WHERE type = 'table'"),
              std::vector<std::string>{"CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL "
                                       "CHECK (type IN ('int','float','string')), value NOT NULL)"});
    // WAL mode is recorded in the file, so a connection that never asked for it reports it too.
    EXPECT_EQ(peer.column("PRAGMA journal_mode"), std::vector<std::string>{"wal"});
}

TEST_F(StoreTest, EachFlushIsReportedDurableAndNumberedInTheFile) {
    auto durableLines = [] {
        std::vector<std::string> out;
        for (const auto& l : Log::lines())
            if (l.find(" durable") != std::string::npos) out.push_back(l);
        return out;
    };
    {
        auto store = openStore();
        store->setInt("a", 1);
        ASSERT_TRUE(store->flush());
        // The second flush succeeds but takes no number, so the next real one is 2.
        EXPECT_TRUE(store->flush()) << "nothing to write is no flush";
        store->setInt("a", 2);
        ASSERT_TRUE(store->flush());
        EXPECT_EQ(durableLines(), (std::vector<std::string>{"store: flush 1 durable", "store: flush 2 durable"}));
        Peer peer(path_);
        EXPECT_EQ(peer.column("PRAGMA user_version"), std::vector<std::string>{"2"});
    }
    // A clean close leaves no log to replay.
    EXPECT_TRUE(!fs::exists(path_ + "-wal") || fs::file_size(path_ + "-wal") == 0);
    // The count goes on in the same file across starts.
    Log::clear();
    auto store = openStore();
    // The count is read back from the file when the store opens, so the next flush is number 3 and
    // not 1.
    EXPECT_EQ(store->durableFlushes(), 2);
    store->setInt("a", 3);
    ASSERT_TRUE(store->flush());
    EXPECT_EQ(durableLines(), std::vector<std::string>{"store: flush 3 durable"});
}

TEST_F(StoreTest, WriteAheadLogStaysBounded) {
    auto store = openStore();
    // Ten values of some 4000 bytes make about 40 KB a flush. The round number added to each makes
    // every value new, so all ten are written each time.
    const std::string big(4000, 'x');
    std::uintmax_t largest = 0;
    // About 40 KiB a flush: 3 MiB in all, three times the bound.
    for (int round = 0; round < 75; ++round) {
        for (int k = 0; k < 10; ++k) store->setString("k" + std::to_string(k), big + std::to_string(round));
        ASSERT_TRUE(store->flush());
        // Measured after each flush, because the log may shrink again and its final size would
        // hide a peak.
        largest = std::max(largest, fs::file_size(path_ + "-wal"));
    }
    // The bound is 1 MiB, with 128 KiB on top for the flush that crosses it: 1,179,648 bytes in
    // all.
    EXPECT_LT(largest, (1u << 20) + (128u << 10));
}

TEST_F(StoreTest, ForEachListsKeysInOrderWithTheirTypes) {
    auto store = openStore();
    store->setString("lang", "ENG");
    store->setFloat("UnitCount", 1.5f);
    store->setInt("Module0", 1);
    store->setInt("lang", 3);  // retyped
    std::vector<std::string> seen;
    store->forEach([&](const std::string& key, const Store::Value& v) {
        std::string value = v.type == Store::Type::Int     ? std::to_string(v.intValue)
                            : v.type == Store::Type::Float ? std::to_string(v.floatValue)
                                                           : v.stringValue;
        seen.push_back(key + "=" + Store::typeName(v.type) + ":" + value);
    });
    // Keys come in byte order, capitals before small letters, so "lang" is last though it was
    // written first. It appears once, under its new type, and std::to_string gives the float six
    // decimals.
    EXPECT_EQ(seen, (std::vector<std::string>{"Module0=int:1", "UnitCount=float:1.500000", "lang=int:3"}));
}

TEST_F(StoreTest, CurrentStoreFallsBackToMemory) {
    // With no current store set, prefs() and Store::current() share one store in memory that lasts
    // between calls.
    Store::setCurrent(nullptr);
    prefs().setInt("tryCount", 1);
    EXPECT_EQ(Store::current().getInt("tryCount"), 1);
    {
        auto store = openStore();
        // setCurrent gets a plain pointer while the unique_ptr keeps ownership. When the store
        // dies at the end of this block, prefs() must return to the fallback, which still holds 1
        // and not the 9 written here.
        Store::setCurrent(store.get());
        EXPECT_EQ(prefs().getInt("tryCount"), 0);
        prefs().setInt("tryCount", 9);
        EXPECT_EQ(store->getInt("tryCount"), 9);
    }
    // A destroyed store no longer answers for the process.
    EXPECT_EQ(prefs().getInt("tryCount"), 1);
}

}  // namespace
}  // namespace af
