#pragma once
#include <SDL.h>

#include <array>
#include <cstddef>
#include <vector>

#include "platform/core/math.h"
#include "platform/render/components.h"
#include "platform/render/detail/colour_grade.h"

namespace af::detail {

// Turns shapes into one list of triangles in the target's pixels. Opaque and translucent
// runs are kept apart: the software rasterizer writes opaque triangles directly but
// needs a scratch surface for every blended one.
class ShapeBatch {
public:
    // Hardware blends opaque triangles at no extra cost, so it gets one draw call.
    void setSplitOpaque(bool split) { splitOpaque_ = split; }

    // `curve`, when given, maps every colour channel (the bloom's bright parts). A
    // translucent colour is mapped as what it adds over black, so that a faint veil of
    // white does not count as bright.
    void begin(Vec2 viewCentre, float pixelsPerUnit, int width, int height, const ColourGrade& grade,
               const std::array<Uint8, 256>* curve = nullptr);

    // `offset` and `turnDeg` move the shape from its object's place to where it is drawn.
    void add(const Shape& s, Vec2 offset = {0, 0}, float turnDeg = 0);

    bool empty() const { return indices_.empty(); }

    void draw(SDL_Renderer* r) const {
        if (!vertices_.empty()) drawWith(r, &vertices_.data()->color);
    }

private:
    struct Run {
        std::size_t firstIndex;
        bool opaque;
    };

    void drawWith(SDL_Renderer* r, const SDL_Color* colors, int colorStride = sizeof(SDL_Vertex)) const;
    SDL_Color mapped(SDL_Color c) const;
    void startRun(bool opaque);

    int vertexLocal(float x, float y) { return vertexPixel(m00_ * x + m01_ * y + tx_, m10_ * x + m11_ * y + ty_); }
    SDL_FPoint toPixel(Vec2 l) const { return {m00_ * l.x + m01_ * l.y + tx_, m10_ * l.x + m11_ * l.y + ty_}; }
    int vertexPixel(float x, float y) {
        vertices_.push_back({{x, y}, color_, {0, 0}});
        return static_cast<int>(vertices_.size()) - 1;
    }
    void tri(int a, int b, int c) {
        indices_.push_back(a);
        indices_.push_back(b);
        indices_.push_back(c);
    }
    void quad(int a, int b, int c, int d) {
        tri(a, b, c);
        tri(a, c, d);
    }

    void rect(Vec2 size, float band);
    void circle(float radius, float band, float maxScale);
    void polygon(const std::vector<Vec2>& pts);
    // Miter joins (clamped) so that segments meet without overlapping.
    void polyline(const std::vector<Vec2>& pts, float widthPx, bool closed);

    ColourGrade grade_;
    Vec2 centre_;
    float ppu_ = 1, halfW_ = 0, halfH_ = 0;
    float m00_ = 1, m01_ = 0, m10_ = 0, m11_ = 1, tx_ = 0, ty_ = 0;
    SDL_Color color_{255, 255, 255, 255};
    std::vector<SDL_Vertex> vertices_;
    std::vector<int> indices_;
    std::vector<Run> runs_;
    const std::array<Uint8, 256>* curve_ = nullptr;
    bool splitOpaque_ = true;
};

}  // namespace af::detail
