#pragma once
#include <memory>

#include "platform/core/behaviour.h"
#include "platform/core/handle.h"
#include "platform/render/components.h"

namespace af {

// Renders a camera into a texture of its own and shows that texture on a UI raw image.
class RenderParticlesEffect final : public Behaviour {
public:
    Ref<Camera> particlesCamera;  // none: the camera on this object
    struct Resolution {
        int width = 256;
        int height = 256;
    } imageResolution;
    Ref<RawImage> targetImage;
    std::shared_ptr<Texture> renderTexture;  // made at creation

    void awake() override;
};

}  // namespace af
