/*
 * Keeps the terminal's text beside an index of line starts, so the visible tail is measured line
 * by line from the end. Both append and reset use indexFrom to keep the index in step with the
 * text. The 0 that reset stores means there is at least one line, even for empty text.
 */
#include "terminal/console_buffer.h"

#include <algorithm>

namespace af {

namespace {
std::size_t codepoints(std::string_view s) {
    return static_cast<std::size_t>(std::count_if(s.begin(), s.end(), [](char c) {
        // UTF-8 continuation bytes have the form 10xxxxxx; leaving them out counts code points,
        // not bytes.
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}
}  // namespace

void ConsoleBuffer::indexFrom(std::size_t from) {
    for (std::size_t i = text_.find('\n', from); i != std::string::npos; i = text_.find('\n', i + 1))
        starts_.push_back(i + 1);
}

void ConsoleBuffer::append(std::string_view piece) {
    const std::size_t from = text_.size();
    text_.append(piece);
    indexFrom(from);
    ++version_;
}

void ConsoleBuffer::reset(std::string_view text) {
    text_.assign(text);
    starts_.clear();
    starts_.push_back(0);
    indexFrom(0);
    ++version_;
}

// The view points into text_, so it holds only until the next append or reset.
std::string_view ConsoleBuffer::tail(int rows, int columns, std::size_t linesBack) const {
    const std::size_t lines = starts_.size();
    linesBack = std::min(linesBack, lines - 1);
    const std::size_t last = lines - 1 - linesBack;  // the newest line shown
    // The 1 taken off leaves out the newline that ends the line.
    const std::size_t endByte = last + 1 < lines ? starts_[last + 1] - 1 : text_.size();
    const std::size_t cols = static_cast<std::size_t>(std::max(columns, 1));
    const std::string_view all(text_);
    std::size_t first = last;
    long long used = 0;
    for (std::size_t i = last + 1; i-- > 0;) {
        const std::size_t lineEnd = i == last ? endByte : starts_[i + 1] - 1;
        const std::size_t length = codepoints(all.substr(starts_[i], lineEnd - starts_[i]));
        // Rounds up to wrapped rows: 85 characters in 40 columns take (85 + 39) / 40 = 3, and an
        // empty line takes 1.
        const long long taken = static_cast<long long>(std::max<std::size_t>(1, (length + cols - 1) / cols));
        if (i != last && used + taken > rows) break;
        used += taken;
        first = i;
    }
    return all.substr(starts_[first], endByte - starts_[first]);
}

}  // namespace af
