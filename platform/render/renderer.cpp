#include "platform/render/renderer.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/core/log.h"
#include "platform/render/ui_input.h"

namespace af {

namespace {

constexpr int kCanvasW = static_cast<int>(Renderer::kCanvasWidth);
constexpr int kCanvasH = static_cast<int>(Renderer::kCanvasHeight);

Uint8 channel(float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }
SDL_Color toSdl(Color c) { return {channel(c.r), channel(c.g), channel(c.b), channel(c.a)}; }

void logSdl(std::string_view what) { Log::write(std::string("render: ") + std::string(what) + ": " + SDL_GetError()); }

SDL_Texture* makeTarget(SDL_Renderer* r, int w, int h, SDL_ScaleMode scale) {
    SDL_Texture* t = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
    if (!t) {
        logSdl("render target");
        return nullptr;
    }
    SDL_SetTextureScaleMode(t, scale);
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    return t;
}

void destroy(SDL_Texture*& t) {
    if (t) SDL_DestroyTexture(t);
    t = nullptr;
}

// Copies a whole texture onto the current target with a blend mode and a modulation.
void blit(SDL_Renderer* r, SDL_Texture* t, SDL_BlendMode mode, const SDL_Rect* dst = nullptr, Uint8 mod = 255,
          Uint8 alpha = 255) {
    SDL_SetTextureBlendMode(t, mode);
    SDL_SetTextureColorMod(t, mod, mod, mod);
    SDL_SetTextureAlphaMod(t, alpha);
    SDL_RenderCopy(r, t, nullptr, dst);
}

// ---------------------------------------------------------------- shapes

// The colour part of the post effect. Cameras draw flat colours only, so saturation and
// tint are exact when applied to each colour before drawing, and cost nothing per pixel.
struct ColourGrade {
    bool on = false;
    float saturation = 1;
    float tr = 1, tg = 1, tb = 1;

    static ColourGrade of(const PostEffect& fx) {
        ColourGrade g;
        g.on = true;
        g.saturation = std::max(fx.saturation, 0.0f);
        const float a = std::clamp(fx.tint.a, 0.0f, 1.0f);
        g.tr = 1 + (std::max(fx.tint.r, 0.0f) - 1) * a;
        g.tg = 1 + (std::max(fx.tint.g, 0.0f) - 1) * a;
        g.tb = 1 + (std::max(fx.tint.b, 0.0f) - 1) * a;
        return g;
    }

