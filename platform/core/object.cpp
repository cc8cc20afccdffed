/*
 * Keeps a tree of scene objects with local transforms and active flags, and works out world
 * position, rotation and scale by walking up the parent links on each request, with nothing
 * cached. Changes to activity, and a behaviour's routines and timed calls, are passed to the
 * engine through EngineAccess. Object names live in a counted table and tags and scene names in an
 * append-only list, both shared by all objects without a lock.
 */
#include <algorithm>
#include <cmath>
#include <deque>
#include <unordered_map>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/detail/engine_access.h"

namespace af {

namespace {
// Positive angles turn counter-clockwise: (0, 1) by 90 gives (-1, 0). Zero returns the vector
// exactly, so unrotated objects pick up no rounding.
Vec2 rotateDeg(Vec2 v, float deg) {
    if (deg == 0) return v;
    const float r = deg * kDegToRad;
    const float c = std::cos(r), s = std::sin(r);
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}
float safeDiv(float a, float b) { return b == 0 ? 0 : a / b; }
}  // namespace

SceneObject::SceneObject(Engine& e, std::string name) : engine_(&e), name_(detail::takeName(std::move(name))) {
    static const std::uint16_t untagged = detail::internedId("Untagged");
    static const std::uint16_t none = detail::internedId("");
    tag_ = untagged;
    scene_ = none;
}

// Two lines: what every frame reads, and what creation, removal and searches do.
static_assert(sizeof(SceneObject) <= 2 * detail::kCacheLine);

SceneObject::~SceneObject() {
    // attach released each component into this list, so the object owns them. They go before the
    // name is dropped, because dropping it may erase the stored text.
    for (auto& c : components_) delete c.get();
    detail::dropName(name_);
}

void SceneObject::setActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    const bool parentActive = !parent_ || parent_->activeInHierarchy_;
    const bool now = active && parentActive;
    // Under an inactive parent only the object's own flag changes, so the engine is not told.
    // activeInHierarchy_ still holds the old state here.
    if (now == activeInHierarchy_) return;
    detail::EngineAccess::hierarchyChanged(*engine_, *this, now);
}

// The walk starts at the object itself, so an object counts as its own descendant.
bool SceneObject::isDescendantOf(const SceneObject& ancestor) const {
    for (const SceneObject* p = this; p; p = p->parent_)
        if (p == &ancestor) return true;
    return false;
}

void SceneObject::setName(std::string n) {
    // The new name is taken before the old one is dropped: renaming to the same text goes from 1
    // bearer to 2 and back, never through 0.
    const std::string* old = name_;
    name_ = detail::takeName(std::move(n));
    detail::dropName(old);
    detail::EngineAccess::noteRenameOrMove(*engine_);
}

void SceneObject::setParent(SceneObject* parent, bool keepWorldPosition) {
    // A cycle would leave every walk up the parents without an end.
    assert(parent != this && (!parent || !parent->isDescendantOf(*this)));
    if (parent == parent_) return;
    detail::EngineAccess::noteRenameOrMove(*engine_);
    // Both are read while parent_ is still the old parent, since they are computed through it.
    // Scale is not carried over: localScale_ stays, so lossyScale may change.
    const Vec3 world = position();
    const float worldRot = rotation();
    if (parent_) {
        parent_->children_.eraseIf([this](const SceneObject* s) { return s == this; });
    }
    parent_ = parent;
    if (parent_) parent_->children_.push_back(this);
    if (keepWorldPosition) {
        setPosition(world);
        setRotation(worldRot);
    }
    const bool now = activeSelf_ && (!parent_ || parent_->activeInHierarchy_);
    if (now != activeInHierarchy_) detail::EngineAccess::hierarchyChanged(*engine_, *this, now);
}

// Scales, rotates, then moves, and hands the result to the parent. With scale 2, rotation 90 and
// position (5, 0), local (1, 0) becomes (2, 0), then (0, 2), then (5, 2).
Vec3 SceneObject::transformPoint(Vec3 local) const {
    const Vec2 xy = rotateDeg({local.x * localScale_.x, local.y * localScale_.y}, localRotation_);
    const Vec3 inParent{xy.x + localPosition_.x, xy.y + localPosition_.y,
                        local.z * localScale_.z + localPosition_.z};
    return parent_ ? parent_->transformPoint(inParent) : inParent;
}

Vec3 SceneObject::position() const {
    return parent_ ? parent_->transformPoint(localPosition_) : localPosition_;
}

namespace {
// Undoes transformPoint from the root down, each step in reverse order: (5, 2) becomes (0, 2),
// then (2, 0), then (1, 0). An axis with zero scale yields 0 instead of a division by zero.
Vec3 inverseTransform(const SceneObject& o, Vec3 world) {
    const Vec3 inParent = o.parent() ? inverseTransform(*o.parent(), world) : world;
    const Vec3 lp = o.localPosition();
    const Vec2 xy = rotateDeg({inParent.x - lp.x, inParent.y - lp.y}, -o.localRotation());
    const Vec3 s = o.localScale();
    return {safeDiv(xy.x, s.x), safeDiv(xy.y, s.y), safeDiv(inParent.z - lp.z, s.z)};
}
}  // namespace

void SceneObject::setPosition(Vec3 world) {
    setLocalPosition(parent_ ? inverseTransform(*parent_, world) : world);
}

// Angles are summed without wrapping: 350 under a parent at 20 gives 370.
float SceneObject::rotation() const {
    return parent_ ? parent_->rotation() + localRotation_ : localRotation_;
}

