#pragma once
#include <string>

#include "platform/replay/recording.h"

namespace af {

class Engine;
class Store;

// The simulation's state at one moment: every body (position, angle, velocity, spin, in
// creation order), every stored value and where the gameplay random stream stands.
// Allocates nothing. README.md gives the exact rule, so that another tool can compute it.
StateHash hashState(const Engine& engine, const Store& store);

// "body positions, gameplay random", the parts in which two hashes differ.
std::string describeDifference(const StateHash& expected, const StateHash& actual);

}  // namespace af
