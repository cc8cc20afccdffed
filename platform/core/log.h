#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace af {

// Plain lines to stderr and, once a file is opened, to that file. The newest lines are
// kept in memory too so that tests and `dump log` can read them back; a long run keeps
// only the last kMemoryLines there, and the file is rotated to PATH.1 once it passes
// kFileBytes, so neither grows for the life of the process.
class Log {
public:
    static constexpr std::size_t kMemoryLines = 4096;
    static constexpr long kFileBytes = 4L << 20;

    static void write(std::string_view line);
    static bool openFile(const std::string& path);
    static void closeFile();
    static void setEcho(bool toStderr);
    // The kept lines, oldest first.
    static std::vector<std::string> lines();
    static void clear();
};

}  // namespace af
