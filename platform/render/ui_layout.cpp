#include <algorithm>
#include <cmath>

#include "platform/core/object.h"
#include "platform/render/components.h"
#include "platform/render/ui_input.h"

namespace af {

namespace {

constexpr UiRect::Rect kCanvas{0, 0, 1280, 720};

UiRect* uiParentOf(const UiRect& r) {
    for (SceneObject* o = r.object().parent(); o; o = o->parent())
        if (auto* p = o->get<UiRect>()) return p;
    return nullptr;
}

// A UI object's frame maps its parent's coordinates onto the canvas as
// canvas = origin + scale * local (per axis; UI objects do not rotate).
struct Frame {
    UiRect::Rect local;  // own rectangle in the parent's coordinates, unscaled
    Vec2 origin, scale;  // maps the own coordinates (which the children use) to the canvas
};

Frame layout(const UiRect& r, const UiRect::Rect& parent, Vec2 origin, Vec2 scale) {
    const Vec2 span{(r.anchorMax.x - r.anchorMin.x) * parent.w, (r.anchorMax.y - r.anchorMin.y) * parent.h};
    const Vec2 size{span.x + r.size.x, span.y + r.size.y};
    const Vec2 ref{parent.x + r.anchorMin.x * parent.w + r.pivot.x * span.x,
                   parent.y + r.anchorMin.y * parent.h + r.pivot.y * span.y};
    const Vec2 pivotAt = ref + r.anchoredPosition;
    const Vec3 s3 = r.object().localScale();
    const Vec2 s{s3.x, s3.y};
    Frame f;
    f.local = {pivotAt.x - r.pivot.x * size.x, pivotAt.y - r.pivot.y * size.y, size.x, size.y};
    // Scaling about the pivot, then the parent's own mapping.
    f.origin = {origin.x + scale.x * (pivotAt.x - s.x * pivotAt.x), origin.y + scale.y * (pivotAt.y - s.y * pivotAt.y)};
    f.scale = {scale.x * s.x, scale.y * s.y};
    return f;
}

UiRect::Rect onCanvas(const Frame& f) {
    float x0 = f.origin.x + f.scale.x * f.local.x;
    float x1 = f.origin.x + f.scale.x * (f.local.x + f.local.w);
    float y0 = f.origin.y + f.scale.y * f.local.y;
    float y1 = f.origin.y + f.scale.y * (f.local.y + f.local.h);
    if (x1 < x0) std::swap(x0, x1);
    if (y1 < y0) std::swap(y0, y1);
    return {x0, y0, x1 - x0, y1 - y0};
}

Frame frameOf(const UiRect& r) {
    if (const UiRect* p = uiParentOf(r)) {
        const Frame pf = frameOf(*p);
        return layout(r, pf.local, pf.origin, pf.scale);
    }
    return layout(r, kCanvas, {0, 0}, {1, 1});
}

}  // namespace

UiRect::Rect UiRect::canvasRect() const { return onCanvas(frameOf(*this)); }

// ---------------------------------------------------------------- UiTree

void UiTree::add(UiRect& r) { entries_.push_back({Ref<UiRect>(r), nextSeq_++}); }

// Building skips entries whose rectangle is destroyed or gone; they are swept in bulk once
// they could make up half the list, so that a scene's worth going at once costs in
// proportion to what went.
void UiTree::remove(UiRect&) {
    if (++removed_ * 2 <= entries_.size()) return;
    std::erase_if(entries_, [](const Entry& e) {
        UiRect* p = e.rect.get();
        return !p || p->destroyed();
    });
    removed_ = 0;
}

void UiTree::build() {
    live_.clear();
    byAddress_.clear();
    order_.clear();
    nodes_.clear();
    for (const auto& e : entries_) {
        UiRect* r = e.rect.get();
        if (!r || r->destroyed() || r->object().destroyed() || !r->object().activeInHierarchy()) continue;
        byAddress_.push_back({r, static_cast<int>(live_.size())});
        live_.push_back({r, e.seq, -1, 0, 0});
    }
    std::sort(byAddress_.begin(), byAddress_.end());
    auto indexOf = [&](const UiRect* r) {
        auto it = std::lower_bound(byAddress_.begin(), byAddress_.end(), std::pair<const UiRect*, int>{r, -1});
        return it != byAddress_.end() && it->first == r ? it->second : -1;
    };
    for (auto& l : live_) {
        for (SceneObject* o = l.rect->object().parent(); o; o = o->parent()) {
            if (auto* p = o->get<UiRect>()) {
                l.parent = indexOf(p);
                break;
            }
        }
    }
    for (int i = 0, n = static_cast<int>(live_.size()); i < n; ++i) order_.push_back(i);
    std::sort(order_.begin(), order_.end(), [&](int a, int b) {
        const Live& la = live_[a];
        const Live& lb = live_[b];
        if (la.parent != lb.parent) return la.parent < lb.parent;
        if (la.rect->sortingOrder != lb.rect->sortingOrder) return la.rect->sortingOrder < lb.rect->sortingOrder;
        return la.seq < lb.seq;
    });
    // order_ is grouped by parent; record each parent's range of children.
    int rootsEnd = 0;
    for (int i = 0, n = static_cast<int>(order_.size()); i < n;) {
        const int parent = live_[order_[i]].parent;
        int j = i;
        while (j < n && live_[order_[j]].parent == parent) ++j;
        if (parent < 0) {
            rootsEnd = j;
        } else {
            live_[parent].childBegin = i;
            live_[parent].childEnd = j;
        }
        i = j;
    }
    for (int i = 0; i < rootsEnd; ++i) visit(order_[i], kCanvas, {0, 0}, {1, 1});
}

void UiTree::visit(int index, const UiRect::Rect& parentLocal, Vec2 mapOrigin, Vec2 mapScale) {
    const Live& l = live_[index];
    const Frame f = layout(*l.rect, parentLocal, mapOrigin, mapScale);
    nodes_.push_back({l.rect, onCanvas(f), f.scale});
    for (int i = l.childBegin; i < l.childEnd; ++i) visit(order_[i], f.local, f.origin, f.scale);
}

}  // namespace af
