#pragma once
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/core/engine.h"
#include "platform/physics/body.h"
#include "platform/render/components.h"
#include "scenes/palette.h"
#include "state/bilingual.h"
#include "state/tags.h"

// Scenes and templates written as descriptions: one struct per kind of piece, with named
// fields and defaults, filled with designated initializers (fields in declaration order):
//
//   s.add(ui::Text{.name = "ScoreText", .anchor = ui::Anchor::Top, .at = {0, -48},
//                  .box = {400, 70}, .fontSize = 56, .text = same("0")}, &canvas);
//
// A Scope builds pieces into the engine and resolves the references declared by name
// once the whole tree is there. A description is plain data: a template keeps its
// description and builds it at each instantiation without describing it again.
namespace af::kit {

struct Piece;
// clang 14 needs Piece complete for a `{}` on a vector of it (the fuzz build); gcc wants
// the `{}` so that designated initializers may leave the children out without a warning.
#ifdef __clang__
#define AF_KIT_CHILDREN_INIT
#else
#define AF_KIT_CHILDREN_INIT {}
#endif

// ---------------------------------------------------------------- parts of an object

struct Collider {
    ColliderShape shape = ColliderShape::Box;
    bool trigger = true;
    Vec2 size{1, 1};          // box
    float radius = 0.5f;      // circle
    Vec2 offset{};
    std::vector<Vec2> points{}; // polygon, counter-clockwise, at most 8
};

// The game drives its bodies itself: no gravity unless asked.
struct Body {
    BodyType type = BodyType::Kinematic;
    float gravityScale = 0;
    bool fixedRotation = false;
    std::optional<Collider> collider{};
};

struct Audio {
    std::shared_ptr<AudioClip> clip{};
    float volume = 1;
    float pitch = 1;
    bool loop = false;
    bool playOnAwake = false;
};

// Clips are shared: every animator built from one description plays the same clip.
using Clip = std::shared_ptr<const AnimClip>;
inline Clip share(AnimClip c) { return shareClip(std::move(c)); }

struct State {
    std::string name{};
    Clip clip{};
};

struct Animator {
    std::vector<State> states{};
    std::string defaultState{};  // empty: none, states are played by code
    std::vector<AnimTransition> transitions{};
    bool unscaledTime = false;
    // The parts every animator built from this description shares: made at the first
    // build, and again only if the description has been changed since.
    std::shared_ptr<const AnimatorParts> parts() const;
    mutable std::shared_ptr<const AnimatorParts> made{};
};

// ---------------------------------------------------------------- world pieces

// An object with no drawing of its own, with its parts and children.
struct Node {
    std::string name{};
    std::string tag = tags::kUntagged;
    Vec3 at{};               // local position
    float rotation = 0;    // degrees
    Vec3 scale{1, 1, 1};
    bool active = true;
    std::optional<Body> body{};
    std::optional<Audio> audio{};
    std::optional<Animator> animator{};
    std::vector<Piece> children AF_KIT_CHILDREN_INIT;
};

// A shape's corners, made once with its description and shared by every shape built from it.
class Points {
public:
    Points() = default;
    Points(std::initializer_list<Vec2> corners) : list_(std::make_shared<const std::vector<Vec2>>(corners)) {}
    Points(std::vector<Vec2> corners) : list_(std::make_shared<const std::vector<Vec2>>(std::move(corners))) {}
    const std::shared_ptr<const std::vector<Vec2>>& shared() const { return list_; }

private:
    std::shared_ptr<const std::vector<Vec2>> list_;
};

// A child object carrying one flat shape.
struct Shape {
    std::string name{};
    ShapeKind kind = ShapeKind::Rect;
    Vec2 size{1, 1};            // rect
    float radius = 0.5f;        // circle
    Points points{};              // polygon (convex, counter-clockwise) or line
    bool outline = false;       // rect and circle: only the edge
    float thickness = 0.05f;    // outline and line
    Color color = palette::kText;
    int order = 0;              // sorting order; see af::layer
    Vec3 at{};
    float rotation = 0;
};

// A regular n-gon, counter-clockwise, first corner at `phaseDeg`.
std::vector<Vec2> ngon(int corners, float radius, float phaseDeg = 0);

// ---------------------------------------------------------------- UI pieces

// UI pieces lay out in the 1280x720 canvas (origin bottom-left, y up) relative to their
// parent's rectangle. With Stretch, `box` is added to the parent's size (zero: the same).
namespace ui {

enum class Anchor { Center, Stretch, Top, Bottom, Left, Right, TopLeft, TopRight, BottomLeft, BottomRight };

// A rectangle that only lays out and groups.
struct Rect {
    std::string name{};
    Anchor anchor = Anchor::Center;
    Vec2 at{};
    Vec2 box{};
    int order = 0;  // among siblings: higher draws later and takes the pointer first
    bool active = true;
    std::string tag = tags::kUntagged;
    std::optional<kit::Animator> animator{};
    std::vector<Piece> children AF_KIT_CHILDREN_INIT;
};

struct Text {
    std::string name{};
    Anchor anchor = Anchor::Center;
    Vec2 at{};
    Vec2 box{};
    int order = 0;
    TextPair text{};
    float fontSize = 32;
    Color color = palette::kText;
    TextAlign align = TextAlign::Center;
    bool wrap = true;
    float minFontSize = 0;  // above 0: shrinks to fit its box down to this size
    bool active = true;
    std::string tag = tags::kUntagged;
    std::optional<kit::Animator> animator{};
};

// A flat (or textured) rectangle; panels are images with children.
struct Image {
    std::string name{};
    Anchor anchor = Anchor::Center;
    Vec2 at{};
    Vec2 box{};
    int order = 0;
    Color color = palette::kPanel;
    std::shared_ptr<Texture> texture{};
    bool raycast = true;  // takes the pointer
    bool active = true;
    std::string tag = tags::kUntagged;
    std::optional<kit::Animator> animator{};
    std::vector<Piece> children AF_KIT_CHILDREN_INIT;
};

struct RawImage {
    std::string name{};
    Anchor anchor = Anchor::Center;
    Vec2 at{};
    Vec2 box{};
    int order = 0;
    std::shared_ptr<Texture> texture{};
    af::RawImage::UvRect uv{};
    Color color{1, 1, 1, 1};
    bool active = true;
    std::string tag = tags::kUntagged;
};

// A button with a flat background and a centred "Label" child. Without a colour it has no
// background, without a label no child: an invisible area that takes the pointer.
struct Button {
    std::string name{};
    Anchor anchor = Anchor::Center;
    Vec2 at{};
    Vec2 box{};
    int order = 0;
    TextPair label{};
    float fontSize = 32;
    std::optional<Color> color = palette::kButton;
    Color labelColor = palette::kButtonText;
    bool interactable = true;
    bool active = true;
    std::string tag = tags::kUntagged;
};

// A text entry over a flat background; what is typed shows in its "Text" child.
struct Input {
    std::string name{};
    Anchor anchor = Anchor::Center;
    Vec2 at{};
    Vec2 box{};
    int order = 0;
    std::string text{};
    std::size_t characterLimit = 0;  // code points; 0: none
    float fontSize = 32;
    Color textColor = palette::kText;
    TextAlign align = TextAlign::Left;
    std::optional<Color> color = palette::kPanel;
    bool interactable = true;
    bool active = true;
    std::string tag = tags::kUntagged;
};

}  // namespace ui

// Any piece that can stand in a list of children.
struct Piece : std::variant<Node, Shape, ui::Rect, ui::Text, ui::Image, ui::RawImage, ui::Button, ui::Input> {
    using variant::variant;
};

// ---------------------------------------------------------------- building

// Builds pieces and resolves cross-references among what it built. Open one per scene
// build and one per template instantiation (inside the engine's build scope, so that
// awake comes after the references are set). References resolve when `resolve` is called
// or, at the latest, when the scope closes. A reference that names nothing is logged,
// returned by `resolve`, and stops a debug build.
class Scope {
public:
    explicit Scope(Engine& e) : engine_(e) {}
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

