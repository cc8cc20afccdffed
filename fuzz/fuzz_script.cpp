// Play scripts of any bytes, run line by line on the real game headless with a save that
// keeps nothing. Lines that would write a file of the input's choosing are only split.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "app/script.h"
#include "platform/core/log.h"
#include "fuzz/headless_runtime.h"
#include "platform/runtime.h"
#include "platform/store/store.h"
#include "scenes/scenes.h"

namespace {

// Frames per input are capped, so that "wait 1e9" is a short run and not a hang.
constexpr int kFramesPerInput = 40;

class FuzzHost final : public af::ScriptHost {
public:
    explicit FuzzHost(af::Runtime& rt) : rt_(rt) {}
    af::Engine& engine() override { return rt_.engine(); }
    af::Store& store() override { return rt_.store(); }
    float frameSeconds() const override { return 1.0f / 60.0f; }
    bool screenshot(const std::string&, std::string& error) override {
        error = "no pictures while fuzzing";
        return false;
    }
    bool frame() override {
        if (left_ <= 0 || rt_.engine().quitRequested()) return false;
        --left_;
        rt_.frame(frameSeconds());
        return true;
    }
    void refill() { left_ = kFramesPerInput; }

private:
    af::Runtime& rt_;
    int left_ = 0;
};

af::Runtime& runtime() {
    static af::Runtime* rt = makeHeadlessRuntime();
    return *rt;
}

bool writesAFile(const std::vector<std::string>& words) {
    if (words.empty()) return false;
    return (words[0] == "dump" && words.size() > 2) || words[0] == "screenshot";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    af::Runtime& rt = runtime();
    af::Log::clear();
    rt.engine().loadScene(af::firstScene());
    FuzzHost host(rt);
    host.refill();
    host.frame();
    std::ostringstream out;
    af::PlayScript script(host, out);
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> words;
    std::size_t at = 0;
    while (at <= input.size()) {
        std::size_t end = input.find('\n', at);
        if (end == std::string_view::npos) end = input.size();
        const std::string_view line = input.substr(at, end - at);
        at = end + 1;
        std::string error;
        if (!af::splitScriptLine(line, words, error)) continue;
        if (writesAFile(words)) continue;
        const auto step = script.runLine(line, error);
        if (step == af::PlayScript::Step::Quit || step == af::PlayScript::Step::Stopped) break;
    }
    rt.store().deleteAll();
    return 0;
}
