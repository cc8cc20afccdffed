#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/math.h"
#include "platform/render/detail/small_list.h"

namespace af {

// A texture: pixels made in code, or a render target a camera draws into.
class Texture {
public:
    static std::shared_ptr<Texture> renderTarget(int width, int height, int depthBits);
    // RGBA8 pixels, row by row from the top.
    static std::shared_ptr<Texture> fromPixels(int width, int height, std::vector<unsigned char> rgba);
    int width() const { return width_; }
    int height() const { return height_; }
    int depthBits() const { return depthBits_; }
    bool isRenderTarget() const { return renderTarget_; }
    bool repeat = true;  // sampling past 0..1 wraps
    const std::vector<unsigned char>& pixels() const { return pixels_; }
    unsigned version() const { return version_; }

    void* backend = nullptr;  // the renderer's texture
    ~Texture();

private:
    int width_ = 0, height_ = 0, depthBits_ = 0;
    bool renderTarget_ = false;
    unsigned version_ = 0;
    std::vector<unsigned char> pixels_;
};

// ---------------------------------------------------------------- world space

enum class ShapeKind { Rect, Circle, Polygon, Line };

class Animator;
class AnimationSystem;

// A flat shape drawn by cameras at the object's world position, rotation and scale.
class Shape final : public Component {
public:
    // First, next to the flags every pass reads: an animated colour is written each frame.
    Color color;
    ShapeKind kind = ShapeKind::Rect;
    Vec2 size{1, 1};             // rect
    float radius = 0.5f;         // circle
    std::vector<Vec2> points;    // polygon (convex) or line (polyline), local space
    // The same list shared by every shape made from one description; used when `points`
    // is empty, so that making such a shape copies no corners.
    std::shared_ptr<const std::vector<Vec2>> sharedPoints;
    const std::vector<Vec2>& pointList() const { return points.empty() && sharedPoints ? *sharedPoints : points; }
    float thickness = 0.05f;     // line
    int sortingOrder = 0;
    bool visible = true;
    bool outline = false;        // rect and circle: only the edge, `thickness` wide

private:
    friend class Animator;
    friend class AnimationSystem;
    // An animator's colour track may hold this shape by plain pointer: the animator that
    // does is told when the shape goes, and once more than one has, all of them are.
    bool animatedByMany_ = false;
    Ref<Animator> animatedBy_;
};

class PostEffect;

// Orthographic camera: `orthographicSize` is half the visible height in world units.
class Camera final : public Component {
public:
    float orthographicSize = 5;
    Color background{0, 0, 0, 1};
    bool clear = true;
    int depth = 0;                          // lower draws first
    std::shared_ptr<Texture> target;        // null: the screen
    // Which sorting orders it draws (inclusive); lets one camera draw only particles.
    int minOrder = -1000000, maxOrder = 1000000;
    // Only what is drawn: the view pushed aside (a shake, world units) and a colour laid
    // over the picture (a flash); neither moves the camera's object.
    Vec2 shake{0, 0};
    Color flash{1, 1, 1, 0};
};

// Bloom and colour on a camera's picture; switched by `enabled`.
class PostEffect final : public Component {
public:
    bool enabled = true;
    float bloomThreshold = 0.6f;
    float bloomIntensity = 0.8f;
    float saturation = 1.1f;
    Color tint{1, 1, 1, 1};
    float vignette = 0.25f;
};

// ---------------------------------------------------------------- screen-space UI

// Layout of a UI object in the 1280x720 canvas (origin bottom-left, y up), relative to
// its parent's rectangle (the canvas for a root). With equal anchors `size` is the size;
// with spread anchors it is added to the anchored span. Local scale scales around the pivot.
class UiRect final : public Component {
public:
    Vec2 anchorMin{0.5f, 0.5f}, anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition;
    Vec2 size{100, 100};
    int sortingOrder = 0;  // among siblings' subtrees: higher draws later and is hit first

