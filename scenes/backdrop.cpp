#include "scenes/backdrop.h"

#include <string>
#include <vector>

#include "platform/core/random.h"
#include "run/move.h"
#include "scenes/kit_old.h"
#include "scenes/palette.h"
#include "scenes/run_templates.h"
#include "shell/backgrounds.h"

namespace af {

namespace {

using namespace oldkit;
namespace pal = palette;

// A strip's picture repeats every kPeriod units and covers [-kPeriod/2, 3*kPeriod/2), so
// that it fills the screen (17.8 units wide) anywhere between its start and its wrap.
constexpr float kPeriod = 18;
constexpr float kWallInner = 3.9f;

struct Strip {
    SceneObject* root;
    SceneObject* content;
};

Strip strip(Engine& e, const std::string& name, SceneObject& startMarker, float speed) {
    SceneObject& root = node(e, name);
    kinematic(root);
    SceneObject& end = node(e, "End", &root, {kPeriod, 0, 0});
    _PARALLAXBACKGROUND& p = root.add<_PARALLAXBACKGROUND>();
    p.StartTransform = &startMarker;
    p.EndTransform = &end;
    p.speed = speed;
    return {&root, &root};
}

// Puts the same piece at x and x + kPeriod.
template <class F>
void twice(float x, F&& place) {
    place(x, 0);
    place(x + kPeriod, 1);
}

void stars(Engine& e, SceneObject& marker) {
    Strip s = strip(e, "FarStars", marker, 0.5f);
    Random& vr = e.visualRandom();
    for (int i = 0; i < 46; ++i) {
        const float x = vr.range(-kPeriod / 2, kPeriod / 2);
        const float y = vr.range(-kWallInner + 0.1f, kWallInner - 0.1f);
        const float size = vr.range(0.03f, 0.08f);
        const Color c = i % 5 == 0 ? pal::kStarNear : pal::kStarFar;
        twice(x, [&](float at, int copy) {
            rect(e, *s.content, "Star" + std::to_string(i) + "_" + std::to_string(copy), {size, size}, c,
                 layer::kFar, {at, y, 0});
        });
    }
}

void pillars(Engine& e, SceneObject& marker) {
    Strip s = strip(e, "MidPillars", marker, 1.6f);
    Random& vr = e.visualRandom();
    for (int i = 0; i < 10; ++i) {
        const float x = -kPeriod / 2 + (static_cast<float>(i) + 0.5f) * (kPeriod / 10);
        const float w = vr.range(0.5f, 1.1f);
        const float h = vr.range(0.6f, 2.2f);
        const bool top = i % 2 == 0;
        const float y = top ? kWallInner - h / 2 : -kWallInner + h / 2;
        twice(x, [&](float at, int copy) {
            const std::string n = "Pillar" + std::to_string(i) + "_" + std::to_string(copy);
            rect(e, *s.content, n, {w, h}, pal::kPillar, layer::kMid, {at, y, 0});
            const float edgeY = top ? y - h / 2 : y + h / 2;
            rect(e, *s.content, n + "Light", {w, 0.04f}, pal::kPillarLight, layer::kMid + 1, {at, edgeY, 0});
        });
    }
}

// The ribs sit on the walls and scroll with the world itself ("speeed"): the strip's own
// speed only matters for the wrap, the scrolling velocity is set after it each step.
void ribs(Engine& e, SceneObject& marker) {
    Strip s = strip(e, "WallRibs", marker, 6);
    s.root->add<move>().GlobalSpeed = true;
    for (int i = 0; i < 12; ++i) {
        const float x = -kPeriod / 2 + static_cast<float>(i) * (kPeriod / 12);
        twice(x, [&](float at, int copy) {
            const std::string n = "Rib" + std::to_string(i) + "_" + std::to_string(copy);
            rect(e, *s.content, n + "Up", {0.12f, 0.5f}, pal::kWallRib, layer::kWall + 1, {at, kWallInner + 0.3f, 0});
            rect(e, *s.content, n + "Down", {0.12f, 0.5f}, pal::kWallRib, layer::kWall + 1,
                 {at, -kWallInner - 0.3f, 0});
        });
    }
}

// Two clear rows and two dark ones, repeated down the screen; they drift slowly.
void scanlines(Engine& e, SceneObject& canvas) {
    UiRect& r = uiNode(e, "Scanlines", &canvas, kStretch, {}, {}, 100);
    RawImage& img = r.object().add<RawImage>();
    std::vector<unsigned char> px = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 40, 0, 0, 0, 40};  // 1 x 4
    img.texture = Texture::fromPixels(1, 4, std::move(px));
    img.uvRect = {0, 0, 1, 720.0f / 4};
    Scrolling& sc = r.object().add<Scrolling>();
    sc._img = &img;
    sc._y = 0.5f;
}

}  // namespace

void buildBackdrop(Engine& e, SceneObject& canvas) {
    SceneObject& marker = node(e, "BackdropStart");
    stars(e, marker);
    pillars(e, marker);
    ribs(e, marker);
    scanlines(e, canvas);
}

}  // namespace af
