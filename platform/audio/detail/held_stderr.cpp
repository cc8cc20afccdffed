/*
 * Points the process's stderr at an in-memory file, reads back what landed there, and sorts that
 * text line by line between the log and stderr. Finishing must come before sorting, or the lines
 * sent back to stderr would be captured again. Outside Linux nothing is held.
 */
#include "platform/audio/detail/held_stderr.h"

#include <cstdio>
#include <string_view>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

#include "platform/core/log.h"

namespace af::detail {

#if defined(__linux__)

HeldStderr::HeldStderr() {
    std::fflush(stderr);
    held_ = memfd_create("arcflip-held-stderr", MFD_CLOEXEC);
    if (held_ < 0) return;
    saved_ = dup(STDERR_FILENO);
    // On failure stderr stays where it was, and both descriptors return to -1, so finish() gives
    // an empty string.
    if (saved_ < 0 || dup2(held_, STDERR_FILENO) < 0) {
        if (saved_ >= 0) close(saved_);
        close(held_);
        saved_ = held_ = -1;
    }
}

HeldStderr::~HeldStderr() { finish(); }

std::string HeldStderr::finish() {
    std::string text;
    // A second call, such as the destructor's after an explicit finish, ends here.
    if (saved_ < 0) return text;
    std::fflush(stderr);
    dup2(saved_, STDERR_FILENO);
    close(saved_);
    saved_ = -1;
    char buf[4096];
    for (off_t at = 0;;) {
        // Reads by explicit offset, because the writes left the file's own position at its end.
        const ssize_t n = pread(held_, buf, sizeof buf, at);
        if (n <= 0) break;
        text.append(buf, static_cast<std::size_t>(n));
        at += n;
    }
    close(held_);
    held_ = -1;
    return text;
}

#else

HeldStderr::HeldStderr() = default;
HeldStderr::~HeldStderr() = default;
std::string HeldStderr::finish() { return {}; }

#endif

namespace {
bool fromBackend(std::string_view line) {
    for (std::string_view start : {"ALSA lib ", "AL lib:", "[ALSOFT]", "jack", "Cannot connect to server"})
        if (line.substr(0, start.size()) == start) return true;
    return false;
}
}  // namespace

void passOnHeld(const std::string& text, bool show) {
    std::string_view rest = text;
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        const std::string_view line = rest.substr(0, end);
        // Without a final newline, `end + 1` would wrap to 0 and repeat the line forever.
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        if (line.empty()) continue;
        if (!fromBackend(line)) {
            std::fwrite(line.data(), 1, line.size(), stderr);
            std::fputc('\n', stderr);
        } else if (show) {
            Log::write("audio: " + std::string(line));
        }
    }
}

}  // namespace af::detail
