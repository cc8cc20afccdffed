#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "platform/audio/detail/held_stderr.h"
#include "platform/core/log.h"

namespace af {
namespace {

bool logged(const std::string& line) {
    const auto& lines = Log::lines();
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// What a sound back end prints while it probes is held back; the game's own lines,
// written meanwhile, still reach stderr; --verbose turns the back end's into log lines.
TEST(HeldStderrTest, BackendNoiseIsHeldAndOnlyTheGamesOwnLinesPassOn) {
    for (bool show : {false, true}) {
        SCOPED_TRACE(show ? "verbose" : "quiet");
        Log::clear();
        testing::internal::CaptureStderr();
        detail::HeldStderr held;
        std::fputs("ALSA lib pcm.c:2666:(snd_pcm_open_noupdate) Unknown PCM default\n", stderr);
        std::fputs("services: signed in\n", stderr);
        std::fputs("AL lib: (EE) ALCplaybackAlsa_open: Could not open playback device 'default'\n", stderr);
        const std::string text = held.finish();
        detail::passOnHeld(text, show);
        const std::string shown = testing::internal::GetCapturedStderr();

        EXPECT_NE(text.find("Unknown PCM default"), std::string::npos) << "nothing was held";
        // Verbose, the back end's lines come back as the game's own log lines.
        EXPECT_EQ(shown, show ? "audio: ALSA lib pcm.c:2666:(snd_pcm_open_noupdate) Unknown PCM default\n"
                                "services: signed in\n"
                                "audio: AL lib: (EE) ALCplaybackAlsa_open: Could not open playback device 'default'\n"
                              : "services: signed in\n");
        EXPECT_EQ(logged("audio: ALSA lib pcm.c:2666:(snd_pcm_open_noupdate) Unknown PCM default"), show);
        EXPECT_EQ(logged("audio: AL lib: (EE) ALCplaybackAlsa_open: Could not open playback device 'default'"), show);
    }
}

TEST(HeldStderrTest, StderrIsBackAfterFinishAndAfterScopeEnd) {
    testing::internal::CaptureStderr();
    {
        detail::HeldStderr held;
        std::fputs("held\n", stderr);
        EXPECT_EQ(held.finish(), "held\n");
        EXPECT_EQ(held.finish(), "") << "a second finish holds nothing";
    }
    { detail::HeldStderr forgotten; }
    std::fputs("after\n", stderr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "after\n");
}

}  // namespace
}  // namespace af
