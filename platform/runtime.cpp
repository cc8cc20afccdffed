#include "platform/runtime.h"

#include <SDL.h>

#include <chrono>
#include <csignal>
#include <ctime>

#include "platform/audio/audio_system.h"
#include "platform/core/log.h"
#include "platform/input/input_device.h"
#include "platform/physics/physics.h"
#include "platform/render/animation.h"
#include "platform/render/renderer.h"
#include "platform/render/save_notice.h"
#include "platform/render/ui_input.h"
#include "platform/store/save_medium.h"
#include "platform/store/store.h"

namespace af {

namespace {

volatile std::sig_atomic_t gStopSignal = 0;

// A second signal ends a hung game at once, but only after this grace: GNU timeout and
// impatient hands send two in a row, and the first one's save must get to finish.
constexpr long kGraceSeconds = 3;
volatile std::sig_atomic_t gFirstSignalAt = 0;

long monotonicSeconds() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);  // safe in a signal handler
    return static_cast<long>(t.tv_sec);
}

extern "C" void onStopSignal(int sig) {
    if (gStopSignal == 0) {
        gStopSignal = sig;
        gFirstSignalAt = static_cast<std::sig_atomic_t>(monotonicSeconds());
        return;
    }
    if (monotonicSeconds() - gFirstSignalAt < kGraceSeconds) return;
    signal(sig, SIG_DFL);
    raise(sig);
}

const std::chrono::steady_clock::time_point gStart = std::chrono::steady_clock::now();

}  // namespace

Runtime::Runtime(Options options) : options_(std::move(options)) {}

std::unique_ptr<Runtime> Runtime::create(const Options& options, std::string& error, Failure& failure) {
    failure = Failure::None;
    std::unique_ptr<Runtime> rt(new Runtime(options));
    rt->store_ = Store::open(options.storePath, error);
    if (!rt->store_) {
        failure = Failure::Store;
        return nullptr;
    }
    Store::setCurrent(rt->store_.get());
    rt->store_->setWrittenHook(keepSaveFiles);
    rt->store_->setEmptyLogEachFlush(saveFilesCopiedWhole());
    rt->engine_ = std::make_unique<Engine>();
    Engine& engine = *rt->engine_;
    if (!options.headless) {
        rt->renderer_ = Renderer::create(engine, {false, options.vsync, options.title}, error);
        if (!rt->renderer_) {
            failure = Failure::Video;
            return nullptr;
        }
    }
    // Each layer adds itself to the frame as it is made; the UI reads what the devices
    // queued, so it comes after them.
    rt->input_ = std::make_unique<InputDevice>(engine, rt->renderer_.get());
    rt->ui_ = std::make_unique<UiInput>(engine);
    rt->physics_ = std::make_unique<PhysicsSystem>(engine);
    rt->animation_ = std::make_unique<AnimationSystem>(engine);
    // The sound device and the game controllers come after the first frame (see frame()).
    rt->audio_ = std::make_unique<AudioSystem>(engine, false);
    rt->saveNotice_ = std::make_unique<SaveNotice>(engine, *rt->store_);
    Runtime* self = rt.get();
    engine.onSceneChange([self] { self->flush(); });
    return rt;
}

Runtime::~Runtime() {
    // Layers go before the engine; the store (flushing in its destructor) after it.
    saveNotice_.reset();
    audio_.reset();
    animation_.reset();
    physics_.reset();
    ui_.reset();
    input_.reset();
    renderer_.reset();
    engine_.reset();
    if (store_) store_->flush();
}

void Runtime::frame(float dt) {
    engine_->frame(dt);
    store_->tick(realSeconds());
    saveNotice_->update();
    if (!options_.headless && !devicesOpen_) openLateDevices();
}

// The window shows the first screen before these are looked for: the first screen needs
// neither, and a sound server or a controller scan can take longer than the frame itself.
// A sound that began meanwhile is heard from where it has got to.
void Runtime::openLateDevices() {
    devicesOpen_ = true;
    audio_->openDevice();
    input_->openPads();
}

Renderer* Runtime::picture(std::string& error) {
    // Headless runs draw nothing until asked, so the canvas is made on first use.
    if (!renderer_) renderer_ = Renderer::create(*engine_, {true, false, options_.title}, error);
    return renderer_.get();
}

bool Runtime::screenshot(const std::string& pngPath, std::string& error) {
    Renderer* r = picture(error);
    return r && r->screenshot(pngPath, error);
}

bool Runtime::flush() { return store_->flush(); }

int Runtime::displayRefreshRate() const {
    auto* window = renderer_ ? static_cast<SDL_Window*>(renderer_->sdlWindow()) : nullptr;
    if (!window) return 60;
    SDL_DisplayMode mode{};
    const int display = SDL_GetWindowDisplayIndex(window);
    if (display < 0 || SDL_GetCurrentDisplayMode(display, &mode) != 0 || mode.refresh_rate <= 0) return 60;
    return mode.refresh_rate;
}

double Runtime::realSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - gStart).count();
}

void Runtime::sleepUntil(double deadline) {
    const double left = deadline - realSeconds();
    if (left <= 0) return;
    // SDL_Delay sleeps at least as long as asked; a millisecond short keeps the cap honest.
    const auto ms = static_cast<Uint32>(left * 1000.0);
    if (ms > 1) SDL_Delay(ms - 1);
    while (realSeconds() < deadline) {
    }
}

void installStopSignals() {
    struct sigaction sa {};
    sa.sa_handler = onStopSignal;
    sigemptyset(&sa.sa_mask);
    // No SA_RESTART: a blocking read of a script on stdin returns so the loop can see the
    // flag.
    sa.sa_flags = 0;
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
}

int stopSignal() { return gStopSignal; }

}  // namespace af
