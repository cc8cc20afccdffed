// The save when the disk fails: full, failing, read-only, unreadable. The game plays on,
// says so once, keeps every change in memory, and loses nothing once the disk works.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "platform/core/engine.h"
#include "platform/core/input.h"
#include "platform/core/log.h"
#include "platform/render/components.h"
#include "platform/render/save_notice.h"
#include "platform/runtime.h"
#include "platform/store/disk_faults.h"
#include "platform/store/store.h"
#include "scenes/scenes.h"
#include "state/keys.h"

namespace af {
namespace {

namespace fs = std::filesystem;
using Fault = DiskFaults::Kind;

const char* name(Fault f) {
    switch (f) {
    case Fault::DiskFull: return "full disk";
    case Fault::IoError: return "I/O error";
    case Fault::ReadOnly: return "read-only file";
    case Fault::Unreadable: return "unreadable file";
    case Fault::SyncFails: return "unconfirmed writes";
    case Fault::None: break;
    }
    return "none";
}

// Counts recorded lines that contain the text, so a test can require that a message appears
// exactly once.
long countLines(const std::string& needle) {
    const auto& lines = Log::lines();
    return std::count_if(lines.begin(), lines.end(),
                         [&](const std::string& l) { return l.find(needle) != std::string::npos; });
}

std::string readBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class DiskFaultTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the six X's in place, so it needs a writable string, and afterwards
        // tmpl names the folder it made.
        std::string tmpl = (fs::temp_directory_path() / "arcflip_faults_XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir_ = tmpl;
        path_ = (dir_ / "store.db").string();
        // Turns off only the echo: lines are still recorded, and countLines reads them.
        Log::setEcho(false);
        Log::clear();
    }
    void TearDown() override {
        DiskFaults::clear();
        Log::setEcho(true);
        fs::remove_all(dir_);
    }

    // An ASSERT_ macro returns without a value, so a function with a result has to use EXPECT_. A
    // failed open is reported with its error and comes back as null.
    std::unique_ptr<Store> open() {
        std::string error;
        auto store = Store::open(path_, error);
        EXPECT_TRUE(store) << error;
        return store;
    }

    // A save that already holds progress, closed.
    void saveWithProgress() {
        auto store = open();
        store->set(keys::kUnitCount, 120.0f);
        store->set(keys::kTryCount, 4);
        store->set(keys::kLang, keys::kEnglish);
    }

    void expectEverythingIn(Store& s, int tries, float units) {
        EXPECT_EQ(s.get(keys::kTryCount), tries);
        EXPECT_EQ(s.get(keys::kUnitCount), units);
        EXPECT_EQ(s.get(keys::kLang), keys::kEnglish);
    }

