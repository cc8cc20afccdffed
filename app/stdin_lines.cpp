/*
 * Refills the stream's buffer straight from file descriptor 0. A zero-timeout poll first tells
 * whether the read would wait, and if so the callback runs once before it.
 */
#include "app/stdin_lines.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "platform/runtime.h"

namespace af {

StdinLines::int_type StdinLines::underflow() {
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    pollfd ready{STDIN_FILENO, POLLIN, 0};
    if (::poll(&ready, 1, 0) == 0 && beforeBlocking_) beforeBlocking_();
    for (;;) {
        const ssize_t n = ::read(STDIN_FILENO, buffer_, sizeof buffer_);
        if (n > 0) {
            setg(buffer_, buffer_, buffer_ + n);
            return traits_type::to_int_type(*gptr());
        }
        // A stop signal interrupts the wait; the script ends and the exit saves.
        if (n < 0 && errno == EINTR) {
            if (stopSignal() != 0) return traits_type::eof();
            continue;
        }
        // A non-blocking descriptor reports EAGAIN instead of waiting, so an endless poll does the
        // waiting; without it this loop would spin.
        if (n < 0 && errno == EAGAIN) {
            pollfd wait{STDIN_FILENO, POLLIN, -1};
            ::poll(&wait, 1, -1);
            continue;
        }
        return traits_type::eof();
    }
}

}  // namespace af
