#include "app/bot.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <ostream>

#include "platform/core/engine.h"
#include "platform/physics/body.h"
#include "platform/render/components.h"
#include "platform/store/store.h"
#include "loadout/music.h"
#include "run/spawner.h"
#include "run/run_controller.h"
#include "state/corridor.h"
#include "state/keys.h"
#include "state/tags.h"

namespace af {

namespace {

constexpr float kMaxReaction = 2;
// How far ahead the reactive player looks, and in what steps it imagines the avatar move.
constexpr float kHorizon = 2.0f;
constexpr float kStep = 0.02f;
// A finger cannot press again sooner than this.
constexpr float kMinGap = 0.12f;
// Kept between the avatar's edge and a hostile's, for the player's own unsteadiness.
constexpr float kMargin = 0.06f;
// Where the avatar wraps: once it overlaps a wall it is put back at the other one.
constexpr float kWrapAt = corridor::kWallInner - corridor::kAvatarRadius;
// The visible part of the corridor (the camera shows 17.8 x 10).
constexpr float kScreenHalfW = 8.9f;
constexpr float kScreenHalfH = 5;
// The random player's pauses between presses.
constexpr float kRandomMin = 0.15f, kRandomMax = 1.2f;
// Before the first press of a run, and before a button on the end panel.
constexpr float kStartDelay = 0.5f;
constexpr float kMenuDelay = 1.0f;
// How long a new thing must be watched before its motion is known.
constexpr float kJudgeMotion = 0.05f;
constexpr std::string_view kHeavyName = "HeavyEnemy";

}  // namespace

bool parseBotKind(std::string_view text, BotKind& out, std::string& error) {
    if (text == "random") {
        out = {BotKind::Mode::Random, 0};
        return true;
    }
    constexpr std::string_view reactive = "reactive:";
    if (text.substr(0, reactive.size()) == reactive) {
        const std::string_view n = text.substr(reactive.size());
        float s = 0;
        auto [p, ec] = std::from_chars(n.data(), n.data() + n.size(), s);
        if (!n.empty() && ec == std::errc() && p == n.data() + n.size() && s >= 0 && s <= kMaxReaction) {
            out = {BotKind::Mode::Reactive, s};
            return true;
        }
        error = "the reaction time is seconds from 0 to 2, not '" + std::string(n) + "'";
        return false;
    }
    error = "random or reactive:SECONDS, not '" + std::string(text) + "'";
    return false;
}

float clearSeconds(const DodgePlan& plan, const std::vector<float>& presses, const std::vector<Sighting>& hostiles,
                   float horizon) {
    float y = plan.avatarY;
    float dir = static_cast<float>(plan.direction);
    std::size_t next = 0;
    const float r = corridor::kAvatarRadius + kMargin;
    for (float t = 0; t <= horizon; t += kStep) {
        for (const Sighting& h : hostiles) {
            const float hx = h.x + h.vx * t, hy = h.y + h.vy * t;
            if (std::fabs(hx - corridor::kAvatarX) < h.halfW + r && std::fabs(hy - y) < h.halfH + r) return t;
        }
        while (next < presses.size() && presses[next] <= t + kStep * 0.5f) {
            dir = -dir;
            ++next;
        }
        y += dir * plan.speed * kStep;
        if (y > kWrapAt) y = -corridor::kWrapHeight;
        if (y < -kWrapAt) y = corridor::kWrapHeight;
    }
    return horizon;
}

bool shouldPress(const DodgePlan& plan, const std::vector<Sighting>& hostiles) {
    const float landing = plan.reaction;
    if (!plan.pending.empty() && landing < plan.pending.back() + kMinGap) return false;
    const float base = clearSeconds(plan, plan.pending, hostiles, kHorizon);
    if (base >= kHorizon) return false;
    // The best a press landing at `at` can do, with one more press after it if that helps.
    std::vector<float> presses;
    auto best = [&](float at) {
        presses = plan.pending;
        presses.push_back(at);
        float b = clearSeconds(plan, presses, hostiles, kHorizon);
        for (float later : {0.3f, 0.6f, 0.9f}) {
            if (b >= kHorizon) break;
            presses.push_back(at + later);
            b = std::max(b, clearSeconds(plan, presses, hostiles, kHorizon));
            presses.pop_back();
        }
        return b;
    };
    const float now = best(landing);
    if (now <= base + kStep) return false;
    // Waiting a little is better when a later press clears the way and there is time for it.
    const float later = std::max(best(landing + 0.1f), best(landing + 0.2f));
    return !(later > now + kStep && base > landing + 0.25f);
}

Bot::Bot(BotKind kind, std::uint64_t seed, std::ostream& out)
    : kind_(kind), out_(out), random_(seed ^ 0xb07b07b07b07b07bULL) {
    tracked_.reserve(64);
    sightings_.reserve(64);
    found_.reserve(64);
    pending_.reserve(8);
}

void Bot::tap(Engine& engine) {
    engine.input().queuePress(Key::Space);
    releaseNext_ = true;
    sinceLast_ = 0;
}

bool Bot::clickNamed(Engine& engine, std::string_view name) {
    for (const auto& owned : engine.objects()) {
        SceneObject& o = *owned;
        if (o.destroyed() || !o.activeInHierarchy() || o.name() != name) continue;
        const UiRect* rect = o.get<UiRect>();
        if (!rect) continue;
        const UiRect::Rect r = rect->canvasRect();
        const Vec2 at{r.x + r.w * 0.5f, r.y + r.h * 0.5f};
        Input& in = engine.input();
        in.setPointerPosition(at);
        in.queuePointer({true, at, Ref<SceneObject>(&o)});
        in.queuePointer({false, at, Ref<SceneObject>(&o)});
        return true;
    }
    return false;
}

void Bot::finish(Store& store, const char* end) {
    counted_ = true;
    Result r{arc_, played_, store.get(keys::kScore), end, heavySeen_, heavyKilled_};
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.2f", static_cast<double>(r.seconds));
    out_ << "bot: run=" << results_.size() + 1 << " arc=" << r.arc << " seconds=" << seconds
         << " score=" << r.score << " end=" << r.end << " heavy=" << r.heavyKilled << '/' << r.heavySeen
         << std::endl;
    results_.push_back(std::move(r));
}

void Bot::beforeFrame(Engine& engine, Store& store, float dt) {
    if (kind_.mode == BotKind::Mode::None || done()) return;
    if (releaseNext_) {
        engine.input().queueRelease(Key::Space);
        releaseNext_ = false;
    }
    Main* run = run_.get();
    if (!run || run->destroyed() || run->object().destroyed()) {
        // The run's scene has gone without a loss: the arc was won (or left).
        if (!arc_.empty() && !counted_ && played_ > 0)
            finish(store, engine.activeScene() == BOSSFIGHT::kClosingScene ? "won" : "left");
        run = engine.findOfType<Main>();
        run_ = run;
        if (!run) return;
        arc_ = store.get(keys::kCurrentArc);
        counted_ = false;
        seen_ = played_ = sinceMenu_ = 0;
        nextRandom_ = 0;
        pending_.clear();
        tracked_.clear();
        heavySeen_ = heavyKilled_ = 0;
    }
    seen_ += dt;
    if (run->GO) {
        if (!counted_) finish(store, "lost");
        if (!restart_ || done()) return;
        sinceMenu_ += dt;
        if (sinceMenu_ < kMenuDelay) return;
        sinceMenu_ = 0;
        if (!clickNamed(engine, "AdClose")) clickNamed(engine, "RestartButton");
        return;
    }
    if (!run->Started) {
        if (seen_ >= kStartDelay && !releaseNext_ && sinceLast_ > kMinGap) tap(engine);
        sinceLast_ += dt;
        return;
    }
    if (counted_) return;
    played_ += dt;
    sinceLast_ += dt;
    if (limit_ > 0 && played_ >= limit_) {
        finish(store, "limit");
        return;
    }

    if (kind_.mode == BotKind::Mode::Random) {
        if (played_ >= nextRandom_) {
            if (!releaseNext_) tap(engine);
            nextRandom_ = played_ + random_.range(kRandomMin, kRandomMax);
        }
        return;
    }

    for (float& p : pending_) p -= dt;
    if (!pending_.empty() && pending_.front() <= dt * 0.5f) {
        pending_.erase(pending_.begin());
        if (!releaseNext_) tap(engine);
    }
    look(engine, dt);
    const Body* body = run->rb.get();
    if (!body) return;
    DodgePlan plan;
    plan.avatarY = body->object().position().y;
    plan.direction = run->directionVertical;
    plan.speed = run->speed;
    plan.reaction = std::max(kind_.reaction, dt);
    plan.pending = pending_;
    if (shouldPress(plan, sightings_)) pending_.push_back(plan.reaction);
}

// What is on screen now, and how each thing has moved since the frame before.
void Bot::look(Engine& engine, float dt) {
    for (Seen& s : tracked_) s.fresh = false;
    sightings_.clear();
    found_.clear();
    engine.findAllWithTag(tags::kHostile, found_);
    for (SceneObject* o : found_) {
        const Collider* c = o->get<Collider>();
        if (!c) continue;
        const Vec3 p = o->position();
        const Vec3 scale = o->lossyScale();
        Sighting h;
        h.x = p.x + c->offset.x * scale.x;
        h.y = p.y + c->offset.y * scale.y;
        switch (c->shape) {
            case ColliderShape::Circle:
                h.halfW = h.halfH = c->radius * std::max(std::fabs(scale.x), std::fabs(scale.y));
                break;
            case ColliderShape::Box:
                h.halfW = c->size.x * 0.5f * std::fabs(scale.x);
                h.halfH = c->size.y * 0.5f * std::fabs(scale.y);
                break;
            case ColliderShape::Polygon:
                for (const Vec2& q : c->points) {
                    h.halfW = std::max(h.halfW, std::fabs(q.x * scale.x));
                    h.halfH = std::max(h.halfH, std::fabs(q.y * scale.y));
                }
                break;
        }
        if (std::fabs(h.x) > kScreenHalfW + h.halfW || std::fabs(h.y) > kScreenHalfH + h.halfH) continue;
        // How a thing moves is judged from where it was first seen: physics steps and
        // frames do not fall in step, so from one frame to the next it may not move at all.
        auto it = std::find_if(tracked_.begin(), tracked_.end(), [&](const Seen& s) { return s.object.get() == o; });
        if (it == tracked_.end()) {
            const bool heavy = o->name() == kHeavyName && generator::start;
            if (heavy) ++heavySeen_;
            tracked_.push_back({Ref<SceneObject>(o), h.x, h.y, 0, true, heavy, h.x});
            continue;
        }
        it->age += dt;
        it->fresh = true;
        it->lastX = h.x;
        if (it->age < kJudgeMotion) continue;
        h.vx = (h.x - it->x) / it->age;
        h.vy = (h.y - it->y) / it->age;
        sightings_.push_back(h);
    }
    // A heavy enemy gone before it reached the avatar was shot down; while the spawner
    // rests (a completion clearing the corridor, the run's end) things go for other reasons.
    for (const Seen& s : tracked_)
        if (!s.fresh && s.heavy && generator::start && s.lastX > corridor::kAvatarX + 0.5f) ++heavyKilled_;
    std::erase_if(tracked_, [](const Seen& s) { return !s.fresh; });
}

}  // namespace af