    struct Rect {
        float x, y, w, h;  // bottom-left corner and size, canvas units, scale applied
        bool contains(Vec2 p) const { return p.x >= x && p.x <= x + w && p.y >= y && p.y <= y + h; }
    };
    Rect canvasRect() const;  // computed from the parents
};

enum class TextAlign { TopLeft, Top, TopRight, Left, Center, Right, BottomLeft, Bottom, BottomRight };

class Text final : public Component {
public:
    std::string text;   // UTF-8; '\n' breaks lines
    float fontSize = 32;  // canvas units
    TextAlign align = TextAlign::Center;
    Color color;
    bool wrap = true;
    // Above 0: a text too big for its box is drawn smaller, down to this size; for the
    // few small labels whose text another behaviour may replace with a longer one.
    float minFontSize = 0;
    // With wrap off, a line wider than the box scrolls sideways so that this code point
    // shows, and what lies beyond the box is not drawn (an input field's caret).
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    std::size_t keepInView = kNone;
};

class Image final : public Component {
public:
    Color color;
    std::shared_ptr<Texture> texture;  // none: a flat rectangle
    bool raycastTarget = true;
};

class RawImage final : public Component {
public:
    std::shared_ptr<Texture> texture;
    struct UvRect {
        float x = 0, y = 0, w = 1, h = 1;
    } uvRect;  // repeats past 0..1 when the texture repeats
    Color color;
};

class Button;

// A UI subtree as one: drawn at `alpha` of its colours, and while it does not take input
// pointer events pass it by. The one button (Space, a pad's A, a tap on the subtree's
// empty area) clicks `main`, Escape (B) clicks `back`; the arrows move the focus among its
// buttons and Enter clicks the focused one. The topmost active group that takes input
// has the keys.
class UiGroup final : public Component {
public:
    float alpha = 1;
    bool takesInput = true;
    Ref<Button> main;
    Ref<Button> back;
};

using Signal = std::vector<std::function<void()>>;
inline void emit(const Signal& s) {
    for (std::size_t i = 0; i < s.size(); ++i) s[i]();
}
// The same for a signal of `owner`: stops once the owner is gone, since a handler that
// loads a scene at once outside a frame removes the very component it was called from.
template <class T>
void emit(const Signal& s, T& owner) {
    const Ref<T> alive(&owner);
    for (std::size_t i = 0; alive && i < s.size(); ++i) s[i]();
}

// A handler that calls `method` on `target` with `args` while the target still exists:
// the handle is made and checked here, not by hand in each handler.
template <class T, class... Params, class... Args>
std::function<void()> calls(T& target, void (T::*method)(Params...), Args... args) {
    return [ref = Ref<T>(&target), method, args...] {
        if (T* t = ref.get()) (t->*method)(args...);
    };
}

// Press, release and click go to the button under the pointer. A button that is not
// interactable ignores them all.
class Button final : public Component {
public:
    bool interactable = true;
    Signal onPress, onRelease, onClick;
    void press();
    void release();
    void click();
    bool pressed() const { return pressed_; }

private:
    bool pressed_ = false;
};

// A one-line (or multi-line) text entry. The shown text is the Text on `textObject`.
class InputField final : public Component {
public:
    std::string text;
    std::size_t characterLimit = 0;  // in code points; 0 = none
    bool interactable = true;
    Ref<Text> textView;
    std::function<void(const std::string&)> onSubmit;  // enter
    std::function<void(const std::string&)> onChange;

    bool focused() const { return focused_; }
    void focus();
    void blur();
    std::size_t caret() const { return caret_; }  // code points from the start
    void setText(std::string t);  // caret to the end
    void insert(std::string_view utf8);
    void backspace();
    void moveCaret(int delta);
    void submit();

private:
    bool focused_ = false;
    std::size_t caret_ = 0;
};

// ---------------------------------------------------------------- animation

enum class AnimProperty {
    PosX, PosY, PosZ, ScaleX, ScaleY, ScaleZ, Rotation,
    ColorR, ColorG, ColorB, ColorA,  // on the target's Shape, Text, Image or RawImage
    Active                            // > 0.5 active
};

struct Keyframe {
    float time;
    float value;
};

struct AnimTrack {
    std::string path;  // child names from the animator's object joined by '/'; "" is itself
    AnimProperty property;
    std::vector<Keyframe> keys;  // linear between keys, held past the ends
};

// `fn` suits a clip made for one animator; a clip shared by many uses `onAnimator`, which
// is told whose playback reached the event.
struct AnimEvent {
    float time;
    std::function<void()> fn;
    std::function<void(Animator&)> onAnimator{};
};

struct AnimClip {
    float duration = 1;
    bool loop = false;
    std::vector<AnimTrack> tracks;
    std::vector<AnimEvent> events;
};

// A clip ready to be shared by any number of animators: keys and events sorted by time,
// events clamped into the clip.
std::shared_ptr<const AnimClip> shareClip(AnimClip clip);

// Switches from `from` (empty: any state) to `to` when the boolean `parameter` equals `value`.
struct AnimTransition {
    std::string from, to, parameter;
    bool value = true;
};

// An animator's states (each a name and its clip), transitions and default state: what
// every animator made from one description has alike. Made once per description and
// shared by the animators, so that making one copies none of it.
struct AnimatorParts {
    struct State {
        std::string name;
        std::shared_ptr<const AnimClip> clip;  // from shareClip
    };
    std::vector<State> states{};  // no two of one name
    std::vector<AnimTransition> transitions{};
    std::string defaultState{};   // empty: none
};

class Animator final : public Component {
public:
    ~Animator() override;
    bool unscaledTime = false;  // plays on while the time scale is 0