    fs::path dir_;
    std::string path_;
};

TEST_F(DiskFaultTest, FailingFlushesKeepEverythingSayItOnceAndRecover) {
    for (Fault fault : {Fault::DiskFull, Fault::IoError, Fault::ReadOnly}) {
        SCOPED_TRACE(name(fault));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        Log::clear();
        saveWithProgress();
        {
            auto store = open();
            DiskFaults::set(fault);
            store->set(keys::kTryCount, 5);
            store->set(keys::kUnitCount, 150.0f);
            // A minute of frames at 60 a second: the timer retries every 2 s.
            for (int frame = 0; frame < 3600; ++frame) store->tick(100.0 + frame / 60.0);
            EXPECT_GT(DiskFaults::refused(), 10) << "it kept retrying";
            EXPECT_TRUE(store->hasUnsavedChanges());
            expectEverythingIn(*store, 5, 150.0f);
            EXPECT_EQ(countLines("cannot save"), 1) << "one line for the whole run of failures";

            DiskFaults::clear();
            store->tick(200.0);
            store->tick(202.0);
            EXPECT_FALSE(store->hasUnsavedChanges());
            EXPECT_EQ(countLines("saved " + path_ + " again"), 1);
        }
        auto store = open();
        expectEverythingIn(*store, 5, 150.0f);
    }
}

TEST_F(DiskFaultTest, FullDiskAtASceneChangeLeavesTheGamePlayable) {
    saveWithProgress();
    {
        Runtime::Options o;
        o.headless = true;
        o.storePath = path_;
        std::string error;
        Runtime::Failure failure;
        auto rt = Runtime::create(o, error, failure);
        ASSERT_TRUE(rt) << error;
        Engine& engine = rt->engine();
        registerScenes(engine);
        ASSERT_TRUE(engine.loadScene(firstScene()));
        for (int i = 0; i < 10; ++i) rt->frame(1.0f / 60);

        DiskFaults::set(Fault::DiskFull);
        rt->store().setInt("diskFaultProbe", 9);  // a key the game itself leaves alone
        std::string other;
        ASSERT_TRUE(engine.sceneNameOf(2, other));
        ASSERT_TRUE(engine.loadScene(other));
        const long long before = engine.time().frameCount;
        for (int i = 0; i < 300; ++i) {
            if (i % 20 == 0) engine.input().queuePress(Key::Space);
            if (i % 20 == 1) engine.input().queueRelease(Key::Space);
            rt->frame(1.0f / 60);
        }
        EXPECT_EQ(engine.activeScene(), other) << "the scene changed although the save failed";
        EXPECT_EQ(engine.time().frameCount, before + 300);
        EXPECT_GT(DiskFaults::refused(), 0);
        EXPECT_EQ(countLines("cannot save"), 1);
        EXPECT_EQ(rt->store().getInt("diskFaultProbe"), 9);

        DiskFaults::clear();
        ASSERT_TRUE(engine.loadScene(firstScene()));
        rt->frame(1.0f / 60);
        rt->frame(1.0f / 60);
        EXPECT_FALSE(rt->store().hasUnsavedChanges()) << "the next scene change saved it";
    }
    auto store = open();
    EXPECT_EQ(store->getInt("diskFaultProbe"), 9);
    EXPECT_EQ(store->get(keys::kLang), keys::kEnglish);
}

TEST_F(DiskFaultTest, FullDiskAtExitIsRetriedUntilItPasses) {
    saveWithProgress();
    {
        auto store = open();
        store->set(keys::kTryCount, 6);
        // The disk refuses the next three writes, then has room again.
        DiskFaults::set(Fault::DiskFull, 3);
        EXPECT_TRUE(store->flushPatiently(3.0));
        EXPECT_EQ(DiskFaults::refused(), 3);
        EXPECT_EQ(countLines("cannot save"), 1);
    }
    {
        auto store = open();
        expectEverythingIn(*store, 6, 120.0f);
        // A disk that stays full: the exit gives up after its grace, says so, and what the
        // file held before is still there.
        store->set(keys::kTryCount, 7);
        DiskFaults::set(Fault::DiskFull);
        EXPECT_FALSE(store->flushPatiently(0.3));
    }
    EXPECT_EQ(countLines("could not be saved (the disk is full) and are lost"), 1);
    DiskFaults::clear();
    auto store = open();
    expectEverythingIn(*store, 6, 120.0f);
}

TEST_F(DiskFaultTest, ReadOnlySavePlaysOnWhatItHoldsAndSavesOnceWritable) {
    saveWithProgress();
    const std::string before = readBytes(path_);
    {
        DiskFaults::set(Fault::ReadOnly);
        auto store = open();
        ASSERT_TRUE(store);
        expectEverythingIn(*store, 4, 120.0f);
        EXPECT_EQ(countLines("is read-only"), 1);
        store->set(keys::kTryCount, 8);
        store->setString("IsRewarded_1", "x");
        EXPECT_FALSE(store->flush());
        EXPECT_FALSE(store->flush());
        EXPECT_EQ(countLines("cannot save"), 0) << "the read-only line said it already";
        EXPECT_EQ(readBytes(path_), before) << "a read-only save is not touched";

        DiskFaults::clear();
        EXPECT_TRUE(store->flush());
        EXPECT_EQ(countLines("saved " + path_ + " again"), 1);
    }
    auto store = open();
    expectEverythingIn(*store, 8, 120.0f);
    EXPECT_EQ(store->getString("IsRewarded_1"), "x");
}

// A read the device fails at start is not damage: one is ridden out, and a device that
// keeps failing stops the start with a message and leaves the save as it is.
TEST_F(DiskFaultTest, ReadsThatFailAtStartNeverMoveTheSaveAside) {
    saveWithProgress();
    const std::string before = readBytes(path_);
    auto nothingAside = [&] {
        for (const auto& e : fs::directory_iterator(dir_))
            EXPECT_EQ(e.path().filename().string().find(".corrupt-"), std::string::npos) << e.path();
    };
    {
        DiskFaults::set(Fault::Unreadable, 1);
        auto store = open();
        ASSERT_TRUE(store);
        EXPECT_EQ(DiskFaults::refused(), 1);
        expectEverythingIn(*store, 4, 120.0f);
        nothingAside();
    }
    {
        DiskFaults::set(Fault::Unreadable);
        std::string error;
        EXPECT_FALSE(Store::open(path_, error));
        EXPECT_NE(error.find("cannot read the save " + path_ + " now"), std::string::npos) << error;
        EXPECT_NE(error.find("left as it is"), std::string::npos) << error;
        EXPECT_GT(DiskFaults::refused(), 1) << "tried again";
        nothingAside();
        EXPECT_EQ(readBytes(path_), before);
    }
    DiskFaults::clear();
    auto store = open();
    ASSERT_TRUE(store);
    expectEverythingIn(*store, 4, 120.0f);
}

// A full disk at the first start (nothing can be written, not even the new file's
// header) plays from memory as a read-only save does, says so, and saves once there is room.
TEST_F(DiskFaultTest, FullDiskAtStartPlaysFromMemoryAndSavesOnceThereIsRoom) {
    DiskFaults::set(Fault::DiskFull);
    {
        auto store = open();
        ASSERT_TRUE(store);
        EXPECT_TRUE(store->savingFails());
        EXPECT_EQ(store->problem(), "the disk is full");
        EXPECT_EQ(countLines("cannot write " + path_ + " now: the disk is full"), 1);
        store->set(keys::kTryCount, 3);
        EXPECT_FALSE(store->flush());
        EXPECT_EQ(countLines("cannot save"), 0) << "said once already";
        DiskFaults::clear();
        EXPECT_TRUE(store->flush());
        EXPECT_FALSE(store->savingFails());
        EXPECT_EQ(countLines("saved " + path_ + " again"), 1);
    }
    auto store = open();
    EXPECT_EQ(store->get(keys::kTryCount), 3);
}

// The player sees that progress is not being kept, over every scene, for as long as it
// is not; a full disk at the first start and a read-only save alike.
TEST_F(DiskFaultTest, ASaveThatCannotBeWrittenShowsANoticeUntilItIs) {
    for (Fault fault : {Fault::DiskFull, Fault::ReadOnly}) {
        SCOPED_TRACE(name(fault));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        if (fault == Fault::ReadOnly) saveWithProgress();
        DiskFaults::set(fault);
        Runtime::Options o;
        o.headless = true;
        o.storePath = path_;
        std::string error;
        Runtime::Failure failure;
        auto rt = Runtime::create(o, error, failure);
        ASSERT_TRUE(rt) << error;
        Engine& engine = rt->engine();
        registerScenes(engine);
        ASSERT_TRUE(engine.loadScene(firstScene()));
        rt->frame(1.0f / 60);
        auto noticeText = [&]() -> std::string {
            SceneObject* n = engine.find(SaveNotice::kTextName);
            return n && n->activeInHierarchy() && n->get<Text>() ? n->get<Text>()->text : std::string();
        };
        EXPECT_TRUE(rt->saveNotice().shown());
        EXPECT_NE(noticeText().find(fault == Fault::DiskFull ? "the disk is full" : "read-only"), std::string::npos)
            << noticeText();
        // It stays across scene loads.
        std::string other;
        ASSERT_TRUE(engine.sceneNameOf(2, other));
        ASSERT_TRUE(engine.loadScene(other));
        rt->frame(1.0f / 60);
        EXPECT_NE(noticeText(), "");

        DiskFaults::clear();
        rt->store().setInt("noticeProbe", 1);
        ASSERT_TRUE(rt->flush());
        rt->frame(1.0f / 60);
        EXPECT_FALSE(rt->saveNotice().shown());
        EXPECT_EQ(noticeText(), "");
    }
}

// Writes that reach the file but are never confirmed are not reported as lost, and the
// log that holds them is kept: the next start finds them.
TEST_F(DiskFaultTest, UnconfirmedWritesAtExitAreNotReportedAsLost) {
    saveWithProgress();
    {
        auto store = open();
        store->set(keys::kTryCount, 5);
        ASSERT_TRUE(store->flush());  // the log is not new: its header needs no sync
        DiskFaults::set(Fault::SyncFails);
        store->set(keys::kTryCount, 9);
        EXPECT_FALSE(store->flushPatiently(0.3));
    }
    EXPECT_EQ(countLines("are lost"), 0);
    EXPECT_EQ(countLines("could not be confirmed"), 1);

    DiskFaults::clear();
    auto store = open();
    expectEverythingIn(*store, 9, 120.0f);
}

}  // namespace
}  // namespace af
