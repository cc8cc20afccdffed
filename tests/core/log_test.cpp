#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/core/log.h"

namespace af {
namespace {

namespace fs = std::filesystem;

class LogTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::setEcho(false);
        Log::clear();
        dir_ = fs::temp_directory_path() / ("arcflip-log-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                            "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override {
        Log::closeFile();
        Log::clear();
        Log::setEcho(true);
        fs::remove_all(dir_);
    }
    fs::path dir_;
};

// A long run logs for hours; what memory keeps is the newest lines, in order.
TEST_F(LogTest, MemoryKeepsOnlyTheNewestLinesInOrder) {
    const int written = 50000;
    for (int i = 0; i < written; ++i) Log::write("line " + std::to_string(i));
    const auto lines = Log::lines();
    ASSERT_GE(lines.size(), 100u);
    EXPECT_LE(lines.size(), 10000u);
    EXPECT_EQ(lines.back(), "line " + std::to_string(written - 1));
    const int first = written - static_cast<int>(lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) ASSERT_EQ(lines[i], "line " + std::to_string(first + int(i))) << i;
}

// Two files of bounded size, the newest lines in the file named, the ones before in .1.
TEST_F(LogTest, FileIsRotatedIntoTwoBoundedFiles) {
    const fs::path path = dir_ / "arcflip.log";
    ASSERT_TRUE(Log::openFile(path.string()));
    const std::string filler(200, 'x');
    int n = 0;
    for (; n < 24 * 1024 * 1024 / 200; ++n) Log::write(filler + std::to_string(n));
    Log::write("the last line");
    Log::closeFile();

    std::error_code ec;
    const auto size = fs::file_size(path, ec);
    ASSERT_FALSE(ec);
    const auto olderSize = fs::file_size(path.string() + ".1", ec);
    ASSERT_FALSE(ec) << "no rotated file";
    EXPECT_LE(size, 8u << 20);
    EXPECT_LE(olderSize, 8u << 20);
    EXPECT_GE(olderSize, 1u << 20);
    EXPECT_FALSE(fs::exists(path.string() + ".2"));
    int files = 0;
    for (const auto& entry : fs::directory_iterator(dir_)) files += entry.is_regular_file();
    EXPECT_EQ(files, 2);

    std::ifstream in(path);
    std::string line, last;
    while (std::getline(in, line)) last = line;
    EXPECT_EQ(last, "the last line");
    // The two files together hold an unbroken tail of what was written.
    std::ifstream older(path.string() + ".1");
    std::string firstOfNewer;
    std::ifstream again(path);
    std::getline(again, firstOfNewer);
    std::string lastOfOlder;
    while (std::getline(older, line)) lastOfOlder = line;
    ASSERT_GT(lastOfOlder.size(), filler.size());
    const int olderEnd = std::stoi(lastOfOlder.substr(filler.size()));
    EXPECT_EQ(firstOfNewer, filler + std::to_string(olderEnd + 1));
}

// A log file that cannot take a line (a full disk) is reported once, not dropped silently.
TEST_F(LogTest, WriteFailureIsReportedOnce) {
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
    ASSERT_TRUE(Log::openFile("/dev/full"));
    for (int i = 0; i < 20; ++i) Log::write("line " + std::to_string(i));
    const auto lines = Log::lines();
    const auto reports = std::count_if(lines.begin(), lines.end(), [](const std::string& l) {
        return l.find("cannot write /dev/full") != std::string::npos;
    });
    EXPECT_EQ(reports, 1);
    // Every line is still kept where it can be read.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("line ", 0) == 0; }),
              20);
}

}  // namespace
}  // namespace af
