/*
 * Converts shapes to triangles in target pixels and draws them in the order they were added.
 * begin() sets the view, grade and curve and empties the lists, so it has to come before add().
 * For each shape add() stores a transform and a colour in members, which the geometry methods then
 * use for every vertex they push. Runs mark where the blend mode changes in the shared index list,
 * and drawWith() makes one draw call for each run that holds triangles.
 */
#include "platform/render/detail/shape_batch.h"

#include <algorithm>
#include <cmath>

#include "platform/core/object.h"
#include "platform/render/detail/sdl_util.h"

namespace af::detail {

// The grade is copied but `curve` is kept as a pointer, so the table must live until the last
// add() of this batch.
void ShapeBatch::begin(Vec2 viewCentre, float pixelsPerUnit, int width, int height, const ColourGrade& grade,
                       const std::array<Uint8, 256>* curve) {
    grade_ = grade;
    curve_ = curve;
    centre_ = viewCentre;
    ppu_ = pixelsPerUnit;
    halfW_ = width * 0.5f;
    halfH_ = height * 0.5f;
    vertices_.clear();
    indices_.clear();
    runs_.clear();
}

void ShapeBatch::add(const Shape& s, Vec2 offset, float turnDeg) {
    SDL_Color col = toSdl(grade_.apply(s.color));
    // A colour whose alpha rounds to 0 would leave no mark. Leaving here also keeps mapped() from
    // dividing by a zero alpha.
    if (col.a == 0) return;
    if (curve_) col = mapped(col);
    const SceneObject& o = s.object();
    const Vec3 at = o.position();
    const Vec2 p{at.x + offset.x, at.y + offset.y};
    const Vec3 sc = o.lossyScale();
    const float rad = (o.rotation() + turnDeg) * kDegToRad;
    const float c = std::cos(rad), sn = std::sin(rad);
    // Scale, then rotation, then pixels per unit. The second row is negated because y points up in
    // the world and down in the target: unrotated, at scale 1 and 100 pixels per unit, local (1,
    // 2) lands 100 pixels right of and 200 above the shape's origin.
    m00_ = c * sc.x * ppu_;
    m01_ = -sn * sc.y * ppu_;
    m10_ = -sn * sc.x * ppu_;
    m11_ = -c * sc.y * ppu_;
    // The view centre falls on the middle of the target.
    tx_ = halfW_ + (p.x - centre_.x) * ppu_;
    ty_ = halfH_ - (p.y - centre_.y) * ppu_;
    color_ = col;
    // Without splitting every shape counts as opaque here, which gives a single run. With it,
    // opaque, opaque, translucent, opaque makes three runs, since merging across the translucent
    // one would change what covers what.
    startRun(!splitOpaque_ || col.a == 255);
    // Lines are widened in pixels, so uneven scales are averaged: thickness 0.1 at 100 pixels per
    // unit and scale (1, 3) gives 20 pixels.
    const float linePx = s.thickness * ppu_ * (std::fabs(sc.x) + std::fabs(sc.y)) * 0.5f;
    switch (s.kind) {
    // A band of -1 asks for a filled shape.
    case ShapeKind::Rect: rect(s.size, s.outline ? s.thickness : -1); break;
    case ShapeKind::Circle: circle(s.radius, s.outline ? s.thickness : -1, std::max(std::fabs(sc.x), std::fabs(sc.y))); break;
    case ShapeKind::Polygon:
        if (s.outline)
            polyline(s.pointList(), linePx, true);
        else
            polygon(s.pointList());
        break;
    case ShapeKind::Line: polyline(s.pointList(), linePx, false); break;
    }
}

void ShapeBatch::drawWith(SDL_Renderer* r, const SDL_Color* colors, int colorStride) const {
    if (vertices_.empty()) return;
    for (std::size_t i = 0; i < runs_.size(); ++i) {
        const Run& run = runs_[i];
        const std::size_t end = i + 1 < runs_.size() ? runs_[i + 1].firstIndex : indices_.size();
        // add() opens a run before the shape has made any triangle, so a shape too small or with
        // too few points can leave an empty one.
        if (end <= run.firstIndex) continue;
        // Geometry without a texture takes the renderer's draw blend mode. An unsplit run may hold
        // translucent shapes despite its flag, so it is blended.
        SDL_SetRenderDrawBlendMode(r, run.opaque && splitOpaque_ ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        SDL_RenderGeometryRaw(r, nullptr, &vertices_.data()->position.x, sizeof(SDL_Vertex), colors, colorStride,
                              nullptr, 0, static_cast<int>(vertices_.size()), indices_.data() + run.firstIndex,
                              static_cast<int>(end - run.firstIndex), sizeof(int));
    }
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
}

// Looks up the colour times its alpha and divides the result by the alpha, which blending
// multiplies back in. White at alpha 51 reads curve[51]; if that is 10, the channel becomes 50 and
// adds 10 when blended. The cap at 255 covers a curve value above the alpha.
SDL_Color ShapeBatch::mapped(SDL_Color c) const {
    const auto& curve = *curve_;
    if (c.a == 255) return {curve[c.r], curve[c.g], curve[c.b], 255};
    const unsigned a = c.a;
    auto map = [&](Uint8 v) {
        return static_cast<Uint8>(std::min<unsigned>(255, curve[(v * a + 127) / 255] * 255u / a));
    };
    return {map(c.r), map(c.g), map(c.b), c.a};
}

void ShapeBatch::startRun(bool opaque) {
    if (runs_.empty() || runs_.back().opaque != opaque) runs_.push_back({indices_.size(), opaque});
}

void ShapeBatch::rect(Vec2 size, float band) {
    const float hx = size.x * 0.5f, hy = size.y * 0.5f;
    const int a = vertexLocal(-hx, -hy), b = vertexLocal(hx, -hy), c = vertexLocal(hx, hy), d = vertexLocal(-hx, hy);
    // A band that would meet itself in the middle fills the rectangle: a 4 by 1 shape with a band
    // of 0.5 has no hole left.
    if (band < 0 || band * 2 >= std::min(std::fabs(size.x), std::fabs(size.y))) {
        quad(a, b, c, d);
        return;
    }
    const float ix = hx - band, iy = hy - band;
    const int e = vertexLocal(-ix, -iy), f = vertexLocal(ix, -iy), g = vertexLocal(ix, iy), h = vertexLocal(-ix, iy);
    // The four sides meet along the corner diagonals without overlapping, so a translucent outline
    // is not denser at its corners.
    quad(a, b, f, e);
    quad(b, c, g, f);
    quad(c, d, h, g);
    quad(d, a, e, h);
}

// `maxScale` is the larger axis scale, so a stretched circle gets enough segments for its longer
// side. A radius of 100 pixels gives 45 of them.
void ShapeBatch::circle(float radius, float band, float maxScale) {
    const float rPx = std::fabs(radius) * maxScale * ppu_;
    if (rPx < 0.25f) return;
    // As few segments as keep the edge within a quarter pixel of the true circle.
    const int n = std::clamp(static_cast<int>(std::ceil(3.14159265f / std::acos(std::max(1 - 0.25f / rPx, -1.0f)))), 8, 128);
    // Steps round the circle by a fixed rotation instead of a cosine a vertex.
    const float step = 2.0f * 3.14159265358979323846f / static_cast<float>(n);
    const float cs = std::cos(step), ss = std::sin(step);
    const bool ring = band > 0 && band < std::fabs(radius);
    const float inner = ring ? std::fabs(radius) - band : 0;
    float ux = 1, uy = 0;
    const int first = static_cast<int>(vertices_.size());
    // A filled circle puts its centre first and the rim after it. A ring has no centre and
    // alternates outer and inner points, hence the steps of two below.
    const int centre = ring ? -1 : vertexLocal(0, 0);
    for (int i = 0; i < n; ++i) {
        vertexLocal(ux * radius, uy * radius);
        if (ring) vertexLocal(ux * inner, uy * inner);
        // Held aside because the next line still needs the old ux.
        const float nx = ux * cs - uy * ss;
        uy = ux * ss + uy * cs;
        ux = nx;
    }
    const int base = ring ? first : first + 1;
    for (int i = 0; i < n; ++i) {
        const int j = (i + 1) % n;
        if (ring)
            quad(base + 2 * i, base + 2 * j, base + 2 * j + 1, base + 2 * i + 1);
        else
            tri(centre, base + i, base + j);
    }
}

void ShapeBatch::polygon(const std::vector<Vec2>& pts) {
    if (pts.size() < 3) return;
    const int first = static_cast<int>(vertices_.size());
    for (const Vec2& q : pts) vertexLocal(q.x, q.y);
    // A fan from the first point, which suits convex outlines.
    for (int i = 1; i + 1 < static_cast<int>(pts.size()); ++i) tri(first, first + i, first + i + 1);
}

// Each point gives one vertex on either side of the line, shared by the segments that meet there.
// Offsets are made in pixels, so the width does not stretch with the shape's scale.
void ShapeBatch::polyline(const std::vector<Vec2>& pts, float widthPx, bool closed) {
    const int n = static_cast<int>(pts.size());
    if (n < 2 || widthPx <= 0) return;
    const float half = widthPx * 0.5f;
    const int first = static_cast<int>(vertices_.size());
    auto dirOf = [&](int a, int b) {
        const SDL_FPoint p = toPixel(pts[a]), q = toPixel(pts[b]);
        float dx = q.x - p.x, dy = q.y - p.y;
        const float len = std::sqrt(dx * dx + dy * dy);
        if (len < 1e-6f) return SDL_FPoint{0, 0};
        return SDL_FPoint{dx / len, dy / len};
    };
    for (int i = 0; i < n; ++i) {
        const bool hasPrev = closed || i > 0;
        const bool hasNext = closed || i + 1 < n;
        SDL_FPoint din = hasPrev ? dirOf((i - 1 + n) % n, i) : SDL_FPoint{0, 0};
        SDL_FPoint dout = hasNext ? dirOf(i, (i + 1) % n) : SDL_FPoint{0, 0};
        // The ends of an open line have one neighbour, whose direction serves for both and makes a
        // square end.
        if (!hasPrev) din = dout;
        if (!hasNext) dout = din;
        float nx = -(din.y + dout.y), ny = din.x + dout.x;
        float len = std::sqrt(nx * nx + ny * ny);
        float scale = half;
        // The directions cancel when the line doubles back on itself, leaving no bisector; the
        // outgoing segment's normal stands in, or a fixed one if that has no length either.
        if (len < 1e-4f) {
            nx = -dout.y;
            ny = dout.x;
            len = std::sqrt(nx * nx + ny * ny);
            if (len < 1e-6f) {
                nx = 0;
                ny = 1;
                len = 1;
            }
        } else {
            // 1 / cos(half the turn), kept from spiking at sharp corners.
            const float dot = (nx / len) * -dout.y + (ny / len) * dout.x;
            // A right-angle turn gives 0.707 and lengthens the offset 1.41 times. The floor of 0.5
            // stops it at twice the half width, reached at a turn of 120 degrees.
            scale = half / std::max(std::fabs(dot), 0.5f);
        }
        nx = nx / len * scale;
        ny = ny / len * scale;
        const SDL_FPoint p = toPixel(pts[i]);
        vertexPixel(p.x + nx, p.y + ny);
        vertexPixel(p.x - nx, p.y - ny);
    }
    const int segments = closed ? n : n - 1;
    for (int i = 0; i < segments; ++i) {
        const int a = first + 2 * i, b = first + 2 * ((i + 1) % n);
        quad(a, b, b + 1, a + 1);
    }
}

}  // namespace af::detail
