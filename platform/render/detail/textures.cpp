// The device textures behind Texture objects, made on first use and updated when the pixels change.
#include "platform/render/detail/renderer_impl.h"

namespace af {

using detail::destroy;
using detail::logSdl;
using detail::makeTarget;

Texture::~Texture() {
    // A texture that was never drawn has no backend and nothing to give back.
    if (auto* b = static_cast<TextureBackend*>(backend)) b->owner->forget(*this);
}

SDL_Texture* Renderer::Impl::backendOf(Texture& t) {
    auto* b = static_cast<TextureBackend*>(t.backend);
    if (b && b->owner != this) return nullptr;  // made by another renderer
    // The version matters only for pixel textures; a render target gets its content by drawing and
    // is returned as it is.
    if (b && (t.isRenderTarget() || b->version == t.version())) return b->texture;
    if (!b) {
        SDL_Texture* tex = nullptr;
        if (t.isRenderTarget()) {
            tex = makeTarget(sdl, t.width(), t.height(), SDL_ScaleModeLinear);
            if (tex) {
                // A target can be first needed while another one is bound, so the binding is
                // restored after clearing the new one to transparent.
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
        // Starting one version behind makes the check below fail to match, so the first use
        // uploads the pixels.
        b = new TextureBackend{tex, this, t.version() - 1};
        t.backend = b;
        textures.push_back(&t);
    }
    if (!t.isRenderTarget() && b->version != t.version()) {
        // The pitch is four bytes a pixel, without padding between rows.
        SDL_UpdateTexture(b->texture, nullptr, t.pixels().data(), t.width() * 4);
        b->version = t.version();
    }
    return b->texture;
}

// Clears the backend pointer and drops the entry from textures, so neither side keeps a pointer to
// what was freed, and a texture still alive would get a new backend on its next use.
void Renderer::Impl::forget(Texture& t) {
    auto* b = static_cast<TextureBackend*>(t.backend);
    destroy(b->texture);
    delete b;
    t.backend = nullptr;
    std::erase(textures, &t);
}

}  // namespace af
