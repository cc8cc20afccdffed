#pragma once
#include <string>

namespace af {

class Engine;
class Store;

// The store as one JSON object, keys sorted:
// {"KEY": {"type": "int", "value": 3}, ...}
std::string dumpStore(const Store& store);

// One JSON object a line for every object of the loaded scenes, in creation order.
std::string dumpScene(const Engine& engine);

// The log lines so far, one a line.
std::string dumpLog();

}  // namespace af
