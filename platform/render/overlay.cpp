/*
 * Builds UI objects for overlay screens out of engine objects and components. root makes a top
 * object that is kept alive, child hangs a rectangle under a parent, and text and button add
 * components on top of child. Every rectangle gets its fields through place, so a new layout field
 * needs setting there only.
 */
#include "platform/render/overlay.h"

namespace af::overlay {

namespace {
constexpr Color kButtonFill{0.16f, 0.2f, 0.3f, 1};
constexpr Color kButtonText{0.92f, 0.95f, 1, 1};

UiRect& place(SceneObject& o, Vec2 anchorMin, Vec2 anchorMax, Vec2 position, Vec2 size, int order) {
    UiRect& r = o.add<UiRect>();
    r.anchorMin = anchorMin;
    r.anchorMax = anchorMax;
    r.anchoredPosition = position;
    r.size = size;
    r.sortingOrder = order;
    return r;
}
}  // namespace

UiRect& root(Engine& e, const std::string& name, Vec2 anchorMin, Vec2 anchorMax, Vec2 position, Vec2 size,
             int order) {
    SceneObject& o = e.create(name);
    e.keepAlive(o);
    return place(o, anchorMin, anchorMax, position, size, order);
}

UiRect& child(Engine& e, const std::string& name, SceneObject& parent, Vec2 anchor, Vec2 position, Vec2 size,
              int order) {
    // One anchor serves as both minimum and maximum, so a child is tied to a point of its parent
    // and not to a span.
    return place(e.create(name, &parent), anchor, anchor, position, size, order);
}

Text& text(Engine& e, const std::string& name, SceneObject& parent, Vec2 anchor, Vec2 position, Vec2 size,
           const std::string& s, float fontSize, Color c, TextAlign align) {
    UiRect& r = child(e, name, parent, anchor, position, size);
    Text& t = r.object().add<Text>();
    t.text = s;
    t.fontSize = fontSize;
    t.color = c;
    t.align = align;
    return t;
}

Button& button(Engine& e, const std::string& name, SceneObject& parent, Vec2 anchor, Vec2 position, Vec2 size,
               const std::string& label, float fontSize) {
    UiRect& r = child(e, name, parent, anchor, position, size, 5);
    r.object().add<Image>().color = kButtonFill;
    // The label is an object of its own, centred on the button and equally large. It has no Image,
    // Button or InputField, so UiInput::hitTest passes over it and finds the button behind it.
    UiRect& l = child(e, "Label", r.object(), {0.5f, 0.5f}, {}, size);
    Text& t = l.object().add<Text>();
    t.text = label;
    t.fontSize = fontSize;
    t.color = kButtonText;
    return r.object().add<Button>();
}

}  // namespace af::overlay