    Color apply(Color c) const {
        if (!on) return c;
        const float luma = 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b;
        return {(luma + (c.r - luma) * saturation) * tr, (luma + (c.g - luma) * saturation) * tg,
                (luma + (c.b - luma) * saturation) * tb, c.a};
    }
};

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
               const std::array<Uint8, 256>* curve = nullptr) {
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

    void add(const Shape& s) {
        SDL_Color col = toSdl(grade_.apply(s.color));
        if (col.a == 0) return;
        if (curve_) col = mapped(col);
        const SceneObject& o = s.object();
        const Vec3 p = o.position();
        const Vec3 sc = o.lossyScale();
        const float rad = o.rotation() * kDegToRad;
        const float c = std::cos(rad), sn = std::sin(rad);
        m00_ = c * sc.x * ppu_;
        m01_ = -sn * sc.y * ppu_;
        m10_ = -sn * sc.x * ppu_;
        m11_ = -c * sc.y * ppu_;
        tx_ = halfW_ + (p.x - centre_.x) * ppu_;
        ty_ = halfH_ - (p.y - centre_.y) * ppu_;
        color_ = col;
        startRun(!splitOpaque_ || col.a == 255);
        const float linePx = s.thickness * ppu_ * (std::fabs(sc.x) + std::fabs(sc.y)) * 0.5f;
        switch (s.kind) {
        case ShapeKind::Rect: rect(s.size, s.outline ? s.thickness : -1); break;
        case ShapeKind::Circle: circle(s.radius, s.outline ? s.thickness : -1, std::max(std::fabs(sc.x), std::fabs(sc.y))); break;
        case ShapeKind::Polygon:
            if (s.outline)
                polyline(s.points, linePx, true);
            else
                polygon(s.points);
            break;
        case ShapeKind::Line: polyline(s.points, linePx, false); break;
        }
    }

    bool empty() const { return indices_.empty(); }

    void draw(SDL_Renderer* r) const {
        if (!vertices_.empty()) drawWith(r, &vertices_.data()->color);
    }

private:
    struct Run {
        std::size_t firstIndex;
        bool opaque;
    };

    void drawWith(SDL_Renderer* r, const SDL_Color* colors, int colorStride = sizeof(SDL_Vertex)) const {
        if (vertices_.empty()) return;
        for (std::size_t i = 0; i < runs_.size(); ++i) {
            const Run& run = runs_[i];
            const std::size_t end = i + 1 < runs_.size() ? runs_[i + 1].firstIndex : indices_.size();
            if (end <= run.firstIndex) continue;
            SDL_SetRenderDrawBlendMode(r, run.opaque && splitOpaque_ ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
            SDL_RenderGeometryRaw(r, nullptr, &vertices_.data()->position.x, sizeof(SDL_Vertex), colors, colorStride,
                                  nullptr, 0, static_cast<int>(vertices_.size()), indices_.data() + run.firstIndex,
                                  static_cast<int>(end - run.firstIndex), sizeof(int));
        }
        SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
    }

    SDL_Color mapped(SDL_Color c) const {
        const auto& curve = *curve_;
        if (c.a == 255) return {curve[c.r], curve[c.g], curve[c.b], 255};
        const unsigned a = c.a;
        auto map = [&](Uint8 v) {
            return static_cast<Uint8>(std::min<unsigned>(255, curve[(v * a + 127) / 255] * 255u / a));
        };
        return {map(c.r), map(c.g), map(c.b), c.a};
    }

    void startRun(bool opaque) {
        if (runs_.empty() || runs_.back().opaque != opaque) runs_.push_back({indices_.size(), opaque});
    }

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

    void rect(Vec2 size, float band) {
        const float hx = size.x * 0.5f, hy = size.y * 0.5f;
        const int a = vertexLocal(-hx, -hy), b = vertexLocal(hx, -hy), c = vertexLocal(hx, hy), d = vertexLocal(-hx, hy);
        if (band < 0 || band * 2 >= std::min(std::fabs(size.x), std::fabs(size.y))) {
            quad(a, b, c, d);
            return;
        }
        const float ix = hx - band, iy = hy - band;
        const int e = vertexLocal(-ix, -iy), f = vertexLocal(ix, -iy), g = vertexLocal(ix, iy), h = vertexLocal(-ix, iy);
        quad(a, b, f, e);
        quad(b, c, g, f);
        quad(c, d, h, g);
        quad(d, a, e, h);
    }

    void circle(float radius, float band, float maxScale) {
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
        const int centre = ring ? -1 : vertexLocal(0, 0);
        for (int i = 0; i < n; ++i) {
            vertexLocal(ux * radius, uy * radius);
            if (ring) vertexLocal(ux * inner, uy * inner);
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

    void polygon(const std::vector<Vec2>& pts) {
        if (pts.size() < 3) return;
        const int first = static_cast<int>(vertices_.size());
        for (const Vec2& q : pts) vertexLocal(q.x, q.y);
        for (int i = 1; i + 1 < static_cast<int>(pts.size()); ++i) tri(first, first + i, first + i + 1);
    }

    // Miter joins (clamped) so that segments meet without overlapping.
    void polyline(const std::vector<Vec2>& pts, float widthPx, bool closed) {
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
            if (!hasPrev) din = dout;
            if (!hasNext) dout = din;
            float nx = -(din.y + dout.y), ny = din.x + dout.x;
            float len = std::sqrt(nx * nx + ny * ny);
            float scale = half;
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

// ---------------------------------------------------------------- text

// Text from a glyph atlas: each glyph is rendered once per pixel size into a shared
// texture, and every text of the frame becomes quads of it, drawn in one call. A steady
// frame renders no glyph and allocates nothing; colour and alpha ride on the vertices.
class TextPainter {
public:
    ~TextPainter() { clear(); }

    void setSoftware(bool software) { software_ = software; }

    bool open(std::string& error) {
        if (!face(32)) {
            error = std::string("cannot open the font ") + Renderer::kFontPath + ": " + TTF_GetError();
            return false;
        }
        return true;
    }

    // Forgets the atlas (the canvas changed size, or the atlas is full).
    void clearGlyphs() {
        for (auto& p : pages_) destroy(p.texture);
        pages_.clear();
        glyphs_.clear();
        quads_.clear();
    }

    void clear() {
        clearGlyphs();
        for (auto& f : faces_) TTF_CloseFont(f.font);
        faces_.clear();
    }

    void beginFrame() {
        if (full_) {
            clearGlyphs();
            full_ = false;
        }
    }

    // Lays `t` out in `rect` (pixels), its own size `scale` times smaller, and queues it.
    void add(SDL_Renderer* r, const Text& t, const SDL_FRect& rect, Vec2 scale, float pixelsPerUnit) {
        const int px = static_cast<int>(std::lround(t.fontSize * pixelsPerUnit));
        if (px < 1 || px > kMaxPixelSize) return;
        Face* f = face(px);
        if (!f) return;
        decode(t.text);
        if (codepoints_.empty()) return;
        const float kx = scale.x, ky = scale.y;
        const float width = rect.w / kx, height = rect.h / ky;  // the rect at the text's own size
        layout(r, *f, t.wrap ? width : 0);
        const int col = static_cast<int>(t.align) % 3;  // left, centre, right
        const int row = static_cast<int>(t.align) / 3;  // top, middle, bottom
        const float block = static_cast<float>(f->lineSkip * (static_cast<int>(lines_.size()) - 1) + f->height);
        float y = row == 0 ? 0 : (row == 1 ? (height - block) * 0.5f : height - block);
        const SDL_Color c = toSdl(t.color);
        const bool whole = kx == 1 && ky == 1;  // unscaled glyphs on whole pixels stay crisp
        for (const Line& line : lines_) {
            float x = col == 0 ? 0 : (col == 1 ? (width - line.width) * 0.5f : width - line.width);
            for (std::size_t i = line.begin; i < line.end; ++i) {
                const Glyph* g = glyphOf(r, *f, codepoints_[i]);
                if (!g) continue;
                if (g->page >= 0) {
                    float qx = rect.x + (x + g->dx) * kx, qy = rect.y + (y + g->dy) * ky;
                    if (whole) {
                        qx = std::round(qx);
                        qy = std::round(qy);
                    }
                    quads_.push_back({g->page, g->src, {qx, qy, g->src.w * kx, g->src.h * ky}, c});
                }
                x += static_cast<float>(g->advance);
            }
            y += static_cast<float>(f->lineSkip);
        }
    }

    bool pending() const { return !quads_.empty(); }

    // Draws what was queued, page by page in the order queued.
    void flush(SDL_Renderer* r) {
        if (quads_.empty()) return;
        for (std::size_t p = 0; p < pages_.size(); ++p) {
            SDL_Texture* tex = pages_[p].texture;
            SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
            if (software_) {
                // Software copies rectangles fast and textured triangles slowly.
                for (const Quad& q : quads_) {
                    if (q.page != static_cast<int>(p)) continue;
                    SDL_SetTextureColorMod(tex, q.color.r, q.color.g, q.color.b);
                    SDL_SetTextureAlphaMod(tex, q.color.a);
                    SDL_RenderCopyF(r, tex, &q.src, &q.dst);
                }
                SDL_SetTextureColorMod(tex, 255, 255, 255);
                SDL_SetTextureAlphaMod(tex, 255);
                continue;
            }
            vertices_.clear();
            indices_.clear();
            for (const Quad& q : quads_) {
                if (q.page != static_cast<int>(p)) continue;
                const float u0 = q.src.x / kPageSizeF, v0 = q.src.y / kPageSizeF;
                const float u1 = (q.src.x + q.src.w) / kPageSizeF, v1 = (q.src.y + q.src.h) / kPageSizeF;
                const int base = static_cast<int>(vertices_.size());
                vertices_.push_back({{q.dst.x, q.dst.y}, q.color, {u0, v0}});
                vertices_.push_back({{q.dst.x + q.dst.w, q.dst.y}, q.color, {u1, v0}});
                vertices_.push_back({{q.dst.x + q.dst.w, q.dst.y + q.dst.h}, q.color, {u1, v1}});
                vertices_.push_back({{q.dst.x, q.dst.y + q.dst.h}, q.color, {u0, v1}});
                for (int k : {0, 1, 2, 0, 2, 3}) indices_.push_back(base + k);
            }
            if (!indices_.empty())
                SDL_RenderGeometry(r, tex, vertices_.data(), static_cast<int>(vertices_.size()), indices_.data(),
                                   static_cast<int>(indices_.size()));
        }
        quads_.clear();
    }

    unsigned long long glyphsRendered() const { return rendered_; }
    std::size_t glyphsCached() const { return glyphs_.size(); }

private:
    static constexpr int kPageSize = 1024;
    static constexpr float kPageSizeF = static_cast<float>(kPageSize);
    static constexpr int kMaxPages = 8;
    static constexpr int kMaxPixelSize = 400;

    struct Face {
        int px;
        TTF_Font* font;
        int lineSkip, height, ascent;
    };
    struct Glyph {
        int page = -1;  // -1: nothing to draw (a space)
        SDL_Rect src{0, 0, 0, 0};
        int advance = 0;
        int dx = 0, dy = 0;  // where the rendered cell starts, from the pen and the line top
    };
    struct Page {
        SDL_Texture* texture = nullptr;
        int x = 1, y = 1, rowHeight = 0;  // the shelf being filled
    };
    struct Quad {
        int page;
        SDL_Rect src;
        SDL_FRect dst;
        SDL_Color color;
    };
    struct Line {
        std::size_t begin, end;  // code points; trailing spaces left out
        float width;
    };

    Face* face(int px) {
        for (auto& f : faces_)
            if (f.px == px) return &f;
        TTF_Font* font = TTF_OpenFont(Renderer::kFontPath, px);
        if (!font) return nullptr;
        faces_.push_back({px, font, TTF_FontLineSkip(font), TTF_FontHeight(font), TTF_FontAscent(font)});
        return &faces_.back();
    }

    // UTF-8 to code points; bytes that are not UTF-8 become U+FFFD.
    void decode(const std::string& s) {
        codepoints_.clear();
        auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
        for (std::size_t i = 0; i < s.size();) {
            const unsigned char b = byte(i);
            int n;
            char32_t cp;
            if (b < 0x80) {
                n = 0;
                cp = b;
            } else if ((b >> 5) == 6) {
                n = 1;
                cp = b & 0x1F;
            } else if ((b >> 4) == 14) {
                n = 2;
                cp = b & 0x0F;
            } else if ((b >> 3) == 30) {
                n = 3;
                cp = b & 0x07;
            } else {
                codepoints_.push_back(0xFFFD);
                ++i;
                continue;
            }
            bool ok = i + n < s.size();
            for (int k = 1; ok && k <= n; ++k) {
                ok = (byte(i + k) & 0xC0) == 0x80;
                cp = (cp << 6) | (byte(i + k) & 0x3F);
            }
            if (!ok) {
                codepoints_.push_back(0xFFFD);
                ++i;
                continue;
            }
            codepoints_.push_back(cp);
            i += static_cast<std::size_t>(n) + 1;
        }
    }

    // Greedy lines: '\n' breaks, and with a width words move to the next line (a word
    // wider than the line is cut where it overflows).
    void layout(SDL_Renderer* r, Face& f, float wrapWidth) {
        lines_.clear();
        std::size_t begin = 0, lastSpace = SIZE_MAX;
        float width = 0;
        auto finish = [&](std::size_t end) {
            std::size_t e = end;
            float w = 0;
            while (e > begin && codepoints_[e - 1] == U' ') --e;
            for (std::size_t i = begin; i < e; ++i)
                if (const Glyph* g = glyphOf(r, f, codepoints_[i])) w += static_cast<float>(g->advance);
            lines_.push_back({begin, e, w});
        };
        for (std::size_t i = 0; i < codepoints_.size(); ++i) {
            const char32_t cp = codepoints_[i];
            if (cp == U'\n') {
                finish(i);
                begin = i + 1;
                lastSpace = SIZE_MAX;
                width = 0;
                continue;
            }
            const Glyph* g = glyphOf(r, f, cp);
            const float advance = g ? static_cast<float>(g->advance) : 0;
            if (wrapWidth > 0 && cp != U' ' && width + advance > wrapWidth + 0.5f && i > begin) {
                if (lastSpace != SIZE_MAX) {
                    finish(lastSpace);
                    begin = lastSpace + 1;
                } else {
                    finish(i);
                    begin = i;
                }
                lastSpace = SIZE_MAX;
                width = 0;
                for (std::size_t k = begin; k < i; ++k)
                    if (const Glyph* h = glyphOf(r, f, codepoints_[k])) width += static_cast<float>(h->advance);
            }
            if (cp == U' ') lastSpace = i;
            width += advance;
        }
        finish(codepoints_.size());
    }

    const Glyph* glyphOf(SDL_Renderer* r, Face& f, char32_t cp) {
        if (cp < 0x20 || cp == 0x7F) cp = U' ';  // controls take a blank cell
        const std::uint64_t key = (static_cast<std::uint64_t>(f.px) << 32) | cp;
        if (auto it = glyphs_.find(key); it != glyphs_.end()) return &it->second;
        if (full_) return nullptr;
        Glyph g;
        int minx, maxx, miny, maxy;
        if (TTF_GlyphMetrics32(f.font, cp, &minx, &maxx, &miny, &maxy, &g.advance) != 0) {
            g.advance = 0;
        } else {
            // A glyph rendered alone starts where its ink does when that is left of the
            // pen or above the ascent; box-drawing strokes reach past their cells to join.
            g.dx = std::min(0, minx);
            g.dy = -std::max(0, maxy - f.ascent);
        }
        if (cp != U' ') {
            ++rendered_;
            if (SDL_Surface* s = TTF_RenderGlyph32_Blended(f.font, cp, SDL_Color{255, 255, 255, 255})) {
                if (!place(r, *s, g)) {
                    SDL_FreeSurface(s);
                    full_ = true;  // cleared at the next frame; this one goes without
                    return nullptr;
                }
                SDL_FreeSurface(s);
            }
        }
        return &glyphs_.emplace(key, g).first->second;
    }

    // Shelf packing with a pixel between glyphs, so that filtering never bleeds.
    // Only the inked part of the cell is kept: fewer pixels to blend when drawing.
    bool place(SDL_Renderer* r, SDL_Surface& s, Glyph& g) {
        if (s.format->format != SDL_PIXELFORMAT_ARGB8888 || SDL_MUSTLOCK(&s)) return true;  // not expected
        int x0 = s.w, y0 = s.h, x1 = -1, y1 = -1;
        for (int y = 0; y < s.h; ++y) {
            const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s.pixels) + y * s.pitch);
            for (int x = 0; x < s.w; ++x)
                if (row[x] >> 24) {
                    x0 = std::min(x0, x);
                    x1 = std::max(x1, x);
                    y0 = std::min(y0, y);
                    y1 = std::max(y1, y);
                }
        }
        if (x1 < 0) return true;  // blank
        const int w = x1 - x0 + 1, h = y1 - y0 + 1;
        if (w + 2 > kPageSize || h + 2 > kPageSize) return true;  // too big to keep: not drawn
        const void* ink = static_cast<const Uint8*>(s.pixels) + y0 * s.pitch + x0 * 4;
        for (int attempt = 0; attempt < 2; ++attempt) {
            if (!pages_.empty()) {
                Page& p = pages_.back();
                if (p.x + w + 1 > kPageSize) {
                    p.x = 1;
                    p.y += p.rowHeight + 1;
                    p.rowHeight = 0;
                }
                if (p.y + h + 1 <= kPageSize) {
                    g.page = static_cast<int>(pages_.size()) - 1;
                    g.src = {p.x, p.y, w, h};
                    g.dx += x0;
                    g.dy += y0;
                    SDL_UpdateTexture(p.texture, &g.src, ink, s.pitch);
                    p.x += w + 1;
                    p.rowHeight = std::max(p.rowHeight, h);
                    return true;
                }
            }
            if (static_cast<int>(pages_.size()) >= kMaxPages) return false;
            Page page;
            page.texture = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, kPageSize, kPageSize);
            if (!page.texture) {
                logSdl("glyph atlas");
                return false;
            }
            blank_.assign(static_cast<std::size_t>(kPageSize) * kPageSize * 4, 0);
            SDL_UpdateTexture(page.texture, nullptr, blank_.data(), kPageSize * 4);
            blank_.clear();
            blank_.shrink_to_fit();
            SDL_SetTextureScaleMode(page.texture, SDL_ScaleModeLinear);
            pages_.push_back(page);
        }
        return false;
    }

    bool software_ = false;
    bool full_ = false;
    std::vector<Face> faces_;
    std::unordered_map<std::uint64_t, Glyph> glyphs_;
    std::vector<Page> pages_;
    std::vector<Quad> quads_;
    std::vector<char32_t> codepoints_;
    std::vector<Line> lines_;
    std::vector<SDL_Vertex> vertices_;
    std::vector<int> indices_;
    std::vector<unsigned char> blank_;
    unsigned long long rendered_ = 0;
};

// ---------------------------------------------------------------- post effect

// Bloom and vignette out of renderer operations only, paid once per pixel of the
// destination. Every step reads what the step before drew, so a threaded rasterizer waits
// at each, and the steps are few. The camera's shapes are drawn a second time, at a
// quarter of the size and with each colour raised to a power, so that bright parts
// survive and dim ones fall away; offset additive copies of that at an eighth of the size
// blur it into the glow, whose alpha holds the vignette. One full-size pass then takes
// (destination + glow) * vignette; where the renderer cannot compose that blend
// (software), it takes two.
class PostChain {
public:
    ~PostChain() { clear(); }

    void open(SDL_Renderer* r) {
        final_ = SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_SRC_ALPHA, SDL_BLENDFACTOR_SRC_ALPHA,
                                            SDL_BLENDOPERATION_ADD, SDL_BLENDFACTOR_ZERO, SDL_BLENDFACTOR_ONE,
                                            SDL_BLENDOPERATION_ADD);
        byAlpha_ = SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_ZERO, SDL_BLENDFACTOR_SRC_ALPHA, SDL_BLENDOPERATION_ADD,
                                              SDL_BLENDFACTOR_ZERO, SDL_BLENDFACTOR_ONE, SDL_BLENDOPERATION_ADD);
        SDL_Texture* probe = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, 1, 1);
        onePass_ = probe && SDL_SetTextureBlendMode(probe, final_) == 0 && SDL_SetTextureBlendMode(probe, byAlpha_) == 0;
        destroy(probe);
    }

