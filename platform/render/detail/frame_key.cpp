// The digest of a frame's picture: every input that drawing reads, in drawing order.
#include "platform/render/detail/frame_key.h"
#include "platform/render/detail/renderer_impl.h"

namespace af {

using detail::FrameKey;

namespace {

void addTexture(FrameKey& k, const std::shared_ptr<Texture>& t) {
    k.add(static_cast<const void*>(t.get()));
    if (t) k.add(t->version());
}

void addShape(FrameKey& k, const Shape& s, Vec2 offset, float offsetDeg) {
    const SceneObject& o = s.object();
    const Vec3 p = o.position();
    const Vec3 sc = o.lossyScale();
    k.add(Vec2{p.x, p.y});
    k.add(offset);
    k.add(o.rotation());
    k.add(offsetDeg);
    k.add(Vec2{sc.x, sc.y});
    k.add(s.color);
    k.add(static_cast<int>(s.kind));
    k.add(s.outline);
    k.add(s.sortingOrder);
    switch (s.kind) {
    case ShapeKind::Rect:
        k.add(s.size);
        k.add(s.thickness);
        break;
    case ShapeKind::Circle:
        k.add(s.radius);
        k.add(s.thickness);
        break;
    case ShapeKind::Polygon:
    case ShapeKind::Line: {
        k.add(s.thickness);
        const auto& pts = s.pointList();
        k.add(static_cast<unsigned>(pts.size()));
        for (const Vec2& q : pts) k.add(q);
        break;
    }
    }
}

void addCamera(FrameKey& k, const Camera& c) {
    const Vec3 p = c.object().position();
    k.add(Vec2{p.x, p.y});
    k.add(c.orthographicSize);
    k.add(c.background);
    k.add(c.clear);
    addTexture(k, c.target);
    k.add(c.minOrder);
    k.add(c.maxOrder);
    k.add(c.shake);
    k.add(c.flash);
    const PostEffect* fx = c.object().get<PostEffect>();
    k.add(fx && fx->enabled);
    if (fx && fx->enabled) {
        k.add(fx->bloomThreshold);
        k.add(fx->bloomIntensity);
        k.add(fx->saturation);
        k.add(fx->tint);
        k.add(fx->vignette);
    }
}

}  // namespace

std::uint64_t Renderer::Impl::pictureKey() const {
    FrameKey k;
    k.add(outputW);
    k.add(outputH);
    k.add(letterbox.x);
    k.add(letterbox.y);
    k.add(letterbox.w);
    k.add(letterbox.h);
    k.add(static_cast<unsigned>(cameraList.size()));
    for (const auto& [cam, seq] : cameraList) addCamera(k, *cam);
    if (!cameraList.empty()) {
        k.add(static_cast<unsigned>(drawList.size()));
        for (const Drawn& d : drawList) addShape(k, *d.shape, d.offset, d.offsetDeg);
    }
    const auto& nodes = ui.nodes();
    k.add(static_cast<unsigned>(nodes.size()));
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const auto& node = nodes[i];
        const SceneObject& o = node.rect->object();
        k.add(static_cast<const void*>(&o));  // the focus ring finds its node by object
        k.add(node.area.x);
        k.add(node.area.y);
        k.add(node.area.w);
        k.add(node.area.h);
        k.add(node.scale);
        k.add(uiAlpha[i]);
        if (const Image* img = o.get<Image>()) {
            k.add(1);
            k.add(img->color);
            addTexture(k, img->texture);
        }
        if (const RawImage* raw = o.get<RawImage>()) {
            k.add(2);
            k.add(raw->color);
            addTexture(k, raw->texture);
            k.add(Vec2{raw->uvRect.x, raw->uvRect.y});
            k.add(Vec2{raw->uvRect.w, raw->uvRect.h});
        }
        if (const Text* t = o.get<Text>()) {
            k.add(3);
            k.add(std::string_view(t->text));
            k.add(t->fontSize);
            k.add(t->minFontSize);
            k.add(static_cast<int>(t->align));
            k.add(t->color);
            k.add(t->wrap);
            k.add(static_cast<std::uint64_t>(t->keepInView));
        }
    }
    k.add(static_cast<const void*>(engine.input().uiFocus()));
    return k.value();
}

}  // namespace af
