#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/render/components.h"

namespace af {

// Draws the cameras' shapes, their post effects and the screen-space UI onto a canvas of
// 1280x720 units, letterboxed into the window. Headless it keeps a software canvas of
// 1280x720 pixels and draws only when a screenshot is asked for.
//
// Registers itself with the engine for its lifetime, so it must go before the engine
// does. The engine's vertical-sync switch (Time::vsync) is followed from frame to frame;
// create() sets it from the options.
class Renderer final : public Subsystem {
public:
    static constexpr float kCanvasWidth = 1280;
    static constexpr float kCanvasHeight = 720;
    // The font inside the game's data folder, and the system's copy when that has none.
    static constexpr const char* kFontFile = "fonts/DejaVuSansMono.ttf";
    static constexpr const char* kFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";

    struct Options {
        bool headless = false;
        bool vsync = true;
        std::string title = "arcflip";
    };

    // Null with a message in `error` when the video device or the window cannot be had.
    static std::unique_ptr<Renderer> create(Engine& engine, const Options& options, std::string& error);
    ~Renderer() override;
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Draws the current frame onto the canvas now, headless too, without showing it.
    // Headless, a canvas that already holds this very picture is left as it is.
    void draw();
    // The window lost its picture (uncovered, restored): the next frame draws and shows
    // it even when nothing in it changed. A window frame whose picture is the one shown
    // is otherwise neither drawn nor presented.
    void repaint();
    // Draws the current frame and writes it as a PNG (the canvas at its pixel size).
    bool screenshot(const std::string& pngPath, std::string& error);
    void toggleFullscreen();
    // Where the window is: its place and size in window points when not full screen (the
    // last such while it is), and whether it is full screen. All zero headless.
    struct Placement {
        int x = 0, y = 0, w = 0, h = 0;
        bool fullscreen = false;
    };
    Placement windowPlacement() const;
    // Puts the window back where a placement says. A place that no display shows any
    // more, or a size beyond the usable screen, is not taken: the window stays where it
    // opened (the size alone is taken when it fits). False when nothing was moved.
    bool placeWindow(const Placement& p);
    // The window's size changed: lays the letterbox out again.
    void handleResize();
    // Window coordinates (as mouse events give them) to canvas units, y up.
    Vec2 windowToCanvas(int x, int y) const;
    // A point of the window given as fractions of its width and height (as finger events
    // give them) to canvas units, y up. The one mapping through the letterbox: the mouse's
    // comes through here too.
    Vec2 windowFractionToCanvas(float fx, float fy) const;
    void* sdlWindow() const;  // SDL_Window*, null headless
    void windowSize(int& w, int& h) const;  // the window's size in window coordinates; 0 headless
    bool headless() const;
    const std::string& backendName() const;  // the SDL render driver in use

    // What the glyph atlas has done; lets checks see that a steady frame renders nothing.
    struct Stats {
        unsigned long long glyphsRendered = 0;
        std::size_t glyphsCached = 0;
        long long framesDrawn = 0;
    };
    Stats stats() const;

    // What a reader sees of the UI now: every shown UI object in drawing order, with its
    // box and, for a text, where its lines land as the next frame would draw them.
    struct UiPiece {
        const SceneObject* object = nullptr;
        int parent = -1;  // the nearest UI ancestor's piece, -1 for none
        UiRect::Rect area{};
        bool image = false;     // draws a filled box
        float alpha = 0;        // the box's opacity
        bool text = false;      // draws a text
        UiRect::Rect ink{};     // the text's lines, canvas units
        std::vector<std::string> lines;
        std::vector<bool> wrapped;  // per line: its paragraph took more than one line
        bool cut = false;           // a word wider than the box was broken
    };
    std::vector<UiPiece> uiPieces();

    // Where the object (by its first shape, or the first one under it) is drawn this frame: between its places at the last
    // two fixed steps, by the part of a step the game clock has run past the last one.
    // Its simulated place when it has no shape or no earlier step to come from.
    Vec3 drawnPosition(const SceneObject& o) const;

    void render(Engine& engine) override;
    void fixedStepDone(Engine& engine) override;
    void componentAdded(Component& c) override;
    void componentRemoved(Component& c) override;

    struct Impl;

private:
    explicit Renderer(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

// Reads a PNG as RGBA8 rows from the top (screenshots, for checks and tools).
// Desktop only: the browser build reads no PNG.
bool readPng(const std::string& path, int& width, int& height, std::vector<unsigned char>& rgba, std::string& error);

}  // namespace af