    void clear() {
        for (auto& t : targets_)
            for (SDL_Texture** each : {&t.bright, &t.glow}) destroy(*each);
        targets_.clear();
        destroy(vignette_);
        vignetteStrength_ = -1;
    }

    // The colour curve of the bright parts, x^1 (all of it glows) to x^6 (only the
    // brightest) by the threshold.
    const std::array<Uint8, 256>& curveFor(float threshold) {
        const float power = 1 + 5 * std::clamp(threshold, 0.0f, 1.0f);
        if (power != curvePower_) {
            for (int i = 0; i < 256; ++i) curve_[i] = channel(std::pow(i / 255.0f, power));
            curvePower_ = power;
        }
        return curve_;
    }
    // Where the bright parts are drawn: a quarter of the destination's size.
    static int brightSize(int size) { return std::max(1, size / 4); }

    // The camera has drawn on `dest` (null: the screen, within its viewport); `bright` is
    // its shapes again at a quarter of the size, through curveFor().
    void apply(SDL_Renderer* r, SDL_Texture* dest, int w, int h, const ShapeBatch& bright, bool clear,
               SDL_Color background, const PostEffect& fx) {
        Targets* t = targetsFor(r, w, h);
        if (!t) return;
        SDL_Texture* vignette = vignetteTexture(r, fx.vignette, w, h);
        const float intensity = std::min(std::max(fx.bloomIntensity, 0.0f), 4.0f);
        SDL_Texture* glow = nullptr;
        if (intensity > 0.004f) glow = bloom(r, *t, bright, clear, background, fx.bloomThreshold, onePass_ ? vignette : nullptr);
        SDL_SetRenderTarget(r, dest);
        if (glow && vignette && onePass_) {
            blit(r, glow, final_, nullptr, channel(std::min(intensity, 1.0f)));
            addGlow(r, glow, intensity - 1);
        } else {
            // The vignette holds its keep in alpha for the one-pass blend, in grey otherwise.
            if (vignette) blit(r, vignette, onePass_ ? byAlpha_ : SDL_BLENDMODE_MOD);
            if (glow) addGlow(r, glow, intensity);
        }
        if (glow) SDL_SetTextureColorMod(glow, 255, 255, 255);
        SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
    }

private:
    struct Targets {
        int w = 0, h = 0;
        SDL_Texture* bright = nullptr;  // a quarter of the size: the shapes' bright parts
        SDL_Texture* glow = nullptr;    // an eighth: blurred
        int ew = 1, eh = 1;
    };

