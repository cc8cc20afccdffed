#include <algorithm>
#include <cassert>
#include <cmath>
#include <set>
#include <string>
#include <string_view>

#include "platform/core/cache.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/render/animation.h"
#include "platform/render/components.h"

namespace af {

// Whole lines, so that animators side by side in the pool each start one (where
// pointers take 8 bytes; the layout was not fitted to others).
static_assert(sizeof(void*) != 8 || sizeof(Animator) % detail::kCacheLine == 0);

namespace {

// A misnamed state or path would otherwise repeat its complaint every frame. Keyed by
// the animator's handle, which no later animator shares.
void logOnce(const Animator& who, const std::string& line) {
    static std::set<std::string> said;
    std::string key = std::to_string(who.handleIndex()) + ':' + std::to_string(who.handleGeneration()) + line;
    if (said.insert(std::move(key)).second) Log::write(line);
}

float sample(const std::vector<Keyframe>& keys, float t) {
    if (t <= keys.front().time) return keys.front().value;
    if (t >= keys.back().time) return keys.back().value;
    auto hi = std::upper_bound(keys.begin(), keys.end(), t,
                               [](float v, const Keyframe& k) { return v < k.time; });
    auto lo = hi - 1;
    const float span = hi->time - lo->time;
    if (span <= 0) return hi->value;
    return lo->value + (hi->value - lo->value) * ((t - lo->time) / span);
}

// Walks child names separated by '/'; inactive children count, so a track can wake one.
SceneObject* resolve(SceneObject& root, std::string_view path) {
    SceneObject* at = &root;
    while (!path.empty()) {
        const std::size_t cut = path.find('/');
        const std::string_view part = path.substr(0, cut);
        path = cut == std::string_view::npos ? std::string_view{} : path.substr(cut + 1);
        if (part.empty()) continue;
        SceneObject* next = nullptr;
        for (auto* child : at->children())
            if (!child->destroyed() && child->name() == part) {
                next = child;
                break;
            }
        if (!next) return nullptr;
        at = next;
    }
    return at;
}

// Whether `o` still sits at `path` below `root`: its name and its parents' match the
// path's parts from the end, without looking at any sibling.
bool stillAt(const SceneObject& o, const SceneObject& root, std::string_view path) {
    const SceneObject* at = &o;
    while (!path.empty()) {
        const std::size_t cut = path.rfind('/');
        const std::string_view part = cut == std::string_view::npos ? path : path.substr(cut + 1);
        path = cut == std::string_view::npos ? std::string_view{} : path.substr(0, cut);
        if (part.empty()) continue;
        if (at == &root || at->destroyed() || at->name() != part) return false;
        at = at->parent();
        if (!at) return false;
    }
    return at == &root;
}

bool isColour(AnimProperty p) {
    return p == AnimProperty::ColorR || p == AnimProperty::ColorG || p == AnimProperty::ColorB ||
           p == AnimProperty::ColorA;
}

float& channel(Color& c, AnimProperty p) {
    return p == AnimProperty::ColorR ? c.r : p == AnimProperty::ColorG ? c.g : p == AnimProperty::ColorB ? c.b : c.a;
}

Color* colorOf(SceneObject& o) {
    if (auto* s = o.get<Shape>()) return &s->color;
    if (auto* t = o.get<Text>()) return &t->color;
    if (auto* i = o.get<Image>()) return &i->color;
    if (auto* r = o.get<RawImage>()) return &r->color;
    return nullptr;
}

// Writes only changes: a rewrite of the same position would still look like a teleport
// to the physics mirror.
void setIfChanged(float& slot, float v, bool& changed) {
    if (slot != v) {
        slot = v;
        changed = true;
    }
}

void applyValue(SceneObject& target, AnimProperty property, float v) {
    bool changed = false;
    switch (property) {
        case AnimProperty::PosX:
        case AnimProperty::PosY:
        case AnimProperty::PosZ: {
            // UI objects are laid out by their rectangle, not by the transform's position.
            if (UiRect* rect = property == AnimProperty::PosZ ? nullptr : target.get<UiRect>()) {
                setIfChanged(property == AnimProperty::PosX ? rect->anchoredPosition.x : rect->anchoredPosition.y,
                             v, changed);
                break;
            }
            Vec3 p = target.localPosition();
            setIfChanged(property == AnimProperty::PosX ? p.x : property == AnimProperty::PosY ? p.y : p.z, v,
                         changed);
            if (changed) target.setLocalPosition(p);
            break;
        }
        case AnimProperty::ScaleX:
        case AnimProperty::ScaleY:
        case AnimProperty::ScaleZ: {
            Vec3 s = target.localScale();
            setIfChanged(property == AnimProperty::ScaleX ? s.x : property == AnimProperty::ScaleY ? s.y : s.z, v,
                         changed);
            if (changed) target.setLocalScale(s);
            break;
        }
        case AnimProperty::Rotation:
            if (target.localRotation() != v) target.setLocalRotation(v);
            break;
        case AnimProperty::ColorR:
        case AnimProperty::ColorG:
        case AnimProperty::ColorB:
        case AnimProperty::ColorA:
            if (Color* c = colorOf(target)) setIfChanged(channel(*c, property), v, changed);
            break;
        case AnimProperty::Active:
            target.setActive(v > 0.5f);  // a no-op when unchanged
            break;
    }
}

// Set while an animator runs event callbacks: those may play states but must not add
// them, since that would move the callback being run.
const Animator* gFiring = nullptr;

}  // namespace

std::shared_ptr<const AnimClip> shareClip(AnimClip clip) {
    for (auto& track : clip.tracks)
        std::stable_sort(track.keys.begin(), track.keys.end(),
                         [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
    for (auto& e : clip.events) e.time = std::clamp(e.time, 0.0f, std::max(clip.duration, 0.0f));
    std::stable_sort(clip.events.begin(), clip.events.end(),
                     [](const AnimEvent& a, const AnimEvent& b) { return a.time < b.time; });
    return std::make_shared<const AnimClip>(std::move(clip));
}

void Animator::addState(std::string name, AnimClip clip) { addState(std::move(name), shareClip(std::move(clip))); }

AnimatorParts& Animator::ownParts() {
    if (!ownsParts_) {
        // Made non-const here, so it may be changed in place from now on.
        parts_ = parts_ ? std::make_shared<AnimatorParts>(*parts_) : std::make_shared<AnimatorParts>();
        ownsParts_ = true;
    }
    return const_cast<AnimatorParts&>(*parts_);
}

void Animator::addState(std::string name, std::shared_ptr<const AnimClip> clip) {
    assert(gFiring != this && "adding a state from one of its own events");
    assert(clip && "a state without a clip");
    wake();
    const std::size_t tracks = clip->tracks.size();
    for (std::size_t i = 0; i < states_.size(); ++i)
        if (stateName(i) == name) {
            states_[i].clip = clip.get();
            states_[i].targets.assign(tracks, {});
            ownParts().states[i].clip = std::move(clip);
            return;
        }
    assert(states_.size() < INT16_MAX && "more states than a layer can name");
    State added;
    added.clip = clip.get();
    added.targets.assign(tracks, {});
    states_.push_back(std::move(added));
    ownParts().states.push_back({std::move(name), std::move(clip)});
}

void Animator::addTransition(AnimTransition t) {
    wake();
    ownParts().transitions.push_back(std::move(t));
    anyTransitions_ = true;
}

void Animator::setDefaultState(std::string name) {
    wake();
    ownParts().defaultState = std::move(name);
}

void Animator::use(std::shared_ptr<const AnimatorParts> parts) {
    assert(gFiring != this && "adding states from one of its own events");
    assert(parts && "no parts");
    assert(!parts_ && states_.empty() && "an animator that has parts already");
    assert(parts->states.size() < INT16_MAX && "more states than a layer can name");
    wake();
    for (const AnimatorParts::State& p : parts->states) {
        assert(p.clip && "a state without a clip");
        State added;
        added.clip = p.clip.get();
        added.targets.assign(p.clip->tracks.size(), {});
        states_.push_back(std::move(added));
    }
    anyTransitions_ = !parts->transitions.empty();
    parts_ = std::move(parts);
    ownsParts_ = false;
}

bool Animator::hasState(const std::string& name) const {
    for (std::size_t i = 0; i < states_.size(); ++i)
        if (stateName(i) == name) return true;
    return false;
}

void Animator::play(const std::string& state, int layer) {
    assert(layer >= 0);
    int index = -1;
    for (std::size_t i = 0; i < states_.size(); ++i)
        if (stateName(i) == state) index = static_cast<int>(i);
    if (index < 0) {
        logOnce(*this, "animator: no state '" + state + "' on '" + object().name() + "'");
        return;
    }
    if (layerCount() <= static_cast<std::size_t>(layer)) {
        moreLayers_.resize(static_cast<std::size_t>(layer));
        layered_ = true;
    }
    enter(this->layer(static_cast<std::size_t>(layer)), index);
}

void Animator::setBool(const std::string& name, bool value) {
    wake();
    for (auto& [n, v] : bools_)
        if (n == name) {
            v = value;
            return;
        }
    bools_.emplace_back(name, value);
}

bool Animator::getBool(const std::string& name) const {
    for (const auto& [n, v] : bools_)
        if (n == name) return v;
    return false;
}

const std::string& Animator::currentState(int layer) const {
    static const std::string none;
    if (layer < 0 || static_cast<std::size_t>(layer) >= layerCount()) return none;
    const int s = this->layer(static_cast<std::size_t>(layer)).state;
    return s < 0 ? none : stateName(static_cast<std::size_t>(s));
}

float Animator::stateTime(int layer) const {
    if (layer < 0 || static_cast<std::size_t>(layer) >= layerCount()) return 0;
    return this->layer(static_cast<std::size_t>(layer)).time;
}

void Animator::enter(Layer& layer, int state) {
    wake();
    layer.state = static_cast<std::int16_t>(state);
    layer.time = 0;
    layer.fresh = true;  // events at time 0 fire on the first advance
}

// The engine tells the system before it frees a component; this covers anything else.
Animator::~Animator() {
    if (system_) {
        system_->animators_[slot_] = nullptr;
        ++system_->removed_;
    }
}

void Animator::holdShape(State::Target& t, Shape* shape) {
    // Without a system no one would say when the shape goes.
    t.shape = system_ && shape && !shape->destroyed() ? shape : nullptr;
    if (!t.shape) return;
    shape->watchDestruction();
    if (const Animator* by = shape->animatedBy_.get(); by && by != this)
        shape->animatedByMany_ = true;
    else
        shape->animatedBy_ = this;
}

void Animator::forgetShape(const Shape* shape) {
    for (State& s : states_)
        for (State::Target& t : s.targets)
            if (!shape || t.shape == shape) t.shape = nullptr;
}

void Animator::wake() {
    if (system_) system_->settled_[slot_] = false;
}

bool Animator::settled() const {
    if (!started_) return false;
    for (std::size_t li = 0; li < layerCount(); ++li) {
        const Layer& layer = this->layer(li);
        if (layer.state < 0) continue;
        const AnimClip& clip = *states_[static_cast<std::size_t>(layer.state)].clip;
        const float duration = std::max(clip.duration, 0.0f);
        if ((clip.loop && duration > 0) || layer.applied() < duration || layer.time < duration) return false;
    }
    // As the transition pass in advance() decides, without taking one.
    if (!anyTransitions_) return true;
    for (std::size_t li = 0; li < layerCount(); ++li) {
        const int cur = layer(li).state;
        for (const auto& tr : parts_->transitions) {
            const bool fromHere = tr.from.empty() ? li == 0 : cur >= 0 && stateName(static_cast<std::size_t>(cur)) == tr.from;
            if (!fromHere || getBool(tr.parameter) != tr.value) continue;
            for (std::size_t i = 0; i < states_.size(); ++i)
                if (stateName(i) == tr.to && static_cast<int>(i) != cur) return false;
        }
    }
    return true;
}

// A track keeps the object its path led to while that object lasts: names are looked up
// again only after some object was renamed or moved, and then only while the one found
// is not where the path says. Objects made since cannot come before it in the lookup.
SceneObject* Animator::target(State& s, std::size_t track, const Engine& engine) {
    State::Target& t = s.targets[track];
    const std::uint64_t now = engine.renameOrMoveCount();
    if (SceneObject* bound = t.object.get(); bound && !bound->destroyed()) {
        if (t.foundAt == now) return bound;
        if (stillAt(*bound, object(), s.clip->tracks[track].path)) {
            t.foundAt = now;
            return bound;
        }
    }
    SceneObject* found = resolve(object(), s.clip->tracks[track].path);
    t.object = found;
    t.foundAt = now;
    t.shape = nullptr;
    return found;
}

void Animator::apply(State& s, float t, float before, const Engine& engine) {
    for (std::size_t i = 0; i < s.clip->tracks.size(); ++i) {
        const AnimTrack& track = s.clip->tracks[i];
        if (track.keys.empty()) continue;
        // An active flag is written at the state's entry and where the track changes it,
        // never held: code that hides the object in between keeps it hidden.
        if (track.property == AnimProperty::Active && before >= 0 &&
            (sample(track.keys, before) > 0.5f) == (sample(track.keys, t) > 0.5f))
            continue;
        // A colour track whose object is where it was writes straight to the shape it
        // found there, without reading it: a shape is let go when it is destroyed (and so
        // when its object is), and no shape added later comes before it. Waiting for the
        // shape's memory was most of a crowded frame's animation time.
        const bool colour = isColour(track.property);
        if (colour && s.targets[i].foundAt == engine.renameOrMoveCount())
            if (Shape* shape = s.targets[i].shape) {
                channel(shape->color, track.property) = sample(track.keys, t);
                continue;
            }
        SceneObject* target = this->target(s, i, engine);
        if (!target) {
            std::size_t which = 0;  // the inline state and the rest are not one array
            while (&states_[which] != &s) ++which;
            logOnce(*this, "animator: state '" + stateName(which) + "' on '" + object().name() +
                    "' has no object at '" + track.path + "'");
            continue;
        }
        if (colour) holdShape(s.targets[i], target->get<Shape>());
        applyValue(*target, track.property, sample(track.keys, t));
    }
}

void Animator::advance(float scaledDt, float unscaledDt) { advance(scaledDt, unscaledDt, engine()); }

void Animator::advance(float scaledDt, float unscaledDt, const Engine& engine) {
    const float dt = std::max(unscaledTime ? unscaledDt : scaledDt, 0.0f);

    if (!started_) {
        started_ = true;
        if (parts_ && !parts_->defaultState.empty() && base_.state < 0) {
            const std::string& first = parts_->defaultState;
            if (hasState(first)) {
                play(first, 0);
            } else {
                logOnce(*this, "animator: no default state '" + first + "' on '" + object().name() + "'");
            }
        }
    }

    // One transition per layer and frame, so two transitions that point at each other
    // cannot spin. "Any state" transitions belong to the base layer.
    for (std::size_t li = 0; anyTransitions_ && li < layerCount(); ++li) {
        const int cur = layer(li).state;
        for (const auto& tr : parts_->transitions) {
            const bool fromHere = tr.from.empty() ? li == 0 : cur >= 0 && stateName(static_cast<std::size_t>(cur)) == tr.from;
            if (!fromHere || getBool(tr.parameter) != tr.value) continue;
            int to = -1;
            for (std::size_t i = 0; i < states_.size(); ++i)
                if (stateName(i) == tr.to) to = static_cast<int>(i);
            if (to < 0) {
                logOnce(*this, "animator: transition to unknown state '" + tr.to + "' on '" + object().name() + "'");
                continue;
            }
            if (to == cur) continue;
            enter(layer(li), to);
            break;
        }
    }

    for (std::size_t li = 0; li < layerCount(); ++li) {
        const int si = layer(li).state;
        if (si < 0) continue;
        const auto sIndex = static_cast<std::size_t>(si);
        const float duration = std::max(states_[sIndex].clip->duration, 0.0f);
        const bool loop = states_[sIndex].clip->loop && duration > 0;
        const float fromEvent = layer(li).applied();
        // A finished one-shot holds its last pose without rewriting it, so game code may
        // take the objects over afterwards.
        if (!loop && fromEvent >= duration && layer(li).time >= duration) continue;

        float t = layer(li).time + dt;
        int wraps = 0;
        if (loop) {
            if (t >= duration) {
                wraps = static_cast<int>(std::floor(t / duration));
                t = std::fmod(t, duration);
            }
        } else {
            t = std::min(t, duration);
        }
        layer(li).time = t;
        layer(li).fresh = false;
        apply(states_[sIndex], t, fromEvent, engine);

        const auto& events = states_[sIndex].clip->events;
        if (events.empty()) continue;
        // A frame can cross the loop point more than once; each pass fires its events
        // once, but a runaway step is cut short rather than firing without end.
        constexpr int kMaxPasses = 64;
        const int passes = std::min(wraps, kMaxPasses);
        const Animator* outer = gFiring;
        gFiring = this;
        bool interrupted = false;
        auto fire = [&](float after, float upTo) {
            for (std::size_t ei = 0; ei < states_[sIndex].clip->events.size() && !interrupted; ++ei) {
                const AnimEvent& e = states_[sIndex].clip->events[ei];
                if (e.time <= after || e.time > upTo) continue;
                if (e.fn) e.fn();
                if (e.onAnimator) e.onAnimator(*this);
                // An event that played a state (this one again included) ends this pass.
                interrupted = layer(li).state != si || layer(li).fresh;
            }
        };
        fire(fromEvent, wraps > 0 ? duration : t);
        for (int p = 1; p < passes && !interrupted; ++p) fire(-1, duration);
        if (wraps > 0 && !interrupted) fire(-1, t);
        gFiring = outer;
    }
}

// ---------------------------------------------------------------- the system

AnimationSystem::AnimationSystem(Engine& engine) : engine_(engine) {
    // More than a busy run has animators at once, so that a new peak of them in play
    // does not grow the lists.
    constexpr std::size_t kAnimators = 1024;
    animators_.reserve(kAnimators);
    settled_.reserve(kAnimators);
    engine_.addSubsystem(this);
}

AnimationSystem::~AnimationSystem() {
    engine_.removeSubsystem(this);
    for (Animator* a : animators_)
        if (a) {
            a->system_ = nullptr;
            a->forgetShape(nullptr);
        }
}

void AnimationSystem::componentAdded(Component& c) {
    auto* a = componentAs<Animator>(c);
    if (!a) return;
    assert(!a->system_ && "an animator driven by two systems");
    // Closing up the gaps the removed ones left, rather than growing the lists, keeps a
    // steady come and go from reaching the heap. Not while the pass walks the lists.
    if (animators_.size() == animators_.capacity() && removed_ > 0 && !advancing_) compact();
    a->system_ = this;
    a->slot_ = static_cast<std::uint32_t>(animators_.size());
    animators_.push_back(a);
    settled_.push_back(false);
}

void AnimationSystem::forget(const Shape& shape) {
    if (shape.animatedByMany_) {
        for (Animator* a : animators_)
            if (a) a->forgetShape(&shape);
    } else if (Animator* a = shape.animatedBy_.get()) {
        a->forgetShape(&shape);
    }
}

// A held shape is let go as soon as it is destroyed, so that a frame's colour writes need
// not read it first.
void AnimationSystem::componentDestroyed(Component& c) {
    if (auto* shape = componentAs<Shape>(c)) forget(*shape);
}

void AnimationSystem::componentRemoved(Component& c) {
    if (auto* shape = componentAs<Shape>(c)) {
        forget(*shape);
        return;
    }
    auto* a = componentAs<Animator>(c);
    if (!a || a->system_ != this) return;
    animators_[a->slot_] = nullptr;
    a->system_ = nullptr;
    a->forgetShape(nullptr);
    ++removed_;
}

void AnimationSystem::compact() {
    std::size_t kept = 0;
    for (std::size_t i = 0; i < animators_.size(); ++i) {
        Animator* a = animators_[i];
        if (!a) continue;
        a->slot_ = static_cast<std::uint32_t>(kept);
        animators_[kept] = a;
        settled_[kept++] = settled_[i];
    }
    animators_.resize(kept);
    settled_.resize(kept);
    removed_ = 0;
}

namespace {
// How far ahead the pass asks for an animator's memory, and then for its object's and
// its target's.
constexpr std::size_t kAhead = 16, kObjectAhead = 8;

// Only the lines a frame reads: a few asks too many, and they queue behind each other.
// An animator's hot fields share its flags' line; an object's flags lie near its start;
// a shape's flags and colour at its start.
constexpr std::size_t kAnimatorHotFrom = 16, kAnimatorHotTo = 64, kObjectHotBytes = 64;
constexpr std::size_t kShapeHotFrom = 24, kShapeHotTo = 44;

void prefetchAnimator(const Animator* a) {
    detail::prefetch(reinterpret_cast<const char*>(a) + kAnimatorHotFrom, kAnimatorHotTo - kAnimatorHotFrom);
}

void prefetchObject(const Animator* a) {
    detail::prefetch(&a->object(), kObjectHotBytes);
    prefetchTargets(*a);
}
}  // namespace

void prefetchTargets(const Animator& a) {
    if (a.base_.state < 0) return;
    const auto& targets = a.states_[static_cast<std::size_t>(a.base_.state)].targets;
    // The inline first target is there (as an empty one) even for a state without tracks.
    if (const char* p = reinterpret_cast<const char*>(targets[0].shape))
        detail::prefetch(p + kShapeHotFrom, kShapeHotTo - kShapeHotFrom);
}

void AnimationSystem::afterUpdate(Engine& engine) {
    if (removed_ * 2 > animators_.size()) compact();
    const Time& time = engine.time();
    advancing_ = true;
    // Events may add animators; those wait for the next frame.
    for (std::size_t i = 0, n = animators_.size(); i < n; ++i) {
        // The animators lie wherever they were made: asking for the ones a few places on
        // early hides most of the wait for their memory.
        if (i + kAhead < n && !settled_[i + kAhead])
            if (const Animator* next = animators_[i + kAhead]) prefetchAnimator(next);
        if (i + kObjectAhead < n && !settled_[i + kObjectAhead])
            if (const Animator* next = animators_[i + kObjectAhead]) prefetchObject(next);
        if (settled_[i]) continue;
        Animator* a = animators_[i];
        if (!a || a->destroyed() || a->object().destroyed() || !a->object().activeInHierarchy()) continue;
        a->advance(time.deltaTime, time.unscaledDeltaTime, engine);
        // Its events may have removed it from the list or woken it again.
        if (animators_[i] == a && a->settled()) settled_[i] = true;
    }
    advancing_ = false;
}

}  // namespace af
