/*
 * Turns the piece descriptions of the kit into engine objects with their components, and fills in
 * references given by path. The overloads of `add` make an object through `object`, copy the
 * described fields into its components, build any listed children by way of the Piece overload and
 * end in `finish`; a Shape has no such ending. While building, `object` notes the topmost objects
 * in `roots_`, and `find` starts from these when it is given no starting object. References wait
 * in `pending_` until `resolve` runs, at the latest in the destructor, so they may name objects
 * built after them.
 */
#include "scenes/kit.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdlib>

#include "platform/core/log.h"
#include "shell/language.h"

namespace af::kit {

namespace {

// The anchor rectangle as fractions of the parent, y up: {0, 0} is its bottom-left corner and {1,
// 1} its top-right. Equal corners pin the piece to a point; Stretch alone spans an area.
struct Span {
    Vec2 min, max;
};

Span spanOf(ui::Anchor a) {
    using ui::Anchor;
    switch (a) {
        case Anchor::Center: return {{0.5f, 0.5f}, {0.5f, 0.5f}};
        case Anchor::Stretch: return {{0, 0}, {1, 1}};
        case Anchor::Top: return {{0.5f, 1}, {0.5f, 1}};
        case Anchor::Bottom: return {{0.5f, 0}, {0.5f, 0}};
        case Anchor::Left: return {{0, 0.5f}, {0, 0.5f}};
        case Anchor::Right: return {{1, 0.5f}, {1, 0.5f}};
        case Anchor::TopLeft: return {{0, 1}, {0, 1}};
        case Anchor::TopRight: return {{1, 1}, {1, 1}};
        case Anchor::BottomLeft: return {{0, 0}, {0, 0}};
        case Anchor::BottomRight: return {{1, 0}, {1, 0}};
    }
    // Reached only by a value outside the enumerators, since the switch covers each of them.
    return {};
}

// The one child of `at` with that name; null when there is none or more than one.
SceneObject* uniqueChild(const SceneObject& at, std::string_view name) {
    SceneObject* found = nullptr;
    for (SceneObject* c : at.children()) {
        // Destroyed children are passed over first, so one still in the list neither matches nor
        // makes a live namesake ambiguous.
        if (c->destroyed() || c->name() != name) continue;
        if (found) return nullptr;
        found = c;
    }
    return found;
}

}  // namespace

// Steps counter-clockwise through equal angles. `corners` must not be negative, as the cast below
// would make a huge size of it; zero gives an empty list without dividing.
std::vector<Vec2> ngon(int corners, float radius, float phaseDeg) {
    std::vector<Vec2> pts;
    pts.reserve(static_cast<std::size_t>(corners));
    for (int i = 0; i < corners; ++i) {
        // For 4 corners and a phase of 45 the angles are 45, 135, 225 and 315 degrees, turned to
        // radians for cos and sin.
        const float a = (phaseDeg + 360.0f * static_cast<float>(i) / static_cast<float>(corners)) * kDegToRad;
        pts.push_back({radius * std::cos(a), radius * std::sin(a)});
    }
    return pts;
}

// Does nothing if `resolve` has already emptied the list. The fields waiting for a reference must
// still exist here, since the pending entries hold them by address.
Scope::~Scope() {
    if (pending_.empty()) return;
    [[maybe_unused]] const auto missing = resolve();
    assert(missing.empty() && "a scene or template refers to an object it does not build");
}

SceneObject& Scope::object(const std::string& name, const std::string& tag, SceneObject* parent) {
    SceneObject& o = engine_.create(name, parent);
    if (tag != tags::kUntagged) o.setTag(tag);
    // Under a parent built by someone else (or none), the object is one of the roots
    // that paths start from.
    bool ours = false;
    // Climbs from the parent until it meets a recorded root. A grandchild of a root is therefore
    // recognised as ours, though only the root is in the list.
    for (SceneObject* p = parent; p && !ours; p = p->parent())
        ours = std::find(roots_.begin(), roots_.end(), p) != roots_.end();
    // Only the topmost objects are recorded, so the first name of a path cannot match something
    // deeper down.
    if (!ours) roots_.push_back(&o);
    return o;
}

template <class P>
UiRect& Scope::uiObject(const P& piece, SceneObject* parent) {
    SceneObject& o = object(piece.name, piece.tag, parent);
    UiRect& r = o.add<UiRect>();
    // The anchors say where in the parent the piece hangs; `at` is then an offset from there and
    // `box` its size, or the difference from the parent's size along a stretched axis.
    const Span s = spanOf(piece.anchor);
    r.anchorMin = s.min;
    r.anchorMax = s.max;
    r.anchoredPosition = piece.at;
    r.size = piece.box;
    r.sortingOrder = piece.order;
    return r;
}

// Every piece ends the same way: its animator goes on last, then it starts hidden if asked.
template <class P>
void Scope::finish(const P& piece, SceneObject& o) {
    // Decided at compile time: pieces without an `animator` field, such as Button and Input, skip
    // this part, so one template serves them all.
    if constexpr (requires { piece.animator; }) {
        if (piece.animator) add(*piece.animator, o);
    }
    if (!piece.active) o.setActive(false);
}

void Scope::children(const std::vector<Piece>& list, SceneObject& parent) {
    // Goes through the Piece overload, which calls back here for pieces with children of their
    // own; the tree is built depth first, in list order.
    for (const Piece& p : list) add(p, &parent);
}

// Shows the text for the present language and keeps the pair on the object only if the two differ.
// "START" with its Russian form gets a Bilingual; "0" for both does not.
void Scope::showText(SceneObject& o, af::Text& t, const TextPair& text) {
    t.text = inForce(text);
    // A text that reads the same in both languages is left to whoever rewrites it.
    if (text.en != text.ru) o.add<Bilingual>().text = text;
}

SceneObject& Scope::add(const Node& n, SceneObject* parent) {
    SceneObject& o = object(n.name, n.tag, parent);
    o.setLocalPosition(n.at);
    if (n.rotation != 0) o.setLocalRotation(n.rotation);
    // The description's default is 1 on each axis, so only a different scale needs setting.
    if (n.scale != Vec3{1, 1, 1}) o.setLocalScale(n.scale);
    if (n.body) add(*n.body, o);
    children(n.children, o);
    if (n.audio) add(*n.audio, o);
    finish(n, o);
    return o;
}

af::Shape& Scope::add(const Shape& s, SceneObject& parent) {
    SceneObject& o = object(s.name, tags::kUntagged, &parent);
    o.setLocalPosition(s.at);
    if (s.rotation != 0) o.setLocalRotation(s.rotation);
    af::Shape& shape = o.add<af::Shape>();
    shape.kind = s.kind;
    shape.size = s.size;
    shape.radius = s.radius;
    // Hands over the shared list, not a copy of the corners. It is null when the description gave
    // no points, as for a plain rect or circle.
    shape.sharedPoints = s.points.shared();
    shape.outline = s.outline;
    shape.thickness = s.thickness;
    shape.color = s.color;
    shape.sortingOrder = s.order;
    return shape;
}

UiRect& Scope::add(const ui::Rect& r, SceneObject* parent) {
    UiRect& rect = uiObject(r, parent);
    SceneObject& o = rect.object();
    // Children come before `finish`, so the whole subtree is there when the animator goes on.
    children(r.children, o);
    finish(r, o);
    return rect;
}

af::Text& Scope::add(const ui::Text& t, SceneObject* parent) {
    SceneObject& o = uiObject(t, parent).object();
    af::Text& text = o.add<af::Text>();
    showText(o, text, t.text);
    text.fontSize = t.fontSize;
    text.color = t.color;
    text.align = t.align;
    text.wrap = t.wrap;
    text.minFontSize = t.minFontSize;
    finish(t, o);
    return text;
}

af::Image& Scope::add(const ui::Image& i, SceneObject* parent) {
    SceneObject& o = uiObject(i, parent).object();
    af::Image& image = o.add<af::Image>();
    image.color = i.color;
    image.texture = i.texture;
    image.raycastTarget = i.raycast;
    children(i.children, o);
    finish(i, o);
    return image;
}

af::RawImage& Scope::add(const ui::RawImage& i, SceneObject* parent) {
    SceneObject& o = uiObject(i, parent).object();
    af::RawImage& image = o.add<af::RawImage>();
    image.texture = i.texture;
    image.uvRect = i.uv;
    image.color = i.color;
    // A RawImage description has neither animator nor children, so this only applies `active`.
    finish(i, o);
    return image;
}

af::Button& Scope::add(const ui::Button& b, SceneObject* parent) {
    SceneObject& o = uiObject(b, parent).object();
    if (b.color) o.add<af::Image>().color = *b.color;
    // One language is enough to get a label. With a button 280 wide, the -12 makes the label's box
    // 268 wide.
    if (!b.label.en.empty() || !b.label.ru.empty())
        // A little room at the sides; a longer text put in later (the glitch's) shrinks to fit.
        add(ui::Text{.name = "Label", .anchor = ui::Anchor::Stretch, .box = {-12, 0}, .text = b.label,
                     .fontSize = b.fontSize, .color = b.labelColor, .minFontSize = 8},
            &o);
    af::Button& button = o.add<af::Button>();
    button.interactable = b.interactable;
    finish(b, o);
    return button;
}

InputField& Scope::add(const ui::Input& i, SceneObject* parent) {
    SceneObject& o = uiObject(i, parent).object();
    if (i.color) o.add<af::Image>().color = *i.color;
    // The pair holds the same text twice, so `showText` puts no Bilingual on this child and what
    // is typed there has no stored translation to compete with.
    af::Text& shown = add(ui::Text{.name = "Text", .anchor = ui::Anchor::Stretch, .box = {-20, 0},
                                   .text = same(i.text), .fontSize = i.fontSize, .color = i.textColor,
                                   .align = i.align},
                          &o);
    InputField& field = o.add<InputField>();
    field.characterLimit = i.characterLimit;
    field.interactable = i.interactable;
    field.textView = &shown;
    // Comes after the limit and the view are set, so the field has both when its first text
    // arrives.
    field.setText(i.text);
    finish(i, o);
    return field;
}

SceneObject& Scope::add(const Piece& p, SceneObject* parent) {
    // Picks the overload by the type held. Node's returns the object itself; the others return a
    // component, from which the object is taken.
    return std::visit(
        [&](const auto& piece) -> SceneObject& {
            using P = std::decay_t<decltype(piece)>;
            if constexpr (std::is_same_v<P, Node>) {
                return add(piece, parent);
            } else if constexpr (std::is_same_v<P, Shape>) {
                // The Shape overload takes its parent by reference, so the pointer must not be
                // null when it is dereferenced below.
                assert(parent && "a shape is always a child");
                return add(piece, *parent).object();
            } else {
                return add(piece, parent).object();
            }
        },
        static_cast<const Piece::variant&>(p));
}

af::Body& Scope::add(const Body& b, SceneObject& on) {
    af::Body& body = on.add<af::Body>();
    body.type = b.type;
    body.gravityScale = b.gravityScale;
    body.fixedRotation = b.fixedRotation;
    // The collider goes on the same object as the body; without one in the description the body
    // has none.
    if (b.collider) {
        const Collider& c = *b.collider;
        af::Collider& col = on.add<af::Collider>();
        col.shape = c.shape;
        col.isTrigger = c.trigger;
        col.size = c.size;
        col.radius = c.radius;
        col.offset = c.offset;
        col.points = c.points;
    }
    return body;
}

AudioSource& Scope::add(const Audio& a, SceneObject& on) {
    AudioSource& s = on.add<AudioSource>();
    s.clip = a.clip;
    s.volume = a.volume;
    s.pitch = a.pitch;
    s.loop = a.loop;
    s.playOnAwake = a.playOnAwake;
    return s;
}

namespace {

// The parts as the description gives them: a later state of a name already given takes
// that state's place, as adding it to an animator would.
AnimatorParts partsOf(const Animator& a) {
    AnimatorParts p;
    for (const State& s : a.states) {
        assert(s.clip && "an animation state without a clip");
        // With idle=A, run=B, idle=C the result is idle=C, run=B: the first position stays, the
        // last clip wins.
        auto same = std::find_if(p.states.begin(), p.states.end(),
                                 [&](const AnimatorParts::State& m) { return m.name == s.name; });
        if (same != p.states.end())
            same->clip = s.clip;
        else
            p.states.push_back({s.name, s.clip});
    }
    p.transitions = a.transitions;
    p.defaultState = a.defaultState;
    return p;
}

// Decides which changes to a transition count. A field left out here could change in the
// description without the shared parts being made again.
bool sameTransition(const AnimTransition& x, const AnimTransition& y) {
    return x.from == y.from && x.to == y.to && x.parameter == y.parameter && x.value == y.value;
}

// Whether `made` is still what the description says, compared without making anything.
bool stillMatches(const AnimatorParts& made, const Animator& a) {
    // The sizes must agree before the loops below, which use one index for both lists.
    if (made.states.size() != a.states.size() || made.transitions.size() != a.transitions.size() ||
        made.defaultState != a.defaultState)
        return false;
    // Clips are compared as pointers: another clip with equal contents counts as a change.
    for (std::size_t i = 0; i < a.states.size(); ++i)
        if (made.states[i].name != a.states[i].name || made.states[i].clip != a.states[i].clip) return false;
    for (std::size_t i = 0; i < a.transitions.size(); ++i)
        if (!sameTransition(made.transitions[i], a.transitions[i])) return false;
    return true;
}

}  // namespace

std::shared_ptr<const AnimatorParts> Animator::parts() const {
    // A changed description gets a new object in `made`; the old parts are not altered, so whoever
    // still holds them sees no difference.
    if (!made || !stillMatches(*made, *this)) made = std::make_shared<const AnimatorParts>(partsOf(*this));
    return made;
}

af::Animator& Scope::add(const Animator& a, SceneObject& on) {
    af::Animator& anim = on.add<af::Animator>();
    anim.unscaledTime = a.unscaledTime;
    // An empty description leaves the animator without parts, for code to fill in later.
    if (!a.states.empty() || !a.transitions.empty() || !a.defaultState.empty()) anim.use(a.parts());
    return anim;
}

// Only stores the request; no lookup happens yet. Until `resolve` runs, `from` must stay valid and
// the field must stay where it is, so a vector given to `refs` must not be resized.
void Scope::defer(std::string path, SceneObject* from, std::function<bool(SceneObject&)> assign) {
    pending_.push_back({std::move(path), from, std::move(assign)});
}

// Walks one name at a time. "Canvas/Bar" without `from` takes Canvas from the roots and then its
// only child named Bar; with `from`, Canvas must be a child of that object. An empty path returns
// `from` itself, which may be null.
SceneObject* Scope::find(std::string_view path, SceneObject* from) const {
    SceneObject* at = from;
    bool first = true;
    while (!path.empty()) {
        const std::size_t cut = path.find('/');
        const std::string_view part = path.substr(0, cut);
        // After the last name the rest becomes empty, which ends the loop.
        path = cut == std::string_view::npos ? std::string_view{} : path.substr(cut + 1);
        // Only the first name is looked up among the roots; `at` has an object for the later ones.
        if (first && !from) {
            at = nullptr;
            for (SceneObject* r : roots_) {
                if (r->destroyed() || r->name() != part) continue;
                if (at) return nullptr;  // two roots of that name: say so rather than guess
                at = r;
            }
        } else {
            at = at ? uniqueChild(*at, part) : nullptr;
        }
        first = false;
        if (!at) return nullptr;
    }
    return at;
}

SceneObject& Scope::at(std::string_view path, SceneObject* from) const {
    SceneObject* o = find(path, from);
    if (!o) {
        Log::write("scene build: no single object at " + (from ? from->name() + ": " : std::string()) +
                   std::string(path));
        // Unlike an assert, this also stops a build with NDEBUG, so callers may use the result
        // unchecked.
        std::abort();
    }
    return *o;
}

std::vector<std::string> Scope::resolve() {
    std::vector<std::string> missing;
    for (Pending& p : pending_) {
        SceneObject* o = find(p.path, p.from);
        // Fails in two ways: no single object at the path, or an object without the component, in
        // which case the field is left null.
        const bool ok = o && p.assign(*o);
        if (ok) continue;
        std::string where = p.from ? p.from->name() + ": " : std::string();
        missing.push_back(where + p.path + (o ? " (has not the component asked for)" : " (no such object)"));
        Log::write("scene build: a reference to " + missing.back());
    }
    // Failed entries are dropped too, so they are not tried again and the destructor's assert does
    // not see them. Whoever calls `resolve` directly must look at the returned list.
    pending_.clear();
    return missing;
}

}  // namespace af::kit
