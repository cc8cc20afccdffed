/*
 * Builds scene objects through the Engine, attaches the components they need and hands back a
 * reference to one component, so the caller can keep configuring it. The four shape builders end
 * up in shaped, which makes the child and sets colour and order before the caller adds kind and
 * dimensions. The UI builders likewise start from uiNode and put their Text, Image or Button on
 * the object it made. No state is kept between calls, so the one order that matters is that a
 * parent exists before its children.
 */
#include "scenes/kit_old.h"

#include <cmath>

#include "scenes/palette.h"

namespace af::oldkit {

SceneObject& node(Engine& e, const std::string& name, SceneObject* parent, Vec3 local) {
    SceneObject& o = e.create(name, parent);
    o.setLocalPosition(local);
    return o;
}

namespace {
// Leaves kind and dimensions untouched, so a new builder on top of this one has to set both
// itself.
Shape& shaped(Engine& e, SceneObject& parent, const std::string& name, Vec3 local, Color c, int order) {
    Shape& s = node(e, name, &parent, local).add<Shape>();
    s.color = c;
    s.sortingOrder = order;
    return s;
}
}  // namespace

Shape& rect(Engine& e, SceneObject& parent, const std::string& name, Vec2 size, Color c, int order, Vec3 local) {
    Shape& s = shaped(e, parent, name, local, c, order);
    s.kind = ShapeKind::Rect;
    s.size = size;
    return s;
}

Shape& circle(Engine& e, SceneObject& parent, const std::string& name, float radius, Color c, int order,
              Vec3 local) {
    Shape& s = shaped(e, parent, name, local, c, order);
    s.kind = ShapeKind::Circle;
    s.radius = radius;
    return s;
}

Shape& polygon(Engine& e, SceneObject& parent, const std::string& name, std::vector<Vec2> points, Color c,
               int order, Vec3 local) {
    Shape& s = shaped(e, parent, name, local, c, order);
    s.kind = ShapeKind::Polygon;
    s.points = std::move(points);
    return s;
}

Shape& ring(Engine& e, SceneObject& parent, const std::string& name, float radius, float thickness, Color c,
            int order, Vec3 local) {
    // A ring is a circle first: kind and radius come from that call, and the lines below turn it
    // into an outline.
    Shape& s = circle(e, parent, name, radius, c, order, local);
    s.outline = true;
    s.thickness = thickness;
    return s;
}

// Corner i sits at phaseDeg + 360 * i / corners degrees. With 4 corners, radius 1 and phase 0 the
// angles are 0, 90, 180 and 270, giving about (1,0), (0,1), (-1,0), (0,-1). Zero corners give an
// empty list; a negative count must not be passed, because the cast for reserve would turn it into
// a huge size.
std::vector<Vec2> ngon(int corners, float radius, float phaseDeg) {
    std::vector<Vec2> pts;
    pts.reserve(static_cast<std::size_t>(corners));
    for (int i = 0; i < corners; ++i) {
        const float a = (phaseDeg + 360.0f * static_cast<float>(i) / static_cast<float>(corners)) * kDegToRad;
        pts.push_back({radius * std::cos(a), radius * std::sin(a)});
    }
    return pts;
}

Body& kinematic(SceneObject& o) {
    Body& b = o.add<Body>();
    b.type = BodyType::Kinematic;
    b.gravityScale = 0;
    return b;
}

Body& fixed(SceneObject& o) {
    Body& b = o.add<Body>();
    b.type = BodyType::Static;
    b.gravityScale = 0;
    return b;
}

Collider& triggerBox(SceneObject& o, Vec2 size, Vec2 offset) {
    Collider& c = o.add<Collider>();
    c.shape = ColliderShape::Box;
    c.isTrigger = true;
    c.size = size;
    c.offset = offset;
    return c;
}

Collider& triggerCircle(SceneObject& o, float radius) {
    Collider& c = o.add<Collider>();
    c.shape = ColliderShape::Circle;
    c.isTrigger = true;
    c.radius = radius;
    return c;
}

UiRect& uiNode(Engine& e, const std::string& name, SceneObject* parent, Anchors a, Vec2 position, Vec2 size,
               int order) {
    SceneObject& o = e.create(name, parent);
    UiRect& r = o.add<UiRect>();
    r.anchorMin = a.min;
    r.anchorMax = a.max;
    r.anchoredPosition = position;
    r.size = size;
    r.sortingOrder = order;
    return r;
}

Text& uiText(Engine& e, const std::string& name, SceneObject* parent, Anchors a, Vec2 position, Vec2 size,
             const std::string& text, float fontSize, Color c, int order) {
    UiRect& r = uiNode(e, name, parent, a, position, size, order);
    Text& t = r.object().add<Text>();
    t.text = text;
    t.fontSize = fontSize;
    t.color = c;
    return t;
}

Button& uiButton(Engine& e, const std::string& name, SceneObject* parent, Anchors a, Vec2 position, Vec2 size,
                 const std::string& label, float fontSize, int order) {
    UiRect& r = uiNode(e, name, parent, a, position, size, order);
    Image& bg = r.object().add<Image>();
    bg.color = palette::kButton;
    // The label is a child with anchors over the full parent and zero position and size. It takes
    // the default order 0, not the order given to the button.
    uiText(e, "Label", &r.object(), kStretch, {}, {}, label, fontSize, palette::kButtonText);
    return r.object().add<Button>();
}

}  // namespace af::oldkit
