#pragma once

namespace af {
// Parses the command line, runs the game (window or headless, optionally a play script)
// and returns the process status.
int runApp(int argc, char** argv);
}  // namespace af
