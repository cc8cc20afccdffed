#include <cstdlib>

// Tests never reach a real display or sound card. Set before any test touches SDL or
// OpenAL; a value given from outside (ALSOFT_DRIVERS=wave to listen, say) is kept.
// ctest passes discovered tests only the first of several ENVIRONMENT entries, hence here.
namespace {
const bool kHeadlessDevices = [] {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("ALSOFT_DRIVERS", "null", 0);
    return true;
}();
}  // namespace
