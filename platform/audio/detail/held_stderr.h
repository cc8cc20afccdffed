#pragma once
#include <string>

namespace af::detail {

// Sound back ends print their probing of missing devices straight to the process's
// stderr, a dozen lines that read as a crash. While one of these lives, whatever is
// written to stderr is held in memory; `finish` puts stderr back and hands the text over.
class HeldStderr {
public:
    HeldStderr();
    ~HeldStderr();
    HeldStderr(const HeldStderr&) = delete;
    HeldStderr& operator=(const HeldStderr&) = delete;

    // Puts stderr back; what was written meanwhile, empty when nothing could be held.
    std::string finish();

private:
    int saved_ = -1;
    int held_ = -1;
};

// Lines of `text` that a sound back end wrote go to the log as "audio: ..." when `show`
// is set and are dropped otherwise; every other line (the game's own, from another
// thread) goes back to stderr as it was.
void passOnHeld(const std::string& text, bool show);

}  // namespace af::detail