void SceneObject::setRotation(float worldDeg) {
    setLocalRotation(parent_ ? worldDeg - parent_->rotation() : worldDeg);
}

// Multiplies axis by axis and ignores rotation, so it is only approximate when a rotated object
// sits under an unevenly scaled parent.
Vec3 SceneObject::lossyScale() const {
    if (!parent_) return localScale_;
    const Vec3 p = parent_->lossyScale();
    return {p.x * localScale_.x, p.y * localScale_.y, p.z * localScale_.z};
}

Vec2 SceneObject::up() const { return rotateDeg({0, 1}, rotation()); }

void SceneObject::attach(std::unique_ptr<Component> c, Behaviour* asBehaviour, unsigned callbacks) {
    // Owner and flag are set, and the component listed, before subsystems hear of it, so they can
    // already reach its object.
    c->owner_ = this;
    c->behaviour_ = asBehaviour != nullptr;
    Component& added = *c;
    components_.push_back({c.release()});
    for (auto* s : engine_->subsystems()) s->componentAdded(added);
    if (asBehaviour) detail::EngineAccess::attachBehaviour(*engine_, *asBehaviour, callbacks);
}

// ---- Component / Behaviour

namespace {
// Never freed: objects may still go after static destruction has begun.
std::deque<std::string>& internedTexts() {
    // A deque growing at its end leaves its elements in place, so references given out by
    // internedText stay valid.
    static auto* kept = new std::deque<std::string>;
    return *kept;
}

struct NameBook {
    std::unordered_map<std::string, std::uint32_t> bearers;  // nodes stay where they are
    std::size_t unborne = 0;                                 // names with no bearer now
};
NameBook& nameBook() {
    static auto* book = new NameBook;
    return *book;
}
// A name no object bears is kept for the next copy of its template, unless there are
// many such: names made up as the game goes, then.
constexpr std::size_t kUnborneNames = 1024;
}  // namespace

std::uint16_t detail::internedId(std::string_view s) {
    auto& kept = internedTexts();
    // Remembers the last answer to skip the linear search for repeated lookups. UINT16_MAX means
    // none yet; the assert keeps it from becoming a real id.
    static std::uint16_t last = UINT16_MAX;
    if (last != UINT16_MAX && kept[last] == s) return last;
    for (std::size_t i = 0; i < kept.size(); ++i)
        if (kept[i] == s) return last = static_cast<std::uint16_t>(i);
    assert(kept.size() < UINT16_MAX && "too many tags and scene names");
    kept.emplace_back(s);
    return last = static_cast<std::uint16_t>(kept.size() - 1);
}

const std::string& detail::internedText(std::uint16_t id) { return internedTexts()[id]; }

const std::string* detail::takeName(std::string&& s) {
    NameBook& book = nameBook();
    auto [at, made] = book.bearers.try_emplace(std::move(s), 0);
    // Only a name already in the book with no bearers leaves the unborne count; a new entry was
    // never in it.
    if (at->second++ == 0 && !made) --book.unborne;
    return &at->first;
}

void detail::dropName(const std::string* name) {
    NameBook& book = nameBook();
    auto at = book.bearers.find(*name);
    assert(at != book.bearers.end() && at->second > 0 && "a name dropped more often than taken");
    if (--at->second > 0) return;
    // Up to 1024 unborne names stay; the next one sweeps out all of them, including the name just
    // dropped, so its pointer must not be used afterwards.
    if (++book.unborne <= kUnborneNames) return;
    std::erase_if(book.bearers, [](const auto& entry) { return entry.second == 0; });
    book.unborne = 0;
}

std::uint16_t detail::newKindId() {
    static std::uint16_t next = 1;
    // Ids run from 1 to kMaxKinds - 1; after that every call returns 0.
    if (next >= kMaxKinds) return 0;
    return next++;
}

Engine& Component::engine() const { return owner_->engine(); }

void Behaviour::setEnabled(bool e) {
    if (enabled_ == e) return;
    enabled_ = e;
    detail::EngineAccess::behaviourEnabledChanged(engine(), *this);
}

bool Behaviour::isActiveAndEnabled() const {
    return enabled_ && !destroyed() && object().activeInHierarchy() && !object().destroyed();
}

void Behaviour::startRoutine(Routine routine) { detail::EngineAccess::startRoutine(engine(), *this, std::move(routine)); }
void Behaviour::stopAllRoutines() { detail::EngineAccess::stopRoutines(engine(), *this); }
void Behaviour::invokeRepeating(std::string name, float delay, float interval, std::function<void()> fn) {
    // A negative interval becomes 0, because invoke passes -1 to mark a call that does not repeat.
    detail::EngineAccess::addInvocation(engine(), *this, std::move(name), delay, interval < 0 ? 0 : interval, std::move(fn));
}
void Behaviour::invoke(std::string name, float delay, std::function<void()> fn) {
    detail::EngineAccess::addInvocation(engine(), *this, std::move(name), delay, -1, std::move(fn));
}
void Behaviour::cancelInvoke(const std::string& name) { detail::EngineAccess::cancelInvocations(engine(), *this, name); }
bool Behaviour::isInvoking(const std::string& name) const { return detail::EngineAccess::hasInvocation(engine(), *this, name); }
Time& Behaviour::time() const { return engine().time(); }
Random& Behaviour::random() const { return engine().random(); }

}  // namespace af