    Targets* targetsFor(SDL_Renderer* r, int w, int h) {
        for (auto& t : targets_)
            if (t.w == w && t.h == h) return &t;
        Targets t;
        t.w = w;
        t.h = h;
        t.ew = std::max(1, w / 8);
        t.eh = std::max(1, h / 8);
        t.bright = makeTarget(r, brightSize(w), brightSize(h), SDL_ScaleModeLinear);
        t.glow = makeTarget(r, t.ew, t.eh, SDL_ScaleModeLinear);
        if (!t.bright || !t.glow) {
            for (SDL_Texture** each : {&t.bright, &t.glow}) destroy(*each);
            return nullptr;
        }
        targets_.push_back(t);
        return &targets_.back();
    }

    SDL_Texture* bloom(SDL_Renderer* r, Targets& t, const ShapeBatch& bright, bool clear, SDL_Color background,
                       float threshold, SDL_Texture* vignetteIntoAlpha) {
        const auto& curve = curveFor(threshold);
        SDL_SetRenderTarget(r, t.bright);
        if (clear)
            SDL_SetRenderDrawColor(r, curve[background.r], curve[background.g], curve[background.b], 255);
        else
            SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
        SDL_RenderClear(r);
        bright.draw(r);

        SDL_SetRenderTarget(r, t.glow);
        if (vignetteIntoAlpha) {
            blit(r, vignetteIntoAlpha, SDL_BLENDMODE_NONE);  // black, the vignette in alpha
        } else {
            SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
            SDL_RenderClear(r);
        }
        // A 3x3 tent, taps 1.5 eighths apart, as one draw of nine weighted quads; halving
        // the quarter on the way averages its 2x2 exactly.
        taps_.clear();
        tapIndices_.clear();
        const float w = static_cast<float>(t.ew), h = static_cast<float>(t.eh);
        for (int j = -1; j <= 1; ++j)
            for (int i = -1; i <= 1; ++i) {
                const int straight = (i == 0) + (j == 0);  // 2 centre, 1 edge, 0 corner
                const Uint8 weight = straight == 2 ? 64 : (straight == 1 ? 32 : 16);
                const SDL_Color c{weight, weight, weight, 255};
                const float x = i * kTapSpacing, y = j * kTapSpacing;
                const int base = static_cast<int>(taps_.size());
                taps_.push_back({{x, y}, c, {0, 0}});
                taps_.push_back({{x + w, y}, c, {1, 0}});
                taps_.push_back({{x + w, y + h}, c, {1, 1}});
                taps_.push_back({{x, y + h}, c, {0, 1}});
                for (int k : {0, 1, 2, 0, 2, 3}) tapIndices_.push_back(base + k);
            }
        SDL_SetTextureBlendMode(t.bright, SDL_BLENDMODE_ADD);
        SDL_SetTextureColorMod(t.bright, 255, 255, 255);
        SDL_SetTextureAlphaMod(t.bright, 255);
        SDL_RenderGeometry(r, t.bright, taps_.data(), static_cast<int>(taps_.size()), tapIndices_.data(),
                           static_cast<int>(tapIndices_.size()));
        return t.glow;
    }

