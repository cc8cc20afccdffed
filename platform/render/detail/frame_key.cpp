// The digest of a frame's picture: every input that drawing reads, in drawing order.
#include "platform/render/detail/frame_key.h"
#include "platform/render/detail/renderer_impl.h"

namespace af {

using detail::FrameKey;

namespace {

// A texture counts by its address and version, not its pixels, so new pixels change the key only
// through `version()`. A null texture adds the null address alone.
void addTexture(FrameKey& k, const std::shared_ptr<Texture>& t) {
    k.add(static_cast<const void*>(t.get()));
    if (t) k.add(t->version());
}

// `offset` and `offsetDeg` come from `blend`, so a shape moving between two fixed steps changes
// the key on each frame even while its object's position stands still.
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
    // Needed besides the list's order, because each camera compares it with its `minOrder` and
    // `maxOrder`.
    k.add(s.sortingOrder);
    // Only the fields its kind uses go in: changing the radius of a Rect leaves the key as it was.
    // A field that drawing starts to read must be added here too, or its changes would go unseen.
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

// `depth` is left out because it acts only through the order of `cameraList`, which the digest
// already depends on.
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
    // A disabled effect counts the same as none, just as `drawCameras` treats it, so its settings
    // are skipped.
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

// Reads the lists that `gather` fills, so it must run after it in the same frame. Besides the
// whole key it leaves `camerasKey` and `nodeKeys` behind.
std::uint64_t Renderer::Impl::pictureKey() {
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
    // Taken before any UI goes in, so a change in the UI alone leaves this value as it was.
    camerasKey = k.value();
    const auto& nodes = ui.nodes();
    nodeKeys.clear();
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const auto& node = nodes[i];
        const SceneObject& o = node.rect->object();
        FrameKey n;
        n.add(static_cast<const void*>(&o));  // the focus ring finds its node by object
        n.add(node.area.x);
        n.add(node.area.y);
        n.add(node.area.w);
        n.add(node.area.h);
        n.add(node.scale);
        n.add(uiAlpha[i]);
        if (const Image* img = o.get<Image>()) {
            // The 1, 2 and 3 tell the component kinds apart: an Image and a RawImage may share
            // colour and texture.
            n.add(1);
            n.add(img->color);
            addTexture(n, img->texture);
        }
        if (const RawImage* raw = o.get<RawImage>()) {
            n.add(2);
            n.add(raw->color);
            addTexture(n, raw->texture);
            n.add(Vec2{raw->uvRect.x, raw->uvRect.y});
            n.add(Vec2{raw->uvRect.w, raw->uvRect.h});
        }
        if (const Text* t = o.get<Text>()) {
            n.add(3);
            n.add(std::string_view(t->text));
            n.add(t->fontSize);
            n.add(t->minFontSize);
            n.add(static_cast<int>(t->align));
            n.add(t->color);
            n.add(t->wrap);
            n.add(static_cast<std::uint64_t>(t->keepInView));
        }
        nodeKeys.push_back(n.value());
    }
    FrameKey focus;
    focus.add(static_cast<const void*>(engine.input().uiFocus()));
    // Two nodes thus give three entries, and moving the focus changes only the third.
    nodeKeys.push_back(focus.value());  // the focus ring's, last
    k.add(static_cast<unsigned>(nodeKeys.size()));
    for (std::uint64_t v : nodeKeys) k.add(v);
    return k.value();
}

}  // namespace af
