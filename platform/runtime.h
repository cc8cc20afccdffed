#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/core/engine.h"

namespace af {

class Store;
class Renderer;
class InputDevice;
class UiInput;
class PhysicsSystem;
class AnimationSystem;
class AudioSystem;
class SaveNotice;

// One game process: the save store, the engine and its device and presentation layers,
// made and torn down in the order the frame needs them. The store outlives the engine,
// so that whatever the last objects write on their way out is still saved.
class Runtime {
public:
    struct Options {
        bool headless = false;
        std::string storePath = ":memory:";
        bool vsync = true;
        std::string title = "arcflip";
    };
    enum class Failure { None, Store, Video };

    // Null with a message in `error` when the store is refused (held by another
    // instance, unusable) or the window cannot be had.
    static std::unique_ptr<Runtime> create(const Options& options, std::string& error, Failure& failure);
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    Engine& engine() { return *engine_; }
    Store& store() { return *store_; }
    bool headless() const { return options_.headless; }
    // Null headless until the first screenshot asks for one.
    Renderer* renderer() { return renderer_.get(); }
    // The line shown over every scene while the save cannot be written.
    SaveNotice& saveNotice() { return *saveNotice_; }

    // One frame of `dt` seconds, then the store's clock, on real time: a write reaches
    // the file at most 2 s later however fast headless frames go.
    void frame(float dt);
    bool screenshot(const std::string& pngPath, std::string& error);
    // The renderer, made headless on first use; null with a reason when none can be had.
    Renderer* picture(std::string& error);
    // Writes the store now; a failure is logged by the store and retried later.
    bool flush();

    // The refresh rate of the window's display; 60 when it is not known or headless.
    int displayRefreshRate() const;

    // Real seconds since the process started.
    static double realSeconds();
    // Sleeps until realSeconds() reaches `deadline` (frame-rate caps).
    static void sleepUntil(double deadline);

private:
    explicit Runtime(Options options);
    void openLateDevices();

    Options options_;
    bool devicesOpen_ = false;
    // Declared in creation order; destroyed in reverse.
    std::unique_ptr<Store> store_;
    std::unique_ptr<Engine> engine_;
    std::unique_ptr<Renderer> renderer_;
    std::unique_ptr<InputDevice> input_;
    std::unique_ptr<UiInput> ui_;
    std::unique_ptr<PhysicsSystem> physics_;
    std::unique_ptr<AnimationSystem> animation_;
    std::unique_ptr<AudioSystem> audio_;
    std::unique_ptr<SaveNotice> saveNotice_;
};

// SIGINT and SIGTERM only set a flag that the loops end on, so that the store is flushed
// by a normal exit; another one more than 3 s later ends the process at once (a hung game
// can still be stopped), one sooner is ignored so that the save finishes. SIGPIPE is
// ignored: a closed output must not end the game unsaved.
void installStopSignals();
// The signal that asked the process to stop, 0 until one did.
int stopSignal();

}  // namespace af