    static void addGlow(SDL_Renderer* r, SDL_Texture* glow, float amount) {
        while (amount > 0.004f) {
            const float part = std::min(amount, 1.0f);
            blit(r, glow, SDL_BLENDMODE_ADD, nullptr, channel(part));
            amount -= part;
        }
    }

    // How much of the picture the vignette keeps; made once per strength, small, and
    // stretched smoothly.
    // Software stretches slowly, so it gets one the size of the destination.
    SDL_Texture* vignetteTexture(SDL_Renderer* r, float vignette, int destW, int destH) {
        const float strength = std::clamp(vignette, 0.0f, 1.0f);
        if (strength <= 0.001f) return nullptr;
        const int w = onePass_ ? 160 : destW, h = onePass_ ? 90 : destH;
        if (vignette_ && (w != vignetteW_ || h != vignetteH_)) destroy(vignette_);
        if (vignette_ && strength == vignetteStrength_) return vignette_;
        if (!vignette_) {
            vignetteW_ = w;
            vignetteH_ = h;
            vignette_ = SDL_CreateTexture(r, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, w, h);
            if (!vignette_) {
                logSdl("vignette texture");
                return nullptr;
            }
            SDL_SetTextureScaleMode(vignette_, SDL_ScaleModeLinear);
        }
        pixels_.resize(static_cast<std::size_t>(w) * h * 4);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const float nx = (x + 0.5f) / w * 2 - 1, ny = (y + 0.5f) / h * 2 - 1;
                const float d = std::sqrt(nx * nx + ny * ny) / std::sqrt(2.0f);
                float e = std::clamp((d - 0.35f) / 0.65f, 0.0f, 1.0f);
                e = e * e * (3 - 2 * e);
                const Uint8 keep = channel(1 - strength * e);
                unsigned char* p = &pixels_[(static_cast<std::size_t>(y) * w + x) * 4];
                // In alpha for the one-pass blend; as a grey to multiply by otherwise.
                p[0] = p[1] = p[2] = onePass_ ? 0 : keep;
                p[3] = keep;
            }
        SDL_UpdateTexture(vignette_, nullptr, pixels_.data(), w * 4);
        vignetteStrength_ = strength;
        return vignette_;
    }

    static constexpr float kTapSpacing = 1.5f;
    SDL_BlendMode final_ = SDL_BLENDMODE_INVALID, byAlpha_ = SDL_BLENDMODE_INVALID;
    std::array<Uint8, 256> curve_{};
    float curvePower_ = -1;
    std::vector<SDL_Vertex> taps_;
    std::vector<int> tapIndices_;
    bool onePass_ = false;
    std::vector<Targets> targets_;
    SDL_Texture* vignette_ = nullptr;
    int vignetteW_ = 0, vignetteH_ = 0;
    float vignetteStrength_ = -1;
    std::vector<unsigned char> pixels_;
};

}  // namespace

// ---------------------------------------------------------------- the renderer's state

struct TextureBackend {
    SDL_Texture* texture = nullptr;
    Renderer::Impl* owner = nullptr;
    unsigned version = 0;
};

struct Renderer::Impl {
    explicit Impl(Engine& e) : engine(e) {}
    ~Impl();

    bool open(const Options& o, std::string& error);
    void layout();
    void drawFrame();
    void clearScreen(SDL_Color c);
    void drawCameras();
    void drawUi();
    void drawImage(const Image& img, const SDL_FRect& r);
    void drawRawImage(const RawImage& img, const SDL_FRect& r);
    void drawText(const Text& t, const UiTree::Node& node, const SDL_FRect& r);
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
    SDL_Rect letterbox{0, 0, kCanvasW, kCanvasH};
    int outputW = 0, outputH = 0;

    struct ShapeEntry {
        Ref<Shape> shape;
        std::uint64_t seq;
    };
    struct CameraEntry {
        Ref<Camera> camera;
        std::uint64_t seq;
    };
    std::vector<ShapeEntry> shapes;
    std::vector<CameraEntry> cameras;
    UiTree ui;
    std::uint64_t nextSeq = 0;
    std::vector<Texture*> textures;  // those with a backend made here

    std::vector<std::pair<Shape*, std::uint64_t>> drawList;
    std::vector<std::pair<Camera*, std::uint64_t>> cameraList;
    ShapeBatch batch, brightBatch;
    TextPainter text;
    PostChain post;
    long long frameNo = 0;
    bool warnedTarget = false;
};

Texture::~Texture() {
    if (auto* b = static_cast<TextureBackend*>(backend)) b->owner->forget(*this);
}

