#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace af {

// Plain lines to stderr and, once a file is opened, to that file. Lines are kept in
// memory too so that tests and `dump log` can read them back.
class Log {
public:
    static void write(std::string_view line);
    static bool openFile(const std::string& path);
    static void closeFile();
    static void setEcho(bool toStderr);
    static const std::vector<std::string>& lines();
    static void clear();
};

}  // namespace af
