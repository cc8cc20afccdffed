/*
 * Turns the state of the running game into text: the store as a single JSON object, the scene as a
 * JSON object per line, the log as plain lines. Each function builds and returns its own string
 * and changes nothing in what it reads. Floats go through number() first, so the output holds
 * short decimals, and null where a value is not finite.
 */
#include "app/dump.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cmath>
#include <cstdlib>

#include "platform/audio/audio.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/render/components.h"
#include "platform/store/store.h"

namespace af {

namespace {

// A float as its shortest text reads back, so that 0.1f dumps as 0.1 and not as the
// double nearest to it.
nlohmann::json number(float f) {
    // JSON has no NaN or infinity, so such a value becomes null.
    if (!std::isfinite(f)) return nullptr;
    char buf[32];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, f);
    if (ec != std::errc()) return static_cast<double>(f);
    *end = '\0';
    // to_chars writes no terminator and strtod needs one, hence the zero byte put at end first.
    return std::strtod(buf, nullptr);
}

nlohmann::json colour(const Color& c) { return {number(c.r), number(c.g), number(c.b), number(c.a)}; }

}  // namespace

std::string dumpStore(const Store& store) {
    // Braces and commas are written by hand, so the keys stand in the order forEach visits them;
    // an empty store gives {}.
    std::string out = "{";
    bool first = true;
    store.forEach([&](const std::string& key, const Store::Value& v) {
        if (!first) out += ", ";
        first = false;
        nlohmann::json value;
        switch (v.type) {
            case Store::Type::Int: value = v.intValue; break;
            case Store::Type::Float: value = number(v.floatValue); break;
            case Store::Type::String: value = v.stringValue; break;
        }
        // With the replace handler a byte that is not valid UTF-8 comes out as U+FFFD; the default
        // handler would throw.
        out += nlohmann::json(key).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        out += ": {\"type\": \"";
        out += Store::typeName(v.type);
        out += "\", \"value\": ";
        out += value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        out += '}';
    });
    out += '}';
    return out;
}

std::string dumpScene(const Engine& engine) {
    std::string out;
    for (const auto& owned : engine.objects()) {
        const SceneObject& o = *owned;
        if (o.destroyed()) continue;
        // ordered_json keeps the fields in the order they are set below; the plain json type would
        // sort them by name.
        nlohmann::ordered_json j;
        j["name"] = o.name();
        j["tag"] = o.tag();
        j["scene"] = o.sceneName();
        j["active"] = o.activeSelf();
        j["activeInHierarchy"] = o.activeInHierarchy();
        const Vec3 p = o.position();
        j["position"] = {number(p.x), number(p.y), number(p.z)};
        // A UI object is placed by its rectangle: where it lies on the 1280x720 canvas.
        if (const UiRect* r = o.get<UiRect>()) {
            const UiRect::Rect c = r->canvasRect();
            j["rect"] = {number(c.x), number(c.y), number(c.w), number(c.h)};
        }
        const Text* text = o.get<Text>();
        if (text) j["text"] = text->text;
        // Only one colour is written: text wins over image, and image over shape.
        if (text)
            j["colour"] = colour(text->color);
        else if (const Image* image = o.get<Image>())
            j["colour"] = colour(image->color);
        else if (const Shape* shape = o.get<Shape>())
            j["colour"] = colour(shape->color);
        if (const Button* button = o.get<Button>()) j["interactable"] = button->interactable;
        if (const AudioSource* source = o.get<AudioSource>()) j["pitch"] = number(source->pitch);
        out += j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        out += '\n';
    }
    return out;
}

std::string dumpLog() {
    std::string out;
    for (const auto& line : Log::lines()) {
        out += line;
        out += '\n';
    }
    return out;
}

}  // namespace af
