#pragma once
#include <string>

#include "platform/replay/recording.h"

namespace af {

class Engine;
class Store;
class RunKeys;

// The simulation's state at one moment: every body (position, angle, velocity, spin, in
// creation order), the values of the keys the run has used and where the gameplay random
// stream stands. Allocates nothing. README.md gives the exact rule.
StateHash hashState(const Engine& engine, const Store& store, const RunKeys& keys);

// "body positions, gameplay random", the parts in which two hashes differ.
std::string describeDifference(const StateHash& expected, const StateHash& actual);

}  // namespace af
