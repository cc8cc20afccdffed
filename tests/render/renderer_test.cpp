// Drawing checked through headless screenshots: where shapes land, in what order, what
// the post effect changes, UI images and text, render targets and the text cache.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/render/components.h"
#include "platform/render/renderer.h"

namespace af {
namespace {

struct Picture {
    int w = 0, h = 0;
    std::vector<unsigned char> rgba;
    struct Px {
        int r, g, b;
    };
    Px at(int x, int y) const {
        const unsigned char* p = &rgba[(static_cast<std::size_t>(y) * w + x) * 4];
        return {p[0], p[1], p[2]};
    }
};

::testing::AssertionResult near(Picture::Px p, int r, int g, int b, int tolerance = 6) {
    if (std::abs(p.r - r) <= tolerance && std::abs(p.g - g) <= tolerance && std::abs(p.b - b) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got (" << p.r << "," << p.g << "," << p.b << ") want (" << r << "," << g
                                         << "," << b << ")";
}

class RendererTest : public ::testing::Test {
protected:
    Engine engine;
    std::unique_ptr<Renderer> renderer;

    // ARCFLIP_TEST_WINDOW=1 runs the same checks through a window (the hardware path
    // under X or Xvfb) instead of the headless software canvas.
    void SetUp() override {
        std::string error;
        const char* window = std::getenv("ARCFLIP_TEST_WINDOW");
        renderer = Renderer::create(engine, {.headless = !(window && *window == '1'), .vsync = false}, error);
        ASSERT_TRUE(renderer) << error;
    }
    void TearDown() override { renderer.reset(); }

    Picture shoot(const std::string& name) {
        const std::string path = ::testing::TempDir() + "arcflip_" + std::to_string(::getpid()) + "_" + name + ".png";
        std::string error;
        EXPECT_TRUE(renderer->screenshot(path, error)) << error;
        Picture p;
        EXPECT_TRUE(readPng(path, p.w, p.h, p.rgba, error)) << error;
        return p;
    }

    SceneObject& camera(Vec3 at, float size, Color background, int depth = 0) {
        SceneObject& o = engine.create("camera");
        o.setPosition(at);
        auto& c = o.add<Camera>();
        c.orthographicSize = size;
        c.background = background;
        c.depth = depth;
        return o;
    }
    Shape& shape(Vec3 at, ShapeKind kind, Color color, int order = 0) {
        SceneObject& o = engine.create("shape");
        o.setPosition(at);
        auto& s = o.add<Shape>();
        s.kind = kind;
        s.color = color;
        s.sortingOrder = order;
        return s;
    }
    SceneObject& uiAt(const char* name, float x, float y, float w, float h, SceneObject* parent = nullptr) {
        SceneObject& o = engine.create(name, parent);
        auto& r = o.add<UiRect>();
        r.anchorMin = r.anchorMax = r.pivot = {0, 0};
        r.anchoredPosition = {x, y};
        r.size = {w, h};
        return o;
    }

    // The scene of the screenshots: world shapes under a camera with a post effect, a
    // button with a label, a text in three scripts and a tiled raw image.
    PostEffect& buildScene() {
        SceneObject& cam = camera({0, 0}, 5, {0.05f, 0.05f, 0.12f, 1});
        PostEffect& fx = cam.add<PostEffect>();
        // Created before the red square but drawn over it: a higher sorting order.
        Shape& blue = shape({-3.3f, 0.5f}, ShapeKind::Rect, {0.1f, 0.2f, 1, 1}, 1);
        blue.size = {0.5f, 0.5f};
        Shape& red = shape({-4, 0}, ShapeKind::Rect, {1, 0.1f, 0.1f, 1});
        red.size = {2, 2};
        Shape& ring = shape({0, 1.5f}, ShapeKind::Circle, {0.2f, 0.8f, 1, 1});
        ring.radius = 1;
        ring.outline = true;
        ring.thickness = 0.15f;
        Shape& tri = shape({3, 2}, ShapeKind::Polygon, {1, 0.9f, 0.2f, 1});
        tri.points = {{-1, -0.8f}, {1, -0.8f}, {0, 1}};
        Shape& line = shape({0, 0}, ShapeKind::Line, {0.3f, 1, 0.4f, 1});
        line.points = {{-6, -3}, {-2, -2}, {2, -3.5f}, {6, -2.5f}};
        line.thickness = 0.12f;
        Shape& glass = shape({1.5f, -0.5f}, ShapeKind::Circle, {1, 1, 1, 0.4f}, 2);
        glass.radius = 0.8f;
        Shape& hidden = shape({5, -1}, ShapeKind::Rect, {1, 0, 1, 1});
        hidden.object().setActive(false);

        SceneObject& button = uiAt("play", 540, 80, 200, 60);
        button.add<Image>().color = {0.15f, 0.45f, 0.25f, 1};
        button.add<Button>();
        SceneObject& label = engine.create("label", &button);
        auto& lr = label.add<UiRect>();
        lr.anchorMin = {0, 0};
        lr.anchorMax = {1, 1};
        lr.size = {0, 0};
        Text& lt = label.add<Text>();
        lt.text = "Play";
        lt.fontSize = 34;

        SceneObject& words = uiAt("words", 40, 540, 760, 160);
        Text& t = words.add<Text>();
        t.text = "Hello, arcflip\nПривет ╔══╗\n       ╚══╝ ёЁ";
        t.fontSize = 36;
        t.align = TextAlign::TopLeft;
        t.color = {1, 1, 0.85f, 1};

        SceneObject& strip = uiAt("strip", 900, 400, 200, 50);
        RawImage& raw = strip.add<RawImage>();
        raw.texture = Texture::fromPixels(2, 1, {255, 0, 0, 255, 0, 0, 255, 255});
        raw.uvRect = {0, 0, 2, 1};
        return fx;
    }
};

TEST_F(RendererTest, SceneScreenshotWithAndWithoutThePostEffect) {
    PostEffect& fx = buildScene();
    fx.enabled = false;
    const Picture off = shoot("scene_off");
    fx.enabled = true;
    const Picture on = shoot("scene_on");
    ASSERT_EQ(off.w, 1280);
    ASSERT_EQ(off.h, 720);
    ASSERT_EQ(on.w, 1280);

    // World units to pixels: 72 px a unit, the camera at the centre, y up.
    EXPECT_TRUE(near(off.at(320, 380), 255, 26, 26)) << "red square";
    EXPECT_TRUE(near(off.at(402, 324), 26, 51, 255)) << "blue square over the red one";
    EXPECT_TRUE(near(off.at(640, 252 - 72 + 4), 51, 204, 255)) << "top of the ring";
    EXPECT_TRUE(near(off.at(640, 252), 13, 13, 31)) << "inside the ring is background";
    EXPECT_TRUE(near(off.at(640 + 5 * 72, 360 + 72), 13, 13, 31)) << "an inactive shape is not drawn";
    // 40% white over the background.
    EXPECT_TRUE(near(off.at(748, 396), 110, 110, 121, 8)) << "translucent circle";
    // The raw image repeats its two texels twice over 200 units.
    EXPECT_TRUE(near(off.at(925, 295), 255, 0, 0));
    EXPECT_TRUE(near(off.at(975, 295), 0, 0, 255));
    EXPECT_TRUE(near(off.at(1025, 295), 255, 0, 0));
    EXPECT_TRUE(near(off.at(1075, 295), 0, 0, 255));
    EXPECT_TRUE(near(off.at(545, 635), 38, 115, 64)) << "button face";

    std::set<int> colours;
    long bright = 0;
    for (int y = 20; y < 180; ++y)
        for (int x = 40; x < 800; ++x) {
            const auto p = off.at(x, y);
            colours.insert(p.r << 16 | p.g << 8 | p.b);
            if (p.r > 200 && p.g > 200) ++bright;
        }
    EXPECT_GT(colours.size(), 20u) << "anti-aliased glyphs";
    EXPECT_GT(bright, 2000) << "text pixels in the text box";

    long differing = 0;
    for (std::size_t i = 0; i < on.rgba.size(); i += 4)
        if (on.rgba[i] != off.rgba[i] || on.rgba[i + 1] != off.rgba[i + 1] || on.rgba[i + 2] != off.rgba[i + 2])
            ++differing;
    EXPECT_GT(differing, 100000) << "the effect changes the world picture";
    // Bloom: the red square glows past its edge (x 280).
    EXPECT_GT(on.at(272, 360).r, off.at(272, 360).r + 20);
    // Vignette: corners darken.
    EXPECT_LT(on.at(4, 4).r + on.at(4, 4).b, off.at(4, 4).r + off.at(4, 4).b);
    // UI is drawn after the effect and keeps its colours.
    EXPECT_TRUE(near(on.at(925, 295), 255, 0, 0, 0));
    EXPECT_TRUE(near(on.at(545, 635), 38, 115, 64, 0));
}

// Each part of the effect alone: no glow without bloom, no darkening without a vignette,
// and colour grading on the world's colours.
TEST_F(RendererTest, PostEffectPartsAlone) {
    PostEffect& fx = buildScene();
    fx.enabled = false;
    const Picture off = shoot("parts_off");
    fx.enabled = true;
    fx.bloomIntensity = 0;
    fx.saturation = 1;
    const Picture vignetteOnly = shoot("parts_vignette");
    EXPECT_TRUE(near(vignetteOnly.at(272, 360), off.at(272, 360).r, off.at(272, 360).g, off.at(272, 360).b, 2))
        << "no glow beside the red square";
    const auto corner = off.at(4, 4), dark = vignetteOnly.at(4, 4);
    EXPECT_LT(dark.b, corner.b);
    EXPECT_GT(dark.b, corner.b / 2) << "darker, not black";
    EXPECT_TRUE(near(vignetteOnly.at(640, 252), off.at(640, 252).r, off.at(640, 252).g, off.at(640, 252).b, 2))
        << "the middle is left alone";

    fx.vignette = 0;
    fx.bloomIntensity = 0.8f;
    const Picture bloomOnly = shoot("parts_bloom");
    EXPECT_GT(bloomOnly.at(272, 360).r, off.at(272, 360).r + 20);
    EXPECT_TRUE(near(bloomOnly.at(4, 4), corner.r, corner.g, corner.b, 2)) << "no vignette";

    fx.bloomIntensity = 0;
    fx.saturation = 0;  // grey
    fx.tint = {1, 0.5f, 0.5f, 1};
    const auto grey = shoot("parts_grey").at(320, 380);
    // Luma of (1, 0.1, 0.1) is 0.29; tinted red-ish.
    EXPECT_TRUE(near(grey, 74, 37, 37, 3));
}

TEST_F(RendererTest, SortingOrderThenCreationOrder) {
    camera({0, 0}, 5, {0, 0, 0, 1});
    shape({0, 0}, ShapeKind::Rect, {0, 1, 0, 1}, 2);    // drawn last: highest order
    shape({0, 0}, ShapeKind::Rect, {1, 0, 0, 1}, 0).size = {3, 3};
    shape({0, 0}, ShapeKind::Rect, {0, 0, 1, 1}, 0).size = {2, 2};  // same order, later: over red
    const Picture p = shoot("order");
    EXPECT_TRUE(near(p.at(640, 360), 0, 255, 0));
    EXPECT_TRUE(near(p.at(640 - 54, 360), 0, 0, 255));
    EXPECT_TRUE(near(p.at(640 - 90, 360), 255, 0, 0));
}

TEST_F(RendererTest, CameraPositionRotationAndScale) {
    camera({10, -2}, 2, {0, 0, 0, 1});  // 180 px a unit
    Shape& s = shape({10.5f, -2}, ShapeKind::Rect, {1, 1, 1, 1});
    s.size = {0.2f, 1};
    s.object().setLocalRotation(90);             // now wide, not tall
    s.object().setLocalScale({1, 0.5f, 1});     // tall side halved before turning
    const Picture p = shoot("camera");
    // Centre at 640 + 90 = 730; after the turn it spans 0.5 units across and 0.2 up.
    EXPECT_TRUE(near(p.at(730 + 40, 360), 255, 255, 255));
    EXPECT_TRUE(near(p.at(730 - 40, 360), 255, 255, 255));
    EXPECT_TRUE(near(p.at(730, 360 + 25), 0, 0, 0));
}

TEST_F(RendererTest, CamerasByDepthWithOrderRangesAndRenderTargets) {
    auto target = Texture::renderTarget(64, 64, 0);
    // Drawn first (lower depth): only order 100 and up, into the texture.
    SceneObject& offscreen = camera({0, 0}, 1, {0, 0.5f, 0, 1}, -1);
    Camera& oc = *offscreen.get<Camera>();
    oc.target = target;
    oc.minOrder = 100;
    camera({0, 0}, 5, {0, 0, 0, 1}).get<Camera>()->maxOrder = 99;
    Shape& special = shape({0, 0}, ShapeKind::Rect, {1, 1, 0, 1}, 100);
    special.size = {0.5f, 0.5f};
    SceneObject& view = uiAt("view", 0, 0, 128, 128);
    view.add<RawImage>().texture = target;
    const Picture p = shoot("target");
    EXPECT_TRUE(near(p.at(640, 360), 0, 0, 0)) << "the main camera leaves order 100 alone";
    EXPECT_TRUE(near(p.at(10, 710), 0, 128, 0)) << "the target's background";
    EXPECT_TRUE(near(p.at(64, 720 - 64), 255, 255, 0)) << "the special shape, seen through the target";
}

TEST_F(RendererTest, ASteadyFrameRendersNoGlyphAgain) {
    buildScene();
    shoot("steady1");
    const auto first = renderer->stats();
    EXPECT_GE(first.glyphsRendered, 20u) << "the distinct glyphs of the scene's texts";
    shoot("steady2");
    EXPECT_EQ(renderer->stats().glyphsRendered, first.glyphsRendered);
    // Colour rides on the vertices, and known letters are reused in any order.
    Text* label = engine.find("label")->get<Text>();
    label->color = {1, 0, 0, 0.5f};
    label->text = "yalP";
    shoot("steady3");
    EXPECT_EQ(renderer->stats().glyphsRendered, first.glyphsRendered);
    label->text = "Play Zz";  // two new letters; a space is not rendered
    shoot("steady4");
    EXPECT_EQ(renderer->stats().glyphsRendered, first.glyphsRendered + 2);
}

// The box around lit pixels, or an empty one.
struct Lit {
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
    bool any() const { return x1 >= 0; }
};
Lit litIn(const Picture& p) {
    Lit b;
    for (int y = 0; y < p.h; ++y)
        for (int x = 0; x < p.w; ++x)
            if (p.at(x, y).r > 128) {
                b.x0 = std::min(b.x0, x);
                b.y0 = std::min(b.y0, y);
                b.x1 = std::max(b.x1, x);
                b.y1 = std::max(b.y1, y);
            }
    return b;
}

TEST_F(RendererTest, TextWrapsAtWordsAndAligns) {
    // 70 units wide at the top-left of the canvas (pixels 100..170 across, from 100 down).
    SceneObject& o = uiAt("t", 100, 720 - 100 - 200, 70, 200);
    Text& t = o.add<Text>();
    t.text = "aaaa bbbb";  // about 108 wide at size 20; each word about 48
    t.fontSize = 20;
    t.align = TextAlign::TopRight;
    const Lit wrapped = litIn(shoot("wrapped"));
    ASSERT_TRUE(wrapped.any());
    EXPECT_GT(wrapped.y1 - wrapped.y0, 30) << "two lines";
    EXPECT_LE(wrapped.x1, 170);
    EXPECT_GE(wrapped.x1, 164) << "right-aligned";
    EXPECT_GE(wrapped.x0, 170 - 52) << "each line one word";
    EXPECT_GE(wrapped.y0, 100);

    t.wrap = false;
    const Lit line = litIn(shoot("unwrapped"));
    EXPECT_LT(line.y1 - line.y0, 25) << "one line";
    EXPECT_LT(line.x0, 100) << "overflows to the left of the box";

    t.text = "aaaa\nbb";
    t.align = TextAlign::BottomLeft;
    const Lit broken = litIn(shoot("broken"));
    EXPECT_GT(broken.y1 - broken.y0, 30) << "a line break";
    EXPECT_GE(broken.x0, 100);
    EXPECT_LE(broken.x0, 103);
    EXPECT_LE(broken.y1, 300);
    EXPECT_GE(broken.y1, 290) << "bottom-aligned";
}

TEST_F(RendererTest, HeadlessRenderDrawsNothingUntilAScreenshot) {
    if (!renderer->headless()) GTEST_SKIP() << "a window draws every frame";
    buildScene();
    for (int i = 0; i < 5; ++i) engine.frame(1.0f / 60);
    EXPECT_EQ(renderer->stats().framesDrawn, 0);
    shoot("once");
    EXPECT_EQ(renderer->stats().framesDrawn, 1);
}

// A picture the canvas already holds is not drawn again, and anything a player would see
// change is drawn: each case changes one input of the picture after a steady frame.
TEST_F(RendererTest, AFrameIsDrawnAgainExactlyWhenItsPictureChanges) {
    if (!renderer->headless()) GTEST_SKIP() << "the window's own check is below";
    PostEffect& fx = buildScene();
    Camera& cam = *engine.find("camera")->get<Camera>();
    Shape& shape = *engine.find("shape")->get<Shape>();
    Text& label = *engine.find("label")->get<Text>();
    Image& button = *engine.find("play")->get<Image>();
    SceneObject& focusable = *engine.find("play");
    Text& words = *engine.find("words")->get<Text>();
    RawImage& strip = *engine.find("strip")->get<RawImage>();
    const Picture before = shoot("unchanged1");
    const long long drawn = renderer->stats().framesDrawn;
    renderer->draw();
    engine.frame(1.0f / 60);
    const Picture again = shoot("unchanged2");
    EXPECT_EQ(renderer->stats().framesDrawn, drawn) << "nothing changed, nothing drawn";
    EXPECT_EQ(again.rgba, before.rgba) << "and the canvas still holds the picture";
    label.text = "Play";  // the same value written again
    renderer->draw();
    EXPECT_EQ(renderer->stats().framesDrawn, drawn);

    struct Change {
        const char* what;
        std::function<void()> apply;
    };
    const std::vector<Change> changes = {
        {"a text", [&] { label.text = "Stop"; }},
        {"a text's colour", [&] { label.color.g = 0.5f; }},
        {"a shape's place", [&] { shape.object().setPosition({-3.2f, 0.5f, 0}); }},
        {"a shape's turn", [&] { shape.object().setLocalRotation(10); }},
        {"a shape's colour", [&] { shape.color.r = 0.9f; }},
        {"a shape's size", [&] { shape.size.x = 0.7f; }},
        {"a shape hidden", [&] { shape.visible = false; }},
        {"the camera's shake", [&] { cam.shake = {0.1f, 0}; }},
        {"the camera's flash", [&] { cam.flash.a = 0.5f; }},
        {"the post effect off", [&] { fx.enabled = false; }},
        {"an image's colour", [&] { button.color.a = 0.5f; }},
        {"a group's alpha", [&] { focusable.add<UiGroup>().alpha = 0.5f; }},
        {"the focus", [&] { engine.input().setUiFocus(Ref<SceneObject>(&focusable)); }},
        {"the focused node moved", [&] { focusable.get<UiRect>()->anchoredPosition.x += 30; }},
        {"a text out of its box", [&] {
             words.wrap = false;
             words.text = "a line far too long for its box, spilling over the picture on both sides";
         }},
        {"a scaled text", [&] { focusable.setLocalScale({1.3f, 1.3f, 1}); }},
        {"the scaled text's words", [&] { label.text = "Again"; }},
        {"a tiled image scrolled", [&] { strip.uvRect.x = 0.37f; }},
        {"the focus gone", [&] { engine.input().setUiFocus(Ref<SceneObject>()); }},
    };
    for (const Change& c : changes) {
        const long long was = renderer->stats().framesDrawn;
        c.apply();
        renderer->draw();
        EXPECT_EQ(renderer->stats().framesDrawn, was + 1) << c.what;
        const Picture changed = shoot("change");
        EXPECT_EQ(renderer->stats().framesDrawn, was + 1) << c.what << ", drawn once";
        // A change in a few UI nodes is drawn only where they are: the same picture as a
        // frame drawn whole.
        renderer->repaint();
        EXPECT_TRUE(changed.rgba == shoot("whole").rgba) << c.what << ": drawn in part, not as drawn whole";
    }
    // What the canvas holds after all that is what a fresh renderer draws.
    const Picture kept = shoot("changed");
    renderer.reset();
    std::string error;
    renderer = Renderer::create(engine, {.headless = true, .vsync = false}, error);
    ASSERT_TRUE(renderer) << error;
    EXPECT_EQ(shoot("fresh").rgba, kept.rgba);
}

// Glyphs left out of a frame because the atlas filled up are drawn by the next one, even
// though nothing in the picture changed.
TEST_F(RendererTest, AFrameMissingGlyphsIsDrawnAgain) {
    if (!renderer->headless()) GTEST_SKIP() << "the canvas's own check";
    std::string letters;
    for (char c = 'A'; c <= 'Z'; ++c) letters += c;
    for (char c = 'a'; c <= 'z'; ++c) letters += c;
    letters += "0123456789АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЭЮЯ";
    // A few glyphs a page at each size: more than the atlas holds.
    for (float size : {390.0f, 370.0f, 350.0f, 330.0f}) {
        Text& t = uiAt("huge", 0, 0, 1280, 720).add<Text>();
        t.text = letters;
        t.fontSize = size;
    }
    renderer->draw();
    const long long drawn = renderer->stats().framesDrawn;
    renderer->draw();
    EXPECT_EQ(renderer->stats().framesDrawn, drawn + 1);
}

// A text fitted to its box tries sizes from its own down; only the one it keeps is drawn,
// so only that one's glyphs are rendered.
TEST_F(RendererTest, AFittedTextRendersGlyphsOnlyAtTheSizeItKeeps) {
    Text& t = uiAt("fitted", 40, 40, 300, 40).add<Text>();
    t.text = "abcdefghij";
    t.fontSize = 120;
    t.minFontSize = 8;
    const Picture p = shoot("atlas_fitted");
    EXPECT_EQ(renderer->stats().glyphsRendered, 10u) << "ten letters, at one size";
    bool lit = false;
    for (int y = 720 - 80; y < 720 - 40 && !lit; ++y)
        for (int x = 40; x < 340 && !lit; ++x) lit = p.at(x, y).r > 128;
    EXPECT_TRUE(lit) << "and they are drawn";
}

// Glyphs go to the atlas's pages in one piece a frame, before texts are drawn: in every
// frame each letter of a line shows in its cell (the font is monospaced), whether it was
// rendered that frame or frames before, at many sizes over several pages; and the last
// picture is what a renderer that has only ever seen it draws.
TEST_F(RendererTest, GlyphsGatheredOverFramesAndPagesAllShow) {
    Text& t = uiAt("many", 10, 100, 1260, 610).add<Text>();
    t.align = TextAlign::TopLeft;
    Text& small = uiAt("small", 10, 10, 600, 60).add<Text>();  // apart: no text overlaps another
    small.fontSize = 20;
    // Each cell of the first line, a fifth in from either side, has ink.
    auto everyCellInked = [](const Picture& p, const std::string& letters, float px) {
        const float advance = 0.602f * px;  // DejaVu Sans Mono's, in pixels
        for (std::size_t k = 0; k < letters.size(); ++k) {
            bool lit = false;
            const int from = 10 + static_cast<int>(advance * (static_cast<float>(k) + 0.2f));
            const int to = 10 + static_cast<int>(advance * (static_cast<float>(k) + 0.8f));
            for (int y = 10; y < 10 + static_cast<int>(px) && !lit; ++y)
                for (int x = from; x < to && !lit; ++x) lit = p.at(x, y).r > 128;
            if (!lit) return ::testing::AssertionFailure() << "no ink for '" << letters[k] << "' at " << px << " px";
        }
        return ::testing::AssertionSuccess();
    };
    const char* lines[] = {"ABCDEFGHIJKLMNOPQ", "abcdefghijklmnopq", "RSTUVWXYZrstuvwxyz"};
    for (int i = 0; i < 8; ++i) {
        const float px = 50.0f + 10.0f * static_cast<float>(i);
        t.fontSize = px;
        t.text = std::string(lines[i % 3]) + "\n" + lines[(i + 1) % 3] + "\n" + lines[(i + 2) % 3];
        small.text = std::string("frame ") + std::to_string(i);
        EXPECT_TRUE(everyCellInked(shoot("atlas_frame"), lines[i % 3], px)) << "frame " << i;
    }
    t.fontSize = 70;  // a size seen before: its letters cached, with new ones
    t.text = "ZebraQUARTZjinx0123456";
    small.text = "frame 8, the last";
    const Picture kept = shoot("atlas_gathered");
    EXPECT_TRUE(everyCellInked(kept, t.text, 70));
    EXPECT_GT(renderer->stats().glyphsRendered, 300u) << "the pages held many glyphs";
    renderer.reset();
    std::string error;
    renderer = Renderer::create(engine, {.headless = true, .vsync = false}, error);
    ASSERT_TRUE(renderer) << error;
    EXPECT_TRUE(shoot("atlas_fresh").rgba == kept.rgba);
}

TEST_F(RendererTest, TexturesOutliveOrPredeceaseTheRenderer) {
    auto early = Texture::fromPixels(1, 1, {1, 2, 3, 255});
    SceneObject& a = uiAt("a", 0, 0, 10, 10);
    a.add<Image>().texture = early;
    SceneObject& b = uiAt("b", 20, 0, 10, 10);
    b.add<RawImage>().texture = Texture::fromPixels(1, 1, {9, 9, 9, 255});
    shoot("textures");
    ASSERT_NE(early->backend, nullptr);
    engine.destroy(b);  // its texture goes with it, before the renderer
    engine.frame(1.0f / 60);
    renderer.reset();  // the other one is still held here
    EXPECT_EQ(early->backend, nullptr);
}

TEST_F(RendererTest, ScreenshotToAnUnwritablePlaceFailsWithAMessage) {
    std::string error;
    EXPECT_FALSE(renderer->screenshot("/nonexistent-dir/x.png", error));
    EXPECT_NE(error.find("/nonexistent-dir/x.png"), std::string::npos) << error;
}

// Another user may plant a link at the name the temporary file would have; the player's
// file it points at is left alone, and nothing is left behind.
TEST_F(RendererTest, ScreenshotThroughAPlantedLinkLeavesItsTargetAlone) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::path(::testing::TempDir()) / ("arcflip-shot-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path victim = dir / "victim.txt";
    std::ofstream(victim) << "keep";
    const fs::path shot = dir / "shot.png";
    fs::create_symlink(victim, shot.string() + ".part-" + std::to_string(::getpid()));
    std::string error;
    ASSERT_TRUE(renderer->screenshot(shot.string(), error)) << error;
    std::ifstream in(victim);
    std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(content, "keep");
    EXPECT_FALSE(fs::is_symlink(shot));
    Picture p;
    EXPECT_TRUE(readPng(shot.string(), p.w, p.h, p.rgba, error)) << error;
    EXPECT_EQ(fs::status(shot).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    int left = 0;
    for (const auto& entry : fs::directory_iterator(dir))
        left += entry.path().filename().string().find(".part-") != std::string::npos && !fs::is_symlink(entry.path());
    EXPECT_EQ(left, 0);
    fs::remove_all(dir);
}

// The window path on the dummy video driver the tests run with.
TEST(RendererWindowTest, DrawsAndMapsThePointerThroughTheLetterbox) {
    Engine engine;
    std::string error;
    auto r = Renderer::create(engine, {.headless = false, .vsync = false}, error);
    if (!r) GTEST_SKIP() << "no video device: " << error;
    EXPECT_NE(r->sdlWindow(), nullptr);
    SceneObject& cam = engine.create("camera");
    cam.add<Camera>().background = {0.2f, 0.4f, 0.6f, 1};
    engine.frame(1.0f / 60);
    EXPECT_EQ(r->stats().framesDrawn, 1);
    // A still picture is shown once; a change, or a window that lost its picture, shows it again.
    engine.frame(1.0f / 60);
    EXPECT_EQ(r->stats().framesDrawn, 1);
    cam.get<Camera>()->background.g = 0.5f;
    engine.frame(1.0f / 60);
    EXPECT_EQ(r->stats().framesDrawn, 2);
    cam.get<Camera>()->background.g = 0.4f;
    engine.frame(1.0f / 60);
    EXPECT_EQ(r->stats().framesDrawn, 3);
    r->repaint();
    engine.frame(1.0f / 60);
    EXPECT_EQ(r->stats().framesDrawn, 4);
    engine.frame(1.0f / 60);
    EXPECT_EQ(r->stats().framesDrawn, 4);
    // The window opens at the canvas's 16:9, as large as the screen allows.
    int w = 0, h = 0;
    r->windowSize(w, h);
    ASSERT_GT(w, 0);
    EXPECT_EQ(w * 9, h * 16);
    const Vec2 topLeft = r->windowToCanvas(0, 0);
    const Vec2 centre = r->windowToCanvas(w / 2, h / 2);
    EXPECT_NEAR(topLeft.x, 0, 1e-3);
    EXPECT_NEAR(topLeft.y, 720, 1e-3);
    const float pixel = 1280.0f / static_cast<float>(w);  // canvas units in one window pixel
    EXPECT_NEAR(centre.x, 640, pixel);
    EXPECT_NEAR(centre.y, 360, pixel);
    const std::string path = ::testing::TempDir() + "arcflip_" + std::to_string(::getpid()) + "_window.png";
    ASSERT_TRUE(r->screenshot(path, error)) << error;
    Picture p;
    ASSERT_TRUE(readPng(path, p.w, p.h, p.rgba, error)) << error;
    EXPECT_TRUE(near(p.at(100, 100), 51, 102, 153));
}

}  // namespace
}  // namespace af