Renderer::Impl::~Impl() {
    for (Texture* t : textures) {
        auto* b = static_cast<TextureBackend*>(t->backend);
        destroy(b->texture);
        delete b;
        t->backend = nullptr;
    }
    textures.clear();
    text.clear();
    post.clear();
    if (sdl) SDL_DestroyRenderer(sdl);
    if (window) SDL_DestroyWindow(window);
    if (surface) SDL_FreeSurface(surface);
    if (ttfInit) TTF_Quit();
    if (videoInit) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool Renderer::Impl::open(const Options& o, std::string& error) {
    options = o;
    vsync = o.vsync;
    if (o.headless) {
        surface = SDL_CreateRGBSurfaceWithFormat(0, kCanvasW, kCanvasH, 32, SDL_PIXELFORMAT_ARGB8888);
        if (!surface) {
            error = std::string("cannot make the headless canvas: ") + SDL_GetError();
            return false;
        }
        sdl = SDL_CreateSoftwareRenderer(surface);
        if (!sdl) {
            error = std::string("cannot make the software renderer: ") + SDL_GetError();
            return false;
        }
    } else {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            error = std::string("cannot start the video device: ") + SDL_GetError();
            return false;
        }
        videoInit = true;
        window = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kCanvasW, kCanvasH,
                                  SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
        if (!window) {
            error = std::string("cannot open the window: ") + SDL_GetError();
            return false;
        }
        SDL_SetWindowMinimumSize(window, 320, 180);
        const Uint32 sync = o.vsync ? SDL_RENDERER_PRESENTVSYNC : 0;
        sdl = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE | sync);
        if (!sdl) {
            Log::write(std::string("render: no accelerated renderer (") + SDL_GetError() + "), drawing in software");
            sdl = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE | sync);
        }
        if (!sdl) {
            error = std::string("cannot make a renderer: ") + SDL_GetError();
            return false;
        }
    }
    if (!SDL_RenderTargetSupported(sdl)) {
        error = "the renderer cannot draw into textures";
        return false;
    }
    if (TTF_Init() != 0) {
        error = std::string("cannot start the font engine: ") + TTF_GetError();
        return false;
    }
    ttfInit = true;
    std::string fontError;
    fontOk = text.open(fontError);
    if (!fontOk) Log::write("render: " + fontError + "; texts are not drawn");
    IMG_Init(IMG_INIT_PNG);
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(sdl, &info) == 0 && info.name) backend = info.name;
    if (!o.headless) Log::write("render: drawing with " + backend);
    software = backend == "software";
    text.setSoftware(software);
    post.open(sdl);
    batch.setSplitOpaque(software);
    brightBatch.setSplitOpaque(software);
    layout();
    return true;
}

// The canvas is drawn straight into the letterbox at its pixel size, so text stays sharp
// on big windows and no full-screen copy is needed.
void Renderer::Impl::layout() {
    int w = kCanvasW, h = kCanvasH;
    if (window && SDL_GetRendererOutputSize(sdl, &w, &h) != 0) {
        w = kCanvasW;
        h = kCanvasH;
    }
    if (w == outputW && h == outputH && canvasW > 0) return;
    outputW = std::max(w, 1);
    outputH = std::max(h, 1);
    const float s = std::min(outputW / Renderer::kCanvasWidth, outputH / Renderer::kCanvasHeight);
    const int lw = std::max(16, static_cast<int>(std::lround(Renderer::kCanvasWidth * s)));
    const int lh = std::max(9, static_cast<int>(std::lround(Renderer::kCanvasHeight * s)));
    letterbox = {(outputW - lw) / 2, (outputH - lh) / 2, lw, lh};
    if (lw != canvasW || lh != canvasH) {
        post.clear();
        text.clearGlyphs();
    }
    canvasW = lw;
    canvasH = lh;
    scale = lh / Renderer::kCanvasHeight;
}

SDL_Texture* Renderer::Impl::backendOf(Texture& t) {
    auto* b = static_cast<TextureBackend*>(t.backend);
    if (b && b->owner != this) return nullptr;  // made by another renderer
    if (b && (t.isRenderTarget() || b->version == t.version())) return b->texture;
    if (!b) {
        SDL_Texture* tex = nullptr;
        if (t.isRenderTarget()) {
            tex = makeTarget(sdl, t.width(), t.height(), SDL_ScaleModeLinear);
            if (tex) {
                SDL_Texture* previous = SDL_GetRenderTarget(sdl);
                SDL_SetRenderTarget(sdl, tex);
                SDL_SetRenderDrawColor(sdl, 0, 0, 0, 0);
                SDL_RenderClear(sdl);
                SDL_SetRenderTarget(sdl, previous);
            }
        } else {
            tex = SDL_CreateTexture(sdl, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, t.width(), t.height());
            if (tex) {
                SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
                SDL_SetTextureScaleMode(tex, SDL_ScaleModeNearest);
            } else {
                logSdl("texture");
            }
        }
        if (!tex) return nullptr;
        b = new TextureBackend{tex, this, t.version() - 1};
        t.backend = b;
        textures.push_back(&t);
    }
    if (!t.isRenderTarget() && b->version != t.version()) {
        SDL_UpdateTexture(b->texture, nullptr, t.pixels().data(), t.width() * 4);
        b->version = t.version();
    }
    return b->texture;
}

void Renderer::Impl::forget(Texture& t) {
    auto* b = static_cast<TextureBackend*>(t.backend);
    destroy(b->texture);
    delete b;
    t.backend = nullptr;
    std::erase(textures, &t);
}

// ---------------------------------------------------------------- a frame

// A whole-target clear is nearly free on every backend, where filling a rectangle
// is paid per pixel; the bars are painted back afterwards.
void Renderer::Impl::clearScreen(SDL_Color c) {
    SDL_RenderSetViewport(sdl, nullptr);
    SDL_SetRenderDrawColor(sdl, c.r, c.g, c.b, c.a);
    SDL_RenderClear(sdl);
    if (letterbox.w < outputW || letterbox.h < outputH) {
        const SDL_Rect bars[4] = {{0, 0, outputW, letterbox.y},
                                  {0, letterbox.y + letterbox.h, outputW, outputH - letterbox.y - letterbox.h},
                                  {0, 0, letterbox.x, outputH},
                                  {letterbox.x + letterbox.w, 0, outputW - letterbox.x - letterbox.w, outputH}};
        SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(sdl, 0, 0, 0, 255);
        SDL_RenderFillRects(sdl, bars, 4);
        SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_BLEND);
    }
    SDL_RenderSetViewport(sdl, &letterbox);
}

// Leaves the screen as the target, its viewport on the letterbox.
void Renderer::Impl::drawFrame() {
    ++frameNo;
    text.beginFrame();
    SDL_SetRenderTarget(sdl, nullptr);
    clearScreen({0, 0, 0, 255});
    drawCameras();
    SDL_SetRenderTarget(sdl, nullptr);  // back to the screen's own viewport
    drawUi();
}

