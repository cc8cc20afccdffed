// The terminal's whole command line, any bytes, UTF-8 or not, through SendCommandText
// on a fixture scene of one console, with the game's scenes there for the commands that
// open one. The first byte picks which gates are open; the rest is lines split at NUL
// bytes, so a line may hold line breaks as a pasted text does.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/render/components.h"
#include "fuzz/headless_runtime.h"
#include "platform/runtime.h"
#include "platform/store/store.h"
#include "scenes/scenes.h"
#include "state/keys.h"
#include "terminal/console.h"

namespace {

constexpr const char* kFixture = "ConsoleFixture";
constexpr int kFixtureIndex = 999;

void buildFixture(af::Engine& e) {
    af::SceneObject& o = e.create("Console");
    af::InputField& field = o.add<af::InputField>();
    af::Text& text = o.add<af::Text>();
    af::ConsoleScript& c = o.add<af::ConsoleScript>();
    c.CommandText = af::Ref<af::InputField>(&field);
    c.ConsoleText = af::Ref<af::Text>(&text);
    for (int n = 0; n <= 12; ++n) c.Modules.push_back(std::to_string(n) + ": module");
    c.files_branches = {"S", "S1", "S2", "A", "A1", "A11"};
}

// Made once and never destroyed, as in the play-script target.
af::Runtime& runtime() {
    static af::Runtime* rt = [] {
        af::Runtime* rt = makeHeadlessRuntime();
        rt->engine().registerScene(kFixture, kFixtureIndex, buildFixture);
        return rt;
    }();
    return *rt;
}

void openGates(af::Store& s, std::uint8_t gates) {
    s.deleteAll();
    if (gates & 1) s.setInt(af::keys::kAdminLevel, 1);
    if (gates & 2) s.setInt(af::keys::kModulesOpened, 1);
    if (gates & 4) s.setInt(af::keys::kAct2, 1);
    if (gates & 8)
        for (int n : {0, 1, 3, 12}) s.setInt(af::keys::moduleKey(n), 1);
    if (gates & 16) s.setFloat(af::keys::kUnitCount, 100000.0f);
    if (gates & 32) s.setInt(af::keys::kFiles, 6);
}

af::ConsoleScript* console(af::Engine& e) {
    af::SceneObject* o = e.find("Console");
    return o ? o->get<af::ConsoleScript>() : nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    af::Runtime& rt = runtime();
    af::Engine& e = rt.engine();
    af::Log::clear();
    openGates(rt.store(), data[0]);
    e.loadScene(kFixture);
    rt.frame(1.0f / 60);
    const std::string_view input(reinterpret_cast<const char*>(data + 1), size - 1);
    std::size_t at = 0;
    while (at <= input.size()) {
        std::size_t end = input.find('\0', at);
        if (end == std::string_view::npos) end = input.size();
        af::ConsoleScript* c = console(e);
        if (!c || !c->CommandText) break;  // a command left the console's scene
        c->CommandText->text.assign(input.substr(at, end - at));
        c->SendCommandText();
        if (e.quitRequested()) break;
        rt.frame(1.0f / 60);
        at = end + 1;
    }
    return 0;
}
