#pragma once
#include <functional>
#include <memory>
#include <string>

#include "platform/core/handle.h"
#include "platform/core/routine.h"

namespace af {

class Behaviour;
class Engine;

namespace detail {

// The engine's own records of routines, invocations, scenes and a pending load.
struct RoutineEntry {
    Routine::Handle handle;
    Ref<Behaviour> owner;
};
struct Invocation {
    Ref<Behaviour> owner;
    std::string name;
    double next;
    float interval;  // < 0: once
    std::function<void()> fn;
    bool done = false;
};
struct SceneInfo {
    std::string name;
    int index;
    std::function<void(Engine&)> builder;
};
struct PendingLoad {
    std::string name;
    std::shared_ptr<AsyncOperation> op;  // null for a load at once
    long long requestedFrame;
};

}  // namespace detail
}  // namespace af
