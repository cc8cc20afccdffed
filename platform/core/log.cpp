#include "platform/core/log.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

namespace af {
namespace {
struct LogState {
    // A ring: the strings are reused in place, so a steady stream of lines allocates
    // nothing once each slot has held a line as long.
    std::vector<std::string> ring;
    std::size_t next = 0;  // slot of the next line
    bool wrapped = false;
    std::FILE* file = nullptr;
    std::string path;
    long fileBytes = 0;
    bool rotates = false;  // only a regular file is rotated; a device or pipe is not
    bool fileFailing = false;
    bool echo = true;
};
LogState& state() {
    // The ring's room is had at once: growing it would reach the heap at some line of play.
    static LogState s = [] {
        LogState fresh;
        fresh.ring.reserve(Log::kMemoryLines);
        return fresh;
    }();
    return s;
}

void keep(LogState& s, std::string_view line) {
    if (s.ring.size() < Log::kMemoryLines) {
        s.ring.emplace_back(line);
        s.next = s.ring.size() % Log::kMemoryLines;
        if (s.next == 0) s.wrapped = true;
        return;
    }
    s.ring[s.next].assign(line);
    s.next = (s.next + 1) % Log::kMemoryLines;
    s.wrapped = true;
}

bool openAt(LogState& s) {
    s.file = std::fopen(s.path.c_str(), "a");
    if (!s.file) return false;
    struct stat st {};
    s.rotates = ::fstat(fileno(s.file), &st) == 0 && S_ISREG(st.st_mode);
    s.fileBytes = s.rotates ? static_cast<long>(st.st_size) : 0;
    return true;
}

// The full file becomes PATH.1 (the one before it goes) and a new PATH begins.
void rotate(LogState& s) {
    std::fclose(s.file);
    s.file = nullptr;
    const std::string old = s.path + ".1";
    if (std::rename(s.path.c_str(), old.c_str()) != 0) {
        // Without the rename the file would only grow; it is emptied instead.
        s.file = std::fopen(s.path.c_str(), "w");
        if (s.file) std::fclose(s.file);
    }
    openAt(s);
}

void toFile(LogState& s, std::string_view line) {
    if (s.rotates && s.fileBytes > 0 && s.fileBytes + static_cast<long>(line.size()) + 1 > Log::kFileBytes) rotate(s);
    if (!s.file) return;
    std::fwrite(line.data(), 1, line.size(), s.file);
    std::fputc('\n', s.file);
    const bool ok = std::fflush(s.file) == 0 && !std::ferror(s.file);
    const int err = errno;
    std::clearerr(s.file);
    if (ok) {
        s.fileBytes += static_cast<long>(line.size()) + 1;
        if (s.fileFailing) {
            s.fileFailing = false;
            const std::string note = "log: writing " + s.path + " again";
            keep(s, note);
            if (s.echo) std::fprintf(stderr, "%s\n", note.c_str());
        }
        return;
    }
    if (s.fileFailing) return;
    // Said once, where it can still be read: a failing log file must not fail silently,
    // nor repeat itself on every line.
    s.fileFailing = true;
    const std::string note =
        "log: cannot write " + s.path + ": " + std::strerror(err) + "; lines go to standard error only until it can";
    keep(s, note);
    std::fprintf(stderr, "%s\n", note.c_str());
}
}  // namespace

void Log::write(std::string_view line) {
    auto& s = state();
    keep(s, line);
    if (s.echo) {
        std::fwrite(line.data(), 1, line.size(), stderr);
        std::fputc('\n', stderr);
    }
    if (s.file) toFile(s, line);
}

bool Log::openFile(const std::string& path) {
    closeFile();
    auto& s = state();
    s.path = path;
    if (!openAt(s)) write("log: cannot open " + path + "; logging to stderr only");
    return s.file != nullptr;
}

void Log::closeFile() {
    auto& s = state();
    if (s.file) std::fclose(s.file);
    s.file = nullptr;
    s.fileFailing = false;
}

void Log::setEcho(bool toStderr) { state().echo = toStderr; }

std::vector<std::string> Log::lines() {
    const auto& s = state();
    std::vector<std::string> out;
    if (!s.wrapped) return s.ring;
    out.reserve(s.ring.size());
    for (std::size_t i = 0; i < s.ring.size(); ++i) out.push_back(s.ring[(s.next + i) % s.ring.size()]);
    return out;
}

void Log::clear() {
    auto& s = state();
    s.ring.clear();
    s.next = 0;
    s.wrapped = false;
}

}  // namespace af
