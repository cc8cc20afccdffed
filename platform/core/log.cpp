/*
 * Keeps each log line in memory and copies it to stderr while echo is on and to a file while one
 * is open. All the calls work on one shared state, built on first use. Opening a file closes the
 * previous one first and appends to what the new one holds.
 */
#include "platform/core/log.h"

#include <cstdio>

namespace af {
namespace {
struct LogState {
    std::vector<std::string> lines;
    std::FILE* file = nullptr;
    bool echo = true;
};
LogState& state() {
    static LogState s;
    return s;
}
}  // namespace

void Log::write(std::string_view line) {
    auto& s = state();
    s.lines.emplace_back(line);
    if (s.echo) {
        std::fwrite(line.data(), 1, line.size(), stderr);
        std::fputc('\n', stderr);
    }
    if (s.file) {
        std::fwrite(line.data(), 1, line.size(), s.file);
        std::fputc('\n', s.file);
        // Flushed per line, so that lines already written survive an abrupt end of the process.
        std::fflush(s.file);
    }
}

bool Log::openFile(const std::string& path) {
    closeFile();
    state().file = std::fopen(path.c_str(), "a");
    // The file is null here, so this goes to memory and, with echo on, stderr.
    if (!state().file) write("log: cannot open " + path + "; logging to stderr only");
    return state().file != nullptr;
}

void Log::closeFile() {
    if (state().file) std::fclose(state().file);
    state().file = nullptr;
}

void Log::setEcho(bool toStderr) { state().echo = toStderr; }
const std::vector<std::string>& Log::lines() { return state().lines; }
void Log::clear() { state().lines.clear(); }

}  // namespace af
