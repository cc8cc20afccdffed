#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace af {

// The terminal's output: all of it kept, however long it grows, with its line starts
// indexed so that the part on screen is found without reading the rest.
class ConsoleBuffer {
public:
    explicit ConsoleBuffer(std::string_view initial = {}) { reset(initial); }

    void append(std::string_view piece);
    void reset(std::string_view text);

    const std::string& text() const { return text_; }
    std::size_t lineCount() const { return starts_.size(); }
    // Bumped by every change, so a view redraws only when there is something new.
    unsigned long long version() const { return version_; }

    // The last lines that fill at most `rows` rows of `columns` characters, ending
    // `linesBack` lines before the newest. The newest of them is always included, even
    // when it alone is taller than the rows.
    std::string_view tail(int rows, int columns, std::size_t linesBack = 0) const;

private:
    void indexFrom(std::size_t from);

    std::string text_;
    std::vector<std::size_t> starts_;  // byte offset of each line's first character
    unsigned long long version_ = 0;
};

}  // namespace af
