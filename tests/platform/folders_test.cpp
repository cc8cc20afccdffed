// Where the game keeps the player's save, and where it finds its own read-only files.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/folders.h"

namespace af {
namespace {

namespace fs = std::filesystem;

TEST(UserDataFolder, FollowsTheXdgRulesAndNeverARelativeBase) {
    struct Case {
        const char* xdg;
        const char* home;
        const char* account;
        std::string folder;
    };
    const Case cases[] = {
        {"/x/data", "/home/a", "/home/b", "/x/data/arcflip/arcflip/"},
        {"/x/data/", "/home/a", nullptr, "/x/data/arcflip/arcflip/"},
        {nullptr, "/home/a", "/home/b", "/home/a/.local/share/arcflip/arcflip/"},
        {"", "/home/a/", nullptr, "/home/a/.local/share/arcflip/arcflip/"},
        // A relative path would put the save in whatever folder the game starts in.
        {"data", "/home/a", nullptr, "/home/a/.local/share/arcflip/arcflip/"},
        {nullptr, "home", "/home/b", "/home/b/.local/share/arcflip/arcflip/"},
        {nullptr, nullptr, "/home/b", "/home/b/.local/share/arcflip/arcflip/"},
        {"data", "", nullptr, ""},
        {nullptr, nullptr, nullptr, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(xdgUserDataFolder(c.xdg, c.home, c.account), c.folder)
            << (c.xdg ? c.xdg : "(unset)") << " " << (c.home ? c.home : "(unset)");
    }
}

class UserDataFolderMade : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (fs::path(::testing::TempDir()) / "arcflip_home_XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        home = tmpl;
        keep("HOME", oldHome);
        keep("XDG_DATA_HOME", oldXdg);
        setenv("HOME", home.c_str(), 1);
        unsetenv("XDG_DATA_HOME");
    }
    void TearDown() override {
        restore("HOME", oldHome);
        restore("XDG_DATA_HOME", oldXdg);
        fs::remove_all(home);
    }
    static void keep(const char* name, std::optional<std::string>& into) {
        if (const char* v = getenv(name)) into = v;
    }
    static void restore(const char* name, const std::optional<std::string>& v) {
        if (v)
            setenv(name, v->c_str(), 1);
        else
            unsetenv(name);
    }
    static unsigned modeOf(const fs::path& p) {
        struct stat st {};
        EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
        return st.st_mode & 07777;
    }

    fs::path home;
    std::optional<std::string> oldHome, oldXdg;
};

TEST_F(UserDataFolderMade, IsMadePrivateToItsUserAndLeavesWhatExisted) {
    fs::create_directories(home / ".local");
    fs::permissions(home / ".local", fs::perms(0755));
    const std::string folder = userDataFolder();
    EXPECT_EQ(folder, (home / ".local/share/arcflip/arcflip/").string());
    EXPECT_TRUE(fs::is_directory(folder));
    // Made by the game: its user's alone, so that another account cannot read the save.
    EXPECT_EQ(modeOf(home / ".local/share"), 0700u);
    EXPECT_EQ(modeOf(home / ".local/share/arcflip"), 0700u);
    EXPECT_EQ(modeOf(folder), 0700u);
    // Already there: left as the user made it.
    EXPECT_EQ(modeOf(home / ".local"), 0755u);
    // A second start finds the same folder.
    EXPECT_EQ(userDataFolder(), folder);
}

TEST_F(UserDataFolderMade, IsEmptyWhenItCannotBeMade) {
    // A file where the folder would go: the game must not guess another place.
    fs::create_directories(home / ".local/share");
    std::FILE* f = std::fopen((home / ".local/share/arcflip").c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    EXPECT_EQ(userDataFolder(), "");
}

TEST(DataFolder, TheBuildTreeStagesTheInstalledLayout) {
    // The tests run from the build tree, whose share/arcflip/ mirrors an installed prefix.
    const std::string folder = dataFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(fs::path(folder).parent_path().parent_path().filename(), "share");
    const std::string font = dataFile("fonts/DejaVuSansMono.ttf");
    EXPECT_EQ(font, folder + "fonts/DejaVuSansMono.ttf");
    EXPECT_TRUE(fs::is_regular_file(font));
    EXPECT_EQ(dataFile("fonts/missing.ttf"), "");
}

}  // namespace
}  // namespace af
