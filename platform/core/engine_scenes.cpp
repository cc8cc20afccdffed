// The scene registry and loads, at once and asynchronous.
#include <cassert>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/pool.h"

namespace af {

void Engine::registerScene(std::string name, int buildIndex, SceneBuilder builder) {
    assert(!sceneByName(name) && !sceneByIndex(buildIndex) && "a scene's name and build index are its own");
    scenes_.push_back({std::move(name), buildIndex, std::move(builder)});
}

// The pointer leads into scenes_ and holds only until the next registerScene, which may move the
// entries. Null means no such scene.
const Engine::SceneInfo* Engine::sceneByName(std::string_view name) const {
    for (const auto& s : scenes_)
        if (s.name == name) return &s;
    return nullptr;
}
const Engine::SceneInfo* Engine::sceneByIndex(int index) const {
    for (const auto& s : scenes_)
        if (s.index == index) return &s;
    return nullptr;
}
bool Engine::hasScene(std::string_view name) const { return sceneByName(name) != nullptr; }
bool Engine::sceneNameOf(int index, std::string& out) const {
    const SceneInfo* s = sceneByIndex(index);
    if (!s) return false;
    out = s->name;
    return true;
}
// Gives -1 when no registered scene bears the active name.
int Engine::activeSceneIndex() const {
    const SceneInfo* s = sceneByName(activeScene_);
    return s ? s->index : -1;
}

// A null op asks for a load at once, a set one for an asynchronous load. False means an unknown
// scene, with nothing changed; the callers do the logging.
bool Engine::requestLoad(const SceneInfo* info, std::shared_ptr<AsyncOperation> op) {
    if (!info) return false;
    // A set loadingScene_ means a builder is at work, and loading here would destroy the objects
    // it is making. Such a request waits, as does any made inside a frame.
    if (!inFrame_ && !op && loadingScene_.empty()) {
        performLoad(info->name);
        return true;
    }
    // There is one slot, so the latest request wins. It keeps the name, not info, which a later
    // registration could leave dangling.
    pendingLoad_ = PendingLoad{info->name, std::move(op), time_.frameCount};
    return true;
}

bool Engine::loadScene(std::string_view name) {
    if (requestLoad(sceneByName(name), nullptr)) return true;
    Log::write("scene '" + std::string(name) + "' is not registered; staying in '" + activeScene_ + "'");
    return false;
}
bool Engine::loadScene(int buildIndex) {
    if (requestLoad(sceneByIndex(buildIndex), nullptr)) return true;
    Log::write("scene #" + std::to_string(buildIndex) + " is not registered; staying in '" + activeScene_ + "'");
    return false;
}
std::shared_ptr<AsyncOperation> Engine::loadSceneAsync(std::string_view name) {
    auto op = std::make_shared<AsyncOperation>();
    if (!requestLoad(sceneByName(name), op)) {
        Log::write("scene '" + std::string(name) + "' is not registered; staying in '" + activeScene_ + "'");
        return nullptr;
    }
    return op;
}
std::shared_ptr<AsyncOperation> Engine::loadSceneAsync(int buildIndex) {
    auto op = std::make_shared<AsyncOperation>();
    if (!requestLoad(sceneByIndex(buildIndex), op)) {
        Log::write("scene #" + std::to_string(buildIndex) + " is not registered; staying in '" + activeScene_ + "'");
        return nullptr;
    }
    return op;
}

void Engine::applySceneChange() {
    if (!pendingLoad_) return;
    // Asked for in frame 10, an asynchronous load is held back while frameCount is 10 and goes
    // through from 11 on. One without an op passes in the same frame.
    if (pendingLoad_->op && pendingLoad_->requestedFrame >= time_.frameCount) return;  // async: a later frame
    // Emptied before the load runs: the new scene's builder may itself call loadScene, and that
    // request must still be pending afterwards.
    PendingLoad load = std::move(*pendingLoad_);
    pendingLoad_.reset();
    performLoad(load.name);
    // Marked done only after the build has returned, so whoever polls the operation finds the new
    // scene in place.
    if (load.op) {
        load.op->progress = 1;
        load.op->done = true;
    }
}

void Engine::performLoad(const std::string& name) {
    const SceneInfo* info = sceneByName(name);
    assert(info);
    for (auto& fn : sceneChangeListeners_) fn();
    // Only roots are asked, so a kept root keeps its children too. Null entries are holes left by
    // earlier removals.
    for (auto& o : objects_)
        if (o && !o->keepAlive_ && !o->parent_) destroy(*o);
    removeDestroyed();
    activeScene_ = info->name;
    // Until cleared below, this makes running() true and turns loads asked for by listeners or the
    // builder into pending ones.
    loadingScene_ = info->name;
    for (auto& fn : sceneBuildListeners_) fn(info->name);
    SceneBuilder builder = info->builder;  // registering scenes while building must not move it
    build([&] { builder(*this); });
    loadingScene_.clear();
    detail::poolReserve();
}

}  // namespace af
