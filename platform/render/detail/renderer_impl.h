#pragma once
// The renderer's state, shared by the files that set up the device, draw the cameras and
// the UI, and keep the textures.
#include <SDL.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/engine.h"
#include "platform/render/components.h"
#include "platform/render/detail/post_chain.h"
#include "platform/render/detail/sdl_util.h"
#include "platform/render/detail/shape_batch.h"
#include "platform/render/detail/text_painter.h"
#include "platform/render/renderer.h"
#include "platform/render/ui_input.h"

namespace af {

// What Texture::backend points to; `owner` tells which renderer made it.
struct TextureBackend {
    SDL_Texture* texture = nullptr;
    Renderer::Impl* owner = nullptr;
    unsigned version = 0;
};

struct Renderer::Impl {
    explicit Impl(Engine& e) : engine(e) {}
    SDL_Rect windowed{0, 0, 0, 0};  // the window's own place and size before it went full screen

    // sdl_backend.cpp
    ~Impl();
    bool open(const Options& o, std::string& error);
    void layout();
    // frame_draw.cpp
    // What the frame draws: the cameras and shapes in order, the UI tree and its alphas.
    void gather();
    void drawFrame();
    // frame_key.cpp: the digest of what gather() found; equal keys, equal pictures. Also
    // keeps the cameras' part and each UI node's (the focus ring's last) apart.
    std::uint64_t pictureKey();
    // partial_draw.cpp, headless: a frame whose cameras drew what the canvas holds and
    // whose UI differs in a few nodes is drawn only where those are; false when it
    // must be drawn whole.
    bool drawChanged();
    void keepLayer();
    // A picture that is already shown is not drawn again; with vertical sync the loop
    // still waits for the display's next refresh, as a present would have.
    void waitForRefresh();
    // Between frames the viewport is the whole window: SDL's renderer maps each finger
    // event into the viewport as it is queued, and any other one would move fingers
    // before InputDevice sees them (a letterboxed window lost its taps that way).
    void viewportWhole() { SDL_RenderSetViewport(sdl, nullptr); }
    void clearScreen(SDL_Color c);
    void gatherCameras();
    void drawCameras();
    void recordStep();
    // ui_draw.cpp
    void gatherUi();
    // Whole (and every node's bounds taken down in `marks`), or only the nodes that meet
    // `only`, clipped to it, by the bounds in `marks`.
    void drawUi(const SDL_Rect* only = nullptr);
    bool focusRing(SDL_FRect edges[4]) const;
    SDL_Rect focusRingBounds() const;
    void drawFocusRing();
    void drawImage(const Image& img, const SDL_FRect& r);
    void drawRawImage(const RawImage& img, const SDL_FRect& r);
    SDL_FRect drawText(const Text& t, const UiTree::Node& node, const SDL_FRect& r);  // the glyphs' box
    // The pixels a node draws on, given the box of its glyphs; `stretched` when any of it
    // is a scaled copy.
    SDL_Rect nodeBounds(const UiTree::Node& node, const SDL_FRect& r, const SDL_FRect& ink, bool& stretched) const;
    // The same for node `i` of this frame, laid out without drawing it.
    SDL_Rect nodeBoundsAlone(std::size_t i, bool& stretched);
    // textures.cpp
    SDL_Texture* backendOf(Texture& t);
    void forget(Texture& t);

    Engine& engine;
    Options options;
    std::string backend = "unknown";
    SDL_Window* window = nullptr;
    SDL_Renderer* sdl = nullptr;
    SDL_Surface* surface = nullptr;  // headless screen
    bool videoInit = false, ttfInit = false, fontOk = false;
    bool vsync = true;

    int canvasW = 0, canvasH = 0;  // the letterbox's pixels
    float scale = 1;               // canvas pixels per canvas unit
    bool software = false;
    SDL_Rect letterbox{0, 0, detail::kCanvasW, detail::kCanvasH};
    int outputW = 0, outputH = 0;

    // Where a shape's object stood at the last two fixed steps; `step` is the count of the
    // step that set `at`, so an entry missed by a step (new, inactive) has no motion.
    struct ShapeEntry {
        Ref<Shape> shape;
        std::uint64_t seq;
        std::uint64_t step = 0;
        Vec2 from, at;
        float fromDeg = 0, atDeg = 0;
    };
    struct Drawn {
        Shape* shape;
        std::uint64_t seq;
        Vec2 offset;       // from where the simulation has it to where it is drawn
        float offsetDeg;
    };
    struct CameraEntry {
        Ref<Camera> camera;
        std::uint64_t seq;
    };
    std::vector<ShapeEntry> shapes;
    // The drawn place's offset from the simulated one; false when the shape has no motion.
    bool blend(const ShapeEntry& e, Vec2& offset, float& offsetDeg) const;
    std::size_t removedShapes = 0;  // since the last sweep
    std::vector<CameraEntry> cameras;
    UiTree ui;
    std::uint64_t nextSeq = 0;
    std::vector<Texture*> textures;  // those with a backend made here

    std::vector<Drawn> drawList;
    std::uint64_t fixedSteps = 0;  // counted from 1, so that a fresh entry's 0 is never current
    std::vector<std::pair<Camera*, std::uint64_t>> cameraList;
    std::vector<float> uiAlpha;  // per UI node: its groups' alpha
    std::uint64_t camerasKey = 0;
    std::vector<std::uint64_t> nodeKeys;
    // What each UI node of the canvas's picture drew, the focus ring last: where, and
    // whether any of it was stretched (a scaled copy, which a clip would shift).
    struct UiMark {
        const SceneObject* object = nullptr;
        std::uint64_t key = 0;
        SDL_Rect drawn{0, 0, 0, 0};
        bool stretched = false;
    };
    std::vector<UiMark> marks, nextMarks;
    std::uint64_t drawnCamerasKey = 0;
    SDL_Surface* layer = nullptr;  // headless: the canvas as the cameras left it
    bool layerOk = false;
    const SDL_Rect* uiClip = nullptr;  // the part being drawn again, if only a part
    // What the window shows (the last present) and, headless, what the canvas holds.
    bool shown = false, canvasHolds = false;
    std::uint64_t shownKey = 0, canvasKey = 0;
    double presentedAt = 0;  // seconds, steady clock
    double refreshSeconds = 0;  // the display's frame; 0 until asked
    detail::ShapeBatch batch, brightBatch;
    detail::TextPainter text;
    detail::PostChain post;
    long long frameNo = 0;
    float groupAlpha = 1;  // of the UI node being drawn
    bool warnedTarget = false;
};

}  // namespace af
