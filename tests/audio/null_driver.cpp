#include <cstdlib>

// ctest hands discovered tests only the first of several ENVIRONMENT entries, so the
// audio tests pick OpenAL's silent driver themselves (before its first call reads the
// variable). One set from outside, ALSOFT_DRIVERS=wave for instance, is kept.
namespace {
const bool kNullDriver = [] { return setenv("ALSOFT_DRIVERS", "null", 0) == 0; }();
}  // namespace
