#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/math.h"
#include "platform/core/pool.h"
#include "platform/core/detail/short_list.h"

namespace af {

class Engine;
class Behaviour;

namespace detail {
// The one stored copy of a string, kept for the process, by its number: for the tags and
// scene names that many objects share. Call from the engine's thread.
std::uint16_t internedId(std::string_view s);
const std::string& internedText(std::uint16_t id);
// Object names: every copy of a template names its parts alike, so each name is kept
// once and counted while objects bear it. Call from the engine's thread.
const std::string* takeName(std::string&& s);
void dropName(const std::string* name);
}  // namespace detail

// A node of a scene: name, tag, own active flag, parent and children, a transform
// (local position, z rotation in degrees, local scale) and components.
class SceneObject final : public Handled {
public:
    ~SceneObject() override;

    // Whole cache lines, so that what every frame reads (the first line) is one line.
    static void* operator new(std::size_t size) { return detail::poolTake(detail::lineRounded(size)); }
    static void operator delete(void* p, std::size_t size) noexcept { detail::poolGive(p, detail::lineRounded(size)); }

    const std::string& name() const { return *name_; }
    void setName(std::string n);
    const std::string& tag() const { return detail::internedText(tag_); }
    void setTag(std::string_view t) { tag_ = detail::internedId(t); }
    bool compareTag(std::string_view t) const { return tag() == t; }
    const std::string& sceneName() const { return detail::internedText(scene_); }
    bool keptAlive() const { return keepAlive_; }

    // Hidden objects are left out of searches that include inactive objects.
    bool hidden() const { return hidden_; }
    void setHidden(bool h) { hidden_ = h; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void setActive(bool active);

    using Children = detail::ShortList<SceneObject*, 1>;
    using Components = detail::ShortList<detail::Held<Component>, 1>;

    SceneObject* parent() const { return parent_; }
    const Children& children() const { return children_; }
    void setParent(SceneObject* parent, bool keepWorldPosition = true);
    bool isDescendantOf(const SceneObject& ancestor) const;

    // Transform.
    Vec3 localPosition() const { return localPosition_; }
    void setLocalPosition(Vec3 p) { localPosition_ = p; ++transformVersion_; }
    float localRotation() const { return localRotation_; }  // degrees about z
    void setLocalRotation(float deg) { localRotation_ = deg; ++transformVersion_; }
    Vec3 localScale() const { return localScale_; }
    void setLocalScale(Vec3 s) { localScale_ = s; ++transformVersion_; }
    Vec3 position() const;  // world
    void setPosition(Vec3 world);
    float rotation() const;  // world degrees
    void setRotation(float worldDeg);
    Vec3 lossyScale() const;
    Vec2 up() const;  // world direction of the local +y axis
    void translate(Vec3 d) { setPosition(position() + d); }
    void rotate(float deg) { setLocalRotation(localRotation_ + deg); }
    Vec3 transformPoint(Vec3 local) const;  // local space -> world
    // Bumped on every transform write; lets the physics mirror notice teleports.
    unsigned transformVersion() const { return transformVersion_; }

    template <class T, class... Args>
    T& add(Args&&... args);
    template <class T>
    T* get() const;
    template <class T>
    T* getInChildren(bool includeInactive = false) const;  // self first, depth first
    template <class T>
    void getAllInChildren(std::vector<T*>& out, bool includeInactive = false) const;
    const Components& components() const { return components_; }

    Engine& engine() const { return *engine_; }
    bool destroyed() const { return destroyed_; }

private:
    friend class Engine;
    SceneObject(Engine& e, std::string name);
    void attach(std::unique_ptr<Component> c, Behaviour* asBehaviour, unsigned callbacks);

    // What every frame reads (handle, flags, parent and transform) fills the first cache
    // line; what searches and removal read comes after.
    SceneObject* parent_ = nullptr;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool keepAlive_ = false;
    bool hidden_ = false;
    bool destroyed_ = false;
    bool queued_ = false;        // on the engine's list of objects to look at in removal
    std::uint16_t wakeListed_ = 0;  // entries on the engine's list of objects a build wakes
    unsigned transformVersion_ = 0;
    Vec3 localPosition_;
    float localRotation_ = 0;
    Vec3 localScale_{1, 1, 1};
    // The second line: what creation, removal and searches of components read. A first
    // component and a first child are kept in the object itself.
    Engine* engine_;
    Components components_;
    Children children_;
    std::uint64_t serial_ = 0;   // creation order
    const std::string* name_;
    // Tags and scene names are few and shared by many objects: each is kept once.
    std::uint16_t tag_;
    std::uint16_t scene_;
};

template <class T>
T* SceneObject::get() const {
    for (const auto& c : components_)
        if (!c->destroyed())
            if (auto* t = componentAs<T>(c.get())) return t;
    return nullptr;
}

template <class T>
T* SceneObject::getInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (auto* t = get<T>()) return t;
    for (auto* child : children_)
        if (auto* t = child->getInChildren<T>(includeInactive)) return t;
    return nullptr;
}

template <class T>
void SceneObject::getAllInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return;
    for (const auto& c : components_)
        if (!c->destroyed())
            if (auto* t = componentAs<T>(c.get())) out.push_back(t);
    for (auto* child : children_) child->getAllInChildren(out, includeInactive);
}

}  // namespace af
