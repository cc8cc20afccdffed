/*
 * Makes a texture at awake and gives the same one to a camera as its target and to a UI image as
 * its picture.
 */
#include "shell/render_particles.h"

#include <algorithm>
#include <string>

#include "platform/core/log.h"
#include "platform/core/object.h"

namespace af {

void RenderParticlesEffect::awake() {
    if (!particlesCamera) particlesCamera = object().get<Camera>();
    int w = imageResolution.width, h = imageResolution.height;
    if (w < 1 || h < 1) {
        Log::write("render target " + std::to_string(w) + "x" + std::to_string(h) + " on '" +
                   object().name() + "' is empty; using at least 1x1");
        // A size of 0x256 becomes 1x256; the valid side is kept.
        w = std::max(w, 1);
        h = std::max(h, 1);
    }
    renderTexture = Texture::renderTarget(w, h, 32);
    if (Camera* c = particlesCamera.get()) c->target = renderTexture;
    if (RawImage* img = targetImage.get()) img->texture = renderTexture;
}

}  // namespace af
