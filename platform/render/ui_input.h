#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/render/components.h"

namespace af {

// The active UI objects in drawing order: parents before their children, siblings by
// sorting order, then by creation order. A UI object's parent is its nearest ancestor
// that has a UiRect. Both drawing and pointer hit tests walk this order, so what is drawn
// on top is also what is hit first.
class UiTree {
public:
    struct Node {
        UiRect* rect;
        UiRect::Rect area;  // canvas units, scale applied
        Vec2 scale;         // accumulated local scale of the UI ancestors and itself
    };

    void add(UiRect& r);
    void remove(UiRect& r);
    void clear() {
        entries_.clear();
        removed_ = 0;
    }
    std::size_t size() const { return entries_.size(); }

    // Recomputes the order and the rectangles; allocates nothing once warmed up.
    void build();
    const std::vector<Node>& nodes() const { return nodes_; }

private:
    struct Entry {
        Ref<UiRect> rect;
        std::uint64_t seq;
    };
    struct Live {
        UiRect* rect;
        std::uint64_t seq;
        int parent;      // index into live_, -1 for the canvas
        int childBegin;  // range in order_
        int childEnd;
    };
    void visit(int liveIndex, const UiRect::Rect& parentLocal, Vec2 mapOrigin, Vec2 mapScale);

    std::vector<Entry> entries_;
    std::vector<Live> live_;
    std::vector<std::pair<const UiRect*, int>> byAddress_;
    std::vector<int> order_;
    std::vector<Node> nodes_;
    std::uint64_t nextSeq_ = 0;
    std::size_t removed_ = 0;  // since the last sweep
};

// Pointer and keyboard input for the UI: routes pointer events to buttons and input
// fields, and feeds typed text and editing keys to the focused field. Without a field
// to type in, the keys work the screen: the one button and Escape do the topmost group's
// main and back actions (UiGroup), the arrows move a focus among the buttons in reach and
// Enter (or the one button) clicks the focused one. A screen played on a full-screen
// button that acts on its press (a run's tap area) keeps its keys for the game unless a
// group is up. Registers itself with
// the engine for its lifetime, so it must go before the engine does.
class UiInput final : public Subsystem {
public:
    explicit UiInput(Engine& engine);
    ~UiInput() override;
    UiInput(const UiInput&) = delete;
    UiInput& operator=(const UiInput&) = delete;

    void gatherInput(Engine& engine) override;
    void afterLateUpdate(Engine& engine) override;
    void componentAdded(Component& c) override;
    void componentRemoved(Component& c) override;

    // The object that takes a pointer at p: the topmost raycast target (a button, an input
    // field or an image that is a raycast target), resolved to itself or its nearest
    // ancestor with a button or input field. Null when nothing takes it or it is blocked.
    SceneObject* hitTest(Vec2 canvasPoint);

private:
    void pointerDown(SceneObject* hit);
    void pointerUp(SceneObject* hit);
    void editFocused(Engine& engine);
    void workScreen(Engine& engine);
    // The topmost active group, within the modal screen when one is up.
    UiGroup* topGroup(const SceneObject* modal);
    // The group whose empty area (a plain image of it) is topmost at p.
    UiGroup* groupAt(Vec2 p);
    // What the arrows may reach: interactable buttons under `scope` (all when null).
    void reachable(const SceneObject* scope, std::vector<const UiTree::Node*>& out);
    void moveFocus(Engine& engine, const SceneObject* scope, UiGroup* group, Vec2 dir);
    void clickNow(Button& b);
    const std::vector<UiTree::Node>& builtNodes();
    static bool playSurface(const UiTree::Node& n);

    Engine& engine_;
    UiTree tree_;
    bool treeBuilt_ = false;
    Ref<Button> pressedButton_;
    Ref<InputField> pressedField_;
    Ref<UiGroup> emptyPressed_;  // pressed on a group's empty area
    std::vector<const UiTree::Node*> reach_;
    Ref<InputField> shownField_;  // the field whose caret is being blinked
    std::string shownText_;
    std::size_t shownCaret_ = 0;
    double caretSince_ = 0;
};

}  // namespace af
