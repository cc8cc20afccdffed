/*
 * Makes the two kinds of Texture, empty render targets and images from RGBA8 pixels, without
 * touching the device; Renderer::Impl::backendOf creates the device texture on first use.
 */
#include <cassert>

#include "platform/render/components.h"

namespace af {

std::shared_ptr<Texture> Texture::renderTarget(int width, int height, int depthBits) {
    assert(width > 0 && height > 0 && "a render target needs a size");
    auto t = std::make_shared<Texture>();
    t->width_ = width;
    t->height_ = height;
    t->depthBits_ = depthBits;
    t->renderTarget_ = true;
    // Without repeat, drawRawImage cuts the uv range to 0 to 1 instead of tiling the target.
    t->repeat = false;
    return t;
}

std::shared_ptr<Texture> Texture::fromPixels(int width, int height, std::vector<unsigned char> rgba) {
    assert(width > 0 && height > 0 && "a texture needs a size");
    // The upload reads width * 4 bytes for each row, so a 2x2 texture needs exactly 16.
    assert(rgba.size() == static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4 &&
           "RGBA8 pixels: four bytes a pixel");
    auto t = std::make_shared<Texture>();
    t->width_ = width;
    t->height_ = height;
    t->pixels_ = std::move(rgba);
    return t;
}

}  // namespace af