void Renderer::Impl::drawCameras() {
    cameraList.clear();
    for (const auto& e : cameras)
        if (Camera* c = e.camera.get(); c && !c->destroyed() && c->object().activeInHierarchy())
            cameraList.push_back({c, e.seq});
    if (cameraList.empty()) return;
    std::sort(cameraList.begin(), cameraList.end(), [](const auto& a, const auto& b) {
        return a.first->depth != b.first->depth ? a.first->depth < b.first->depth : a.second < b.second;
    });
    drawList.clear();
    for (const auto& e : shapes)
        if (Shape* s = e.shape.get(); s && s->visible && !s->destroyed() && s->object().activeInHierarchy())
            drawList.push_back({s, e.seq});
    std::sort(drawList.begin(), drawList.end(), [](const auto& a, const auto& b) {
        return a.first->sortingOrder != b.first->sortingOrder ? a.first->sortingOrder < b.first->sortingOrder
                                                              : a.second < b.second;
    });
    for (const auto& [cam, seq] : cameraList) {
        SDL_Texture* dest = nullptr;  // the screen
        int w = canvasW, h = canvasH;
        if (cam->target) {
            if (!cam->target->isRenderTarget()) {
                if (!warnedTarget) Log::write("render: a camera's target is not a render target; skipped");
                warnedTarget = true;
                continue;
            }
            dest = backendOf(*cam->target);
            if (!dest) continue;
            w = cam->target->width();
            h = cam->target->height();
        }
        const PostEffect* fx = cam->object().get<PostEffect>();
        if (fx && !fx->enabled) fx = nullptr;
        const ColourGrade grade = fx ? ColourGrade::of(*fx) : ColourGrade{};
        const SDL_Color bg = toSdl(grade.apply(cam->background));
        SDL_SetRenderTarget(sdl, dest);
        if (cam->clear) {
            SDL_SetRenderDrawColor(sdl, bg.r, bg.g, bg.b, bg.a);
            if (dest) SDL_RenderClear(sdl);
            else clearScreen(bg);
        }
        const float half = std::max(std::fabs(cam->orthographicSize), 1e-4f);
        const Vec3 at = cam->object().position();
        const float ppu = h / (2 * half);
        batch.begin({at.x, at.y}, ppu, w, h, grade);
        // The bloom's bright parts: coarser, at a quarter of the size, through its curve.
        const int bw = PostChain::brightSize(w), bh = PostChain::brightSize(h);
        if (fx) brightBatch.begin({at.x, at.y}, ppu * bh / h, bw, bh, grade, &post.curveFor(fx->bloomThreshold));
        for (const auto& [shape, order] : drawList) {
            if (shape->sortingOrder < cam->minOrder || shape->sortingOrder > cam->maxOrder) continue;
            batch.add(*shape);
            if (fx) brightBatch.add(*shape);
        }
        batch.draw(sdl);
        if (fx) post.apply(sdl, dest, w, h, brightBatch, cam->clear, bg, *fx);
    }
}

void Renderer::Impl::drawUi() {
    ui.build();
    SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_BLEND);
    for (const auto& node : ui.nodes()) {
        const SceneObject& o = node.rect->object();
        const SDL_FRect r{node.area.x * scale, (Renderer::kCanvasHeight - node.area.y - node.area.h) * scale,
                          node.area.w * scale, node.area.h * scale};
        const Image* img = o.get<Image>();
        const RawImage* raw = o.get<RawImage>();
        if ((img || raw) && text.pending()) text.flush(sdl);  // texts below stay below
        if (img) drawImage(*img, r);
        if (raw) drawRawImage(*raw, r);
        if (const Text* t = o.get<Text>()) drawText(*t, node, r);
    }
    text.flush(sdl);
}

void Renderer::Impl::drawImage(const Image& img, const SDL_FRect& r) {
    const SDL_Color c = toSdl(img.color);
    if (c.a == 0) return;
    if (img.texture) {
        SDL_Texture* tex = backendOf(*img.texture);
        if (!tex) return;
        SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
        SDL_SetTextureColorMod(tex, c.r, c.g, c.b);
        SDL_SetTextureAlphaMod(tex, c.a);
        SDL_RenderCopyF(sdl, tex, nullptr, &r);
        return;
    }
    SDL_SetRenderDrawBlendMode(sdl, c.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(sdl, c.r, c.g, c.b, c.a);
    SDL_RenderFillRectF(sdl, &r);
    SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_BLEND);
}

// The uv rectangle (origin bottom-left) is cut at whole texture repeats. Each piece is
// copied as whole texels placed where their uv puts them and clipped to the rectangle,
// so fractional offsets scroll smoothly on every backend.
void Renderer::Impl::drawRawImage(const RawImage& img, const SDL_FRect& r) {
    if (!img.texture) return;
    const SDL_Color c = toSdl(img.color);
    if (c.a == 0 || r.w <= 0 || r.h <= 0) return;
    SDL_Texture* tex = backendOf(*img.texture);
    if (!tex) return;
    const auto& uv = img.uvRect;
    if (uv.w == 0 || uv.h == 0) return;
    const float u0 = uv.x, u1 = uv.x + uv.w, v0 = uv.y, v1 = uv.y + uv.h;
    float uLo = std::min(u0, u1), uHi = std::max(u0, u1), vLo = std::min(v0, v1), vHi = std::max(v0, v1);
    if (!img.texture->repeat) {
        uLo = std::max(uLo, 0.0f);
        vLo = std::max(vLo, 0.0f);
        uHi = std::min(uHi, 1.0f);
        vHi = std::min(vHi, 1.0f);
        if (uLo >= uHi || vLo >= vHi) return;
    }
    const int iLo = static_cast<int>(std::floor(uLo)), iHi = static_cast<int>(std::ceil(uHi));
    const int jLo = static_cast<int>(std::floor(vLo)), jHi = static_cast<int>(std::ceil(vHi));
    constexpr long long kMaxPieces = 4096;
    if (static_cast<long long>(iHi - iLo) * (jHi - jLo) > kMaxPieces) return;
    const float tw = static_cast<float>(img.texture->width()), th = static_cast<float>(img.texture->height());
    auto xAt = [&](float u) { return r.x + (u - u0) / (u1 - u0) * r.w; };
    auto yAt = [&](float v) { return r.y + r.h - (v - v0) / (v1 - v0) * r.h; };
    const SDL_Rect clip{static_cast<int>(std::lround(r.x)), static_cast<int>(std::lround(r.y)),
                        static_cast<int>(std::lround(r.x + r.w)) - static_cast<int>(std::lround(r.x)),
                        static_cast<int>(std::lround(r.y + r.h)) - static_cast<int>(std::lround(r.y))};
    SDL_RenderSetClipRect(sdl, &clip);
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    SDL_SetTextureColorMod(tex, c.r, c.g, c.b);
    SDL_SetTextureAlphaMod(tex, c.a);
    for (int j = jLo; j < jHi; ++j)
        for (int i = iLo; i < iHi; ++i) {
            const float a = std::max(uLo, static_cast<float>(i)) - i, b = std::min(uHi, static_cast<float>(i + 1)) - i;
            const float p = std::max(vLo, static_cast<float>(j)) - j, q = std::min(vHi, static_cast<float>(j + 1)) - j;
            if (a >= b || p >= q) continue;
            // Texture rows run from the top; v runs up.
            const int sx0 = std::max(0, static_cast<int>(std::floor(a * tw)));
            const int sx1 = std::min(static_cast<int>(tw), static_cast<int>(std::ceil(b * tw)));
            const int sy0 = std::max(0, static_cast<int>(std::floor((1 - q) * th)));
            const int sy1 = std::min(static_cast<int>(th), static_cast<int>(std::ceil((1 - p) * th)));
            if (sx1 <= sx0 || sy1 <= sy0) continue;
            const SDL_Rect src{sx0, sy0, sx1 - sx0, sy1 - sy0};
            float x0 = xAt(i + sx0 / tw), x1 = xAt(i + sx1 / tw);
            float y0 = yAt(j + 1 - sy0 / th), y1 = yAt(j + 1 - sy1 / th);
            int flip = SDL_FLIP_NONE;
            if (x1 < x0) {
                std::swap(x0, x1);
                flip |= SDL_FLIP_HORIZONTAL;
            }
            if (y1 < y0) {
                std::swap(y0, y1);
                flip |= SDL_FLIP_VERTICAL;
            }
            const SDL_FRect dst{x0, y0, x1 - x0, y1 - y0};
            SDL_RenderCopyExF(sdl, tex, &src, &dst, 0, nullptr, static_cast<SDL_RendererFlip>(flip));
        }
    SDL_RenderSetClipRect(sdl, nullptr);
}