    void addState(std::string name, AnimClip clip);
    void addState(std::string name, std::shared_ptr<const AnimClip> clip);  // from shareClip
    void addTransition(AnimTransition t);
    void setDefaultState(std::string name);  // entered when the animator first runs
    // Takes on shared parts, as adding their states and transitions and setting their
    // default state one by one would; for an animator that has none of these yet. Adding
    // to it later leaves the shared parts as they are.
    void use(std::shared_ptr<const AnimatorParts> parts);
    bool hasState(const std::string& name) const;
    // Plays a state from its beginning (restarting it if it is already playing).
    void play(const std::string& state, int layer = 0);
    void setBool(const std::string& name, bool value);
    bool getBool(const std::string& name) const;
    const std::string& currentState(int layer = 0) const;
    float stateTime(int layer = 0) const;
    // Advances by dt and applies the clips; called by the animation layer each frame.
    void advance(float scaledDt, float unscaledDt);

private:
    friend class AnimationSystem;
    friend void prefetchTargets(const Animator&);
    // What a frame reads lies in the line of the component's own flags: the base layer,
    // its state's clip and that state's first track's target. The usual one state with a
    // few tracks and a single layer sit inside the animator itself, which is a whole
    // number of lines long, so that each in a chunk starts a line.
    // Its own side of each of the parts' states, in their order.
    struct State {
        const AnimClip* clip = nullptr;  // the parts' state's
        struct Target {
            // A colour track's shape: while it lasts it stays its object's first shape.
            // Kept only while a system drives the animator, which hears of every shape
            // that is destroyed or goes and clears the pointer then (see Shape::animatedBy_).
            Shape* shape = nullptr;
            std::uint64_t foundAt = ~std::uint64_t{0};  // the engine's rename-or-move count then
            Ref<SceneObject> object;
        };
        detail::SmallList<Target, 4> targets;  // of each track, found on first use
    };
    struct Layer {
        std::int16_t state = -1;
        bool fresh = true;  // entered and not applied since: its events at time 0 are due
        float time = 0;
        float applied() const { return fresh ? -1.0f : time; }  // below 0: nothing yet
    };
    void enter(Layer& layer, int state);
    // `engine` is this animator's, handed in by the system that has it at hand.
    void advance(float scaledDt, float unscaledDt, const Engine& engine);
    // `before` is the time applied last in this state, below 0 right after entering it.
    void apply(State& s, float t, float before, const Engine& engine);
    SceneObject* target(State& s, std::size_t track, const Engine& engine);
    // True when the next advance can change nothing: every layer holds a finished
    // one-shot (or plays nothing) and no transition is due.
    bool settled() const;
    // Something that may end a settled stretch happened: the system runs it again.
    void wake();
    // The parts to change: its own copy, made at the first change of shared ones.
    AnimatorParts& ownParts();
    const std::string& stateName(std::size_t i) const { return parts_->states[i].name; }
    void holdShape(State::Target& t, Shape* shape);
    void forgetShape(const Shape* shape);  // null: every one held
    std::size_t layerCount() const { return layered_ ? 1 + moreLayers_.size() : 1; }
    Layer& layer(std::size_t i) { return i == 0 ? base_ : moreLayers_[i - 1]; }
    const Layer& layer(std::size_t i) const { return i == 0 ? base_ : moreLayers_[i - 1]; }
    bool started_ = false;
    bool anyTransitions_ = false;  // spares a frame the look at the list
    bool layered_ = false;         // layers past the base one
    Layer base_;                   // always there; playing nothing until a state is entered
    detail::SmallList<State, 1> states_;
    std::vector<Layer> moreLayers_;
    std::vector<std::pair<std::string, bool>> bools_;
    std::shared_ptr<const AnimatorParts> parts_;  // null until it has any
    AnimationSystem* system_ = nullptr;  // the one that drives it, if any
    std::uint32_t slot_ = 0;             // its place in that system's list
    bool ownsParts_ = false;             // `parts_` is its own copy, no other animator's
};

}  // namespace af
