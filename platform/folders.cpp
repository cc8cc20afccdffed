/*
 * Finds the game's read-only files from the place of the running binary, and settles on the
 * player's own folder for writing. userDataFolder gathers the environment and the account's home,
 * xdgUserDataFolder chooses among them without touching the disk, and makeFolders creates the
 * result; away from desktop Linux SDL's preference path is used instead. Failures come back as an
 * empty string, so callers must test for it before adding a file name.
 */
#include "platform/folders.h"

#include <SDL.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#if defined(__linux__) && !defined(__ANDROID__)
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>
#endif

#include "platform/core/log.h"

namespace af {

namespace fs = std::filesystem;

namespace {

// The closing slash matters: makeFolders creates only the parts that end in one.
constexpr const char* kGameFolder = "arcflip/arcflip/";

bool absolute(const char* p) { return p && p[0] == '/'; }

std::string withSeparator(std::string s) {
    if (!s.empty() && s.back() != '/') s += '/';
    return s;
}

#if defined(__linux__) && !defined(__ANDROID__)

std::string accountHome() {
    std::vector<char> buf(16384);
    passwd pw{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &pw, buf.data(), buf.size(), &found) != 0 || !found) return {};
    // pw_dir points into buf, so it is copied before buf goes.
    return found->pw_dir ? std::string(found->pw_dir) : std::string();
}

// Each missing part of the path is made private to the user; parts that exist are left
// as they are.
bool makeFolders(const std::string& path) {
    // Starting at 1 skips the root slash: /a/b/ gives /a, then /a/b.
    for (std::size_t at = path.find('/', 1); at != std::string::npos; at = path.find('/', at + 1)) {
        const std::string part = path.substr(0, at);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
            Log::write("cannot make the data folder " + part + ": " + std::strerror(errno));
            return false;
        }
    }
    struct stat st {};
    // EEXIST is also what a plain file in the way reports, so the end result is checked here; stat
    // follows links, so a link to a folder passes.
    if (::stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        Log::write("the data folder " + path + " is not a folder");
        return false;
    }
    return true;
}

#endif

}  // namespace

std::string dataFolder() {
    char* base = SDL_GetBasePath();
    if (!base) return {};
    const fs::path bin(base);
    SDL_free(base);
    // Installed: <prefix>/games/arcflip beside <prefix>/share/games/arcflip, as games are
    // laid out on Debian; <prefix>/bin beside <prefix>/share/arcflip for earlier installs.
    // Build tree: the folder staged in the build's top folder, beside the game and one
    // above the tests.
    for (const char* rel : {"../share/games/arcflip", "../share/arcflip", "share/arcflip"}) {
        std::error_code ec;
        // Works on the text alone: /usr/games/ with the first entry becomes
        // /usr/share/games/arcflip.
        const fs::path p = (bin / rel).lexically_normal();
        // With ec, a place that cannot be examined counts as absent instead of throwing, and the
        // next is tried.
        if (fs::is_directory(p, ec)) return withSeparator(p.string());
    }
    return {};
}

std::string dataFile(std::string_view relative) {
    const std::string folder = dataFolder();
    if (folder.empty()) return {};
    std::string path = folder + std::string(relative);
    std::error_code ec;
    return fs::is_regular_file(path, ec) ? path : std::string();
}

std::string xdgUserDataFolder(const char* xdgDataHome, const char* home, const char* accountHome) {
    std::string base;
    // An empty or relative value counts as unset, and the next one is tried.
    if (absolute(xdgDataHome))
        base = withSeparator(xdgDataHome);
    else if (absolute(home))
        base = withSeparator(home) + ".local/share/";
    else if (absolute(accountHome))
        base = withSeparator(accountHome) + ".local/share/";
    else
        return {};
    return base + kGameFolder;
}

std::string userDataFolder() {
#if defined(__linux__) && !defined(__ANDROID__)
    const std::string account = accountHome();
    const std::string folder = xdgUserDataFolder(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"),
                                                 account.empty() ? nullptr : account.c_str());
    if (folder.empty()) {
        Log::write("no data folder: neither XDG_DATA_HOME nor HOME is an absolute path, and the account has no home");
        return {};
    }
    return makeFolders(folder) ? folder : std::string();
#else
    // SDL makes this folder itself, and the string it returns is ours to free.
    char* path = SDL_GetPrefPath("arcflip", "arcflip");
    if (!path) return {};
    std::string out(path);
    SDL_free(path);
    return out;
#endif
}

}  // namespace af
