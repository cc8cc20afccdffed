#include "scenes/backdrop.h"

#include <string>
#include <vector>

#include "platform/core/random.h"
#include "run/scroll_motion.h"
#include "scenes/palette.h"
#include "shell/backgrounds.h"
#include "state/corridor.h"

namespace af {

namespace {

using corridor::kWallInner;

// A strip's picture repeats every kPeriod units and covers [-kPeriod/2, 3*kPeriod/2), so
// that it fills the screen (17.8 units wide) anywhere between its start and its wrap.
constexpr float kPeriod = 18;

SceneObject& strip(kit::Scope& s, const std::string& name, SceneObject& startMarker, float speed) {
    SceneObject& root =
        s.add(kit::Node{.name = name, .body = kit::Body{}, .children = {kit::Node{.name = "End", .at = {kPeriod, 0, 0}}}});
    PARALLAXBACKGROUND_& p = root.add<PARALLAXBACKGROUND_>();
    p.StartTransform = &startMarker;
    p.EndTransform = &s.at("End", &root);
    p.speed = speed;
    return root;
}

// Puts the same piece at x and x + kPeriod.
template <class F>
void twice(float x, F&& place) {
    place(x, 0);
    place(x + kPeriod, 1);
}

void stars(kit::Scope& s, SceneObject& marker, const ArcLook& look) {
    SceneObject& strip_ = strip(s, "FarStars", marker, 0.5f);
    Random& vr = s.engine().visualRandom();
    for (int i = 0; i < 46; ++i) {
        const float x = vr.range(-kPeriod / 2, kPeriod / 2);
        const float y = vr.range(-kWallInner + 0.1f, kWallInner - 0.1f);
        const float size = vr.range(0.03f, 0.08f);
        const Color c = i % 5 == 0 ? look.starNear : look.starFar;
        twice(x, [&](float at, int copy) {
            s.add(kit::Shape{.name = "Star" + std::to_string(i) + "_" + std::to_string(copy), .size = {size, size},
                             .color = c, .order = layer::kFar, .at = {at, y, 0}},
                  strip_);
        });
    }
}

void pillars(kit::Scope& s, SceneObject& marker, const ArcLook& look) {
    SceneObject& strip_ = strip(s, "MidPillars", marker, 1.6f);
    Random& vr = s.engine().visualRandom();
    for (int i = 0; i < 10; ++i) {
        const float x = -kPeriod / 2 + (static_cast<float>(i) + 0.5f) * (kPeriod / 10);
        const float w = vr.range(0.5f, 1.1f);
        const float h = vr.range(0.6f, 2.2f);
        const bool top = i % 2 == 0;
        const float y = top ? kWallInner - h / 2 : -kWallInner + h / 2;
        twice(x, [&](float at, int copy) {
            const std::string n = "Pillar" + std::to_string(i) + "_" + std::to_string(copy);
            s.add(kit::Shape{.name = n, .size = {w, h}, .color = look.pillar, .order = layer::kMid, .at = {at, y, 0}},
                  strip_);
            const float edgeY = top ? y - h / 2 : y + h / 2;
            s.add(kit::Shape{.name = n + "Light", .size = {w, 0.04f}, .color = look.pillarLight,
                             .order = layer::kMid + 1, .at = {at, edgeY, 0}},
                  strip_);
        });
    }
}

// The ribs sit on the walls and scroll with the world itself ("speeed"): the strip's own
// speed only matters for the wrap, the scrolling velocity is set after it each step.
void ribs(kit::Scope& s, SceneObject& marker, const ArcLook& look) {
    SceneObject& strip_ = strip(s, "WallRibs", marker, 6);
    strip_.add<move>().GlobalSpeed = true;
    for (int i = 0; i < 12; ++i) {
        const float x = -kPeriod / 2 + static_cast<float>(i) * (kPeriod / 12);
        twice(x, [&](float at, int copy) {
            const std::string n = "Rib" + std::to_string(i) + "_" + std::to_string(copy);
            s.add(kit::Shape{.name = n + "Up", .size = {0.12f, 0.5f}, .color = look.wallRib, .order = layer::kWall + 1,
                             .at = {at, kWallInner + 0.3f, 0}},
                  strip_);
            s.add(kit::Shape{.name = n + "Down", .size = {0.12f, 0.5f}, .color = look.wallRib,
                             .order = layer::kWall + 1, .at = {at, -kWallInner - 0.3f, 0}},
                  strip_);
        });
    }
}

// Two clear rows and two dark ones, repeated down the screen; they drift slowly.
void scanlines(kit::Scope& s, SceneObject& canvas) {
    // Per scene: a texture belongs to the renderer that uploaded it.
    std::shared_ptr<Texture> rows = Texture::fromPixels(1, 4, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 40, 0, 0, 0, 40});
    RawImage& img = s.add(kit::ui::RawImage{.name = "Scanlines", .anchor = kit::ui::Anchor::Stretch, .order = 100,
                                            .texture = rows, .uv = {0, 0, 1, 720.0f / 4}},
                          &canvas);
    Scrolling& sc = img.object().add<Scrolling>();
    sc._img = &img;
    sc._y = 0.5f;
}

}  // namespace

void buildBackdrop(kit::Scope& s, SceneObject& canvas, const ArcLook& look) {
    SceneObject& marker = s.add(kit::Node{.name = "BackdropStart"});
    stars(s, marker, look);
    pillars(s, marker, look);
    ribs(s, marker, look);
    scanlines(s, canvas);
}

}  // namespace af