void Renderer::Impl::drawText(const Text& t, const UiTree::Node& node, const SDL_FRect& r) {
    if (!fontOk || t.text.empty() || t.color.a <= 0) return;
    const float kx = std::fabs(node.scale.x), ky = std::fabs(node.scale.y);
    if (kx < 1e-4f || ky < 1e-4f) return;
    text.add(sdl, t, r, {kx, ky}, scale);
}

// ---------------------------------------------------------------- Renderer

Renderer::Renderer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

Renderer::~Renderer() { impl_->engine.removeSubsystem(this); }

std::unique_ptr<Renderer> Renderer::create(Engine& engine, const Options& options, std::string& error) {
    auto impl = std::make_unique<Impl>(engine);
    if (!impl->open(options, error)) return nullptr;
    engine.time().vsync = options.vsync;
    std::unique_ptr<Renderer> r(new Renderer(std::move(impl)));
    engine.addSubsystem(r.get());
    return r;
}

Renderer::Stats Renderer::stats() const {
    return {impl_->text.glyphsRendered(), impl_->text.glyphsCached(), impl_->frameNo};
}

bool Renderer::headless() const { return impl_->options.headless; }

void* Renderer::sdlWindow() const { return impl_->window; }

void Renderer::componentAdded(Component& c) {
    Impl& m = *impl_;
    if (auto* s = dynamic_cast<Shape*>(&c))
        m.shapes.push_back({Ref<Shape>(s), m.nextSeq++});
    else if (auto* cam = dynamic_cast<Camera*>(&c))
        m.cameras.push_back({Ref<Camera>(cam), m.nextSeq++});
    else if (auto* u = dynamic_cast<UiRect*>(&c))
        m.ui.add(*u);
}

void Renderer::componentRemoved(Component& c) {
    Impl& m = *impl_;
    if (auto* s = dynamic_cast<Shape*>(&c)) {
        std::erase_if(m.shapes, [&](const Impl::ShapeEntry& e) {
            Shape* p = e.shape.get();
            return !p || p == s;
        });
    } else if (auto* cam = dynamic_cast<Camera*>(&c)) {
        std::erase_if(m.cameras, [&](const Impl::CameraEntry& e) {
            Camera* p = e.camera.get();
            return !p || p == cam;
        });
    } else if (auto* u = dynamic_cast<UiRect*>(&c)) {
        m.ui.remove(*u);
    }
}

void Renderer::render(Engine& engine) {
    Impl& m = *impl_;
    if (m.options.headless) return;
    if (engine.time().vsync != m.vsync) {
        m.vsync = engine.time().vsync;
        SDL_RenderSetVSync(m.sdl, m.vsync ? 1 : 0);
    }
    m.layout();
    m.drawFrame();
    SDL_RenderPresent(m.sdl);
}

void Renderer::draw() {
    impl_->layout();
    impl_->drawFrame();
}

const std::string& Renderer::backendName() const { return impl_->backend; }

bool Renderer::screenshot(const std::string& pngPath, std::string& error) {
    Impl& m = *impl_;
    draw();
    SDL_Surface* shot = SDL_CreateRGBSurfaceWithFormat(0, m.canvasW, m.canvasH, 24, SDL_PIXELFORMAT_RGB24);
    if (!shot) {
        error = std::string("screenshot: ") + SDL_GetError();
        return false;
    }
    // The frame is still on the screen's back buffer; the viewport limits the read to the letterbox.
    bool ok = SDL_RenderReadPixels(m.sdl, nullptr, SDL_PIXELFORMAT_RGB24, shot->pixels, shot->pitch) == 0;
    if (!ok) error = std::string("screenshot: cannot read the picture: ") + SDL_GetError();
    if (ok && IMG_SavePNG(shot, pngPath.c_str()) != 0) {
        error = "screenshot: cannot write " + pngPath + ": " + IMG_GetError();
        ok = false;
    }
    SDL_FreeSurface(shot);
    return ok;
}

void Renderer::toggleFullscreen() {
    Impl& m = *impl_;
    if (!m.window) return;
    const bool full = (SDL_GetWindowFlags(m.window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    if (SDL_SetWindowFullscreen(m.window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) logSdl("fullscreen");
    handleResize();
}

void Renderer::handleResize() { impl_->layout(); }

Vec2 Renderer::windowToCanvas(int x, int y) const {
    const Impl& m = *impl_;
    float px = static_cast<float>(x), py = static_cast<float>(y);
    if (m.window) {
        // Mouse events come in window points; the letterbox is in output pixels.
        int ww = 0, wh = 0;
        SDL_GetWindowSize(m.window, &ww, &wh);
        if (ww > 0 && wh > 0) {
            px *= static_cast<float>(m.outputW) / ww;
            py *= static_cast<float>(m.outputH) / wh;
        }
    }
    const float cx = (px - m.letterbox.x) / m.letterbox.w * kCanvasWidth;
    const float cy = kCanvasHeight - (py - m.letterbox.y) / m.letterbox.h * kCanvasHeight;
    return {cx, cy};
}

bool readPng(const std::string& path, int& width, int& height, std::vector<unsigned char>& rgba, std::string& error) {
    SDL_Surface* loaded = IMG_Load(path.c_str());
    if (!loaded) {
        error = "cannot read " + path + ": " + IMG_GetError();
        return false;
    }
    SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!s) {
        error = "cannot convert " + path + ": " + SDL_GetError();
        return false;
    }
    width = s->w;
    height = s->h;
    rgba.resize(static_cast<std::size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y)
        std::copy_n(static_cast<const unsigned char*>(s->pixels) + static_cast<std::size_t>(y) * s->pitch,
                    static_cast<std::size_t>(width) * 4, rgba.data() + static_cast<std::size_t>(y) * width * 4);
    SDL_FreeSurface(s);
    return true;
}

}  // namespace af