    Engine& engine() const { return engine_; }

    SceneObject& add(const Node& n, SceneObject* parent = nullptr);
    af::Shape& add(const Shape& s, SceneObject& parent);
    UiRect& add(const ui::Rect& r, SceneObject* parent = nullptr);
    af::Text& add(const ui::Text& t, SceneObject* parent);
    af::Image& add(const ui::Image& i, SceneObject* parent);
    af::RawImage& add(const ui::RawImage& i, SceneObject* parent);
    af::Button& add(const ui::Button& b, SceneObject* parent);
    InputField& add(const ui::Input& i, SceneObject* parent);
    // Builds any piece; returns its object.
    SceneObject& add(const Piece& p, SceneObject* parent);

    af::Body& add(const Body& b, SceneObject& on);
    AudioSource& add(const Audio& a, SceneObject& on);
    af::Animator& add(const Animator& a, SceneObject& on);

    // A reference to the object at `path` (names joined by '/', from one of the objects
    // this scope built without a parent of its own, or from `from`), or to its component
    // of type T. Set when the scope resolves.
    template <class T>
    void ref(Ref<T>& field, std::string path, SceneObject* from = nullptr) {
        defer(std::move(path), from, [&field](SceneObject& o) { return assign(field, o); });
    }
    template <class T>
    void refs(std::vector<Ref<T>>& field, const std::vector<std::string>& paths, SceneObject* from = nullptr) {
        field.assign(paths.size(), Ref<T>{});
        for (std::size_t i = 0; i < paths.size(); ++i) ref(field[i], paths[i], from);
    }

    // The object at `path` among what this scope built; null when none or more than one.
    SceneObject* find(std::string_view path, SceneObject* from = nullptr) const;
    // The same for an object that must be there: one that is not is logged and stops the
    // program, since the scene's code itself is wrong.
    SceneObject& at(std::string_view path, SceneObject* from = nullptr) const;

    // Sets every pending reference; returns the ones that named nothing, as
    // "path (what was looked for)".
    std::vector<std::string> resolve();

private:
    struct Pending {
        std::string path;
        SceneObject* from;
        std::function<bool(SceneObject&)> assign;
    };
    template <class T>
    static bool assign(Ref<T>& field, SceneObject& o) {
        if constexpr (std::is_same_v<T, SceneObject>) {
            field = Ref<SceneObject>(&o);
            return true;
        } else {
            T* c = o.get<T>();
            field = Ref<T>(c);
            return c != nullptr;
        }
    }
    void defer(std::string path, SceneObject* from, std::function<bool(SceneObject&)> assign);
    SceneObject& object(const std::string& name, const std::string& tag, SceneObject* parent);
    template <class P>
    UiRect& uiObject(const P& piece, SceneObject* parent);
    template <class P>
    void finish(const P& piece, SceneObject& o);
    void children(const std::vector<Piece>& list, SceneObject& parent);
    void showText(SceneObject& o, af::Text& t, const TextPair& text);

    Engine& engine_;
    PoolVector<SceneObject*> roots_;  // one per instantiation: kept off the heap
    std::vector<Pending> pending_;
};

}  // namespace af::kit
