/*
 * Two UI behaviours that meet only in the stored settings. The screen writes a choice to the
 * store, or to the control bindings, and then rebuilds its labels from there, so a label never
 * holds a value of its own. The scaler compares the stored size with the last one asked for in its
 * late update and refits the canvas groups when they differ. The fit is measured: footprints are
 * taken at size 1, the groups are really scaled, and the two sets are compared. Only the groups
 * collected in start take part.
 */
#include "terminal/settings_screen.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/core/engine.h"
#include "platform/store/store.h"
#include "shell/controls.h"
#include "shell/language.h"
#include "state/bilingual.h"
#include "state/keys.h"

namespace af {

namespace {

// The pair goes to the object's Bilingual as well, if it has one, so that it does not keep the old
// wording. An empty handle is skipped.
void show(Text* t, const TextPair& text) {
    if (!t) return;
    if (Bilingual* b = t->object().get<Bilingual>()) b->text = text;
    t->text = inForce(text);
}

std::string upper(const std::string& name) {
    std::string out = name;
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

}  // namespace

void SettingsScreen::onEnable() {
    listening_ = -1;
    engine().input().setModal(Ref<SceneObject>(&object()));
    refresh();
}

void SettingsScreen::onDisable() {
    Input& in = engine().input();
    if (in.modal() == &object()) in.setModal({});
}

void SettingsScreen::update() {
    if (listening_ < 0) return;
    const Input::PhysicalPress& p = engine().input().lastPhysicalPress();
    // The serial tells a new press from the one already there when listening began. A press on the
    // other kind of device is passed over and the wait goes on.
    if (p.serial == heard_ || p.pad != listenPad_) return;
    bindControl(engine().input(), prefs(), static_cast<Control>(listening_), p.name, listenPad_);
    listening_ = -1;
    refresh();
}

void SettingsScreen::ToggleReduceFlashing() {
    Store& s = prefs();
    s.set(keys::kReduceFlashing, s.get(keys::kReduceFlashing) != 0 ? 0 : 1);
    refresh();
}

void SettingsScreen::ToggleGhost() {
    Store& s = prefs();
    // The key stores the ghost being off, and just the value 1 counts as off, as in refresh;
    // anything else becomes 1.
    s.set(keys::kGhostOff, s.get(keys::kGhostOff) == 1 ? 0 : 1);
    refresh();
}

void SettingsScreen::NextUiScale() {
    Store& s = prefs();
    const float stored = s.get(keys::kUiScale);
    const float now = stored >= kScales.front() ? stored : kScales.front();
    std::size_t next = 0;
    for (std::size_t i = 0; i < kScales.size(); ++i)
        if (std::fabs(now - kScales[i]) < 0.01f) next = (i + 1) % kScales.size();
    s.set(keys::kUiScale, kScales[next]);
    refresh();
}

void SettingsScreen::Listen(Control c, bool pad) {
    listening_ = static_cast<int>(c);
    listenPad_ = pad;
    heard_ = engine().input().lastPhysicalPress().serial;
    refresh();
}

void SettingsScreen::refresh() {
    const Store& s = prefs();
    const bool reduced = s.get(keys::kReduceFlashing) != 0;
    show(flashingLabel.get(), reduced ? tr("REDUCE FLASHING: ON", "МЕНЬШЕ ВСПЫШЕК: ВКЛ")
                                      : tr("REDUCE FLASHING: OFF", "МЕНЬШЕ ВСПЫШЕК: ВЫКЛ"));
    show(ghostLabel.get(), s.get(keys::kGhostOff) == 1 ? tr("GHOST OF YOUR BEST: OFF", "ПРИЗРАК РЕКОРДА: ВЫКЛ")
                                                         : tr("GHOST OF YOUR BEST: ON", "ПРИЗРАК РЕКОРДА: ВКЛ"));
    float scale = s.get(keys::kUiScale);
    if (scale < kScales.front()) scale = kScales.front();
    const std::string percent = std::to_string(static_cast<int>(std::lround(scale * 100))) + "%";
    show(scaleLabel.get(), tr("UI SIZE: " + percent, "РАЗМЕР ЭКРАНОВ: " + percent));
    const Input& in = engine().input();
    for (std::size_t i = 0; i < kControls; ++i) {
        const Control c = static_cast<Control>(i);
        // One slot and one flag serve both columns, so at most one label prompts at a time.
        const bool waitKey = listening_ == static_cast<int>(i) && !listenPad_;
        const bool waitPad = listening_ == static_cast<int>(i) && listenPad_;
        show(keyLabels[i].get(), waitKey ? tr("PRESS A KEY", "НАЖМИ КЛАВИШУ") : same(upper(in.keyBinding(c))));
        show(padLabels[i].get(), waitPad ? tr("PRESS A BUTTON", "НАЖМИ КНОПКУ") : same(upper(in.padBinding(c))));
    }
}

// ---------------------------------------------------------------- UiScale

void UiScale::start() {
    SceneObject* root = canvas.get();
    if (!root) return;
    for (SceneObject* child : root->children()) {
        UiRect* r = child->get<UiRect>();
        if (!r || child->get<Animator>()) continue;
        if (r->anchorMin.x != r->anchorMax.x || r->anchorMin.y != r->anchorMax.y) continue;
        // The pivot moves to the anchor, the position with it: the same place at size 1,
        // and growing away from the edge it is anchored to.
        const Vec2 to = r->anchorMin;
        // The old pivot is read here, so it is replaced afterwards. Width 100, pivot 0.5, position
        // 60, anchor 0: the position becomes 60 - 50 = 10, where the left edge already was.
        r->anchoredPosition = {r->anchoredPosition.x + (to.x - r->pivot.x) * r->size.x,
                               r->anchoredPosition.y + (to.y - r->pivot.y) * r->size.y};
        r->pivot = to;
        groups_.emplace_back(r);
    }
    lateUpdate();
}

void UiScale::lateUpdate() {
    float s = prefs().get(keys::kUiScale);
    // Written as a negation so that NaN, which fails any comparison, also becomes 1.
    if (!(s >= 1)) s = 1;
    if (s > 1.5f) s = 1.5f;
    // Compares with the size asked for, not the one that fitted; otherwise a size that was cut
    // down would be fitted again each frame.
    if (s != wanted_) apply(s);
}

namespace {

void grow(UiRect::Rect& into, const UiRect::Rect& r) {
    // The far edges are taken before x and y move, since w and h count from the old ones.
    const float x1 = std::max(into.x + into.w, r.x + r.w), y1 = std::max(into.y + into.h, r.y + r.h);
    into.x = std::min(into.x, r.x);
    into.y = std::min(into.y, r.y);
    into.w = x1 - into.x;
    into.h = y1 - into.y;
}

void cover(const SceneObject& o, UiRect::Rect& into) {
    if (!o.activeInHierarchy()) return;
    if (const UiRect* r = o.get<UiRect>()) grow(into, r->canvasRect());
    for (const SceneObject* child : o.children()) cover(*child, into);
}

// Apart by more than a hair: boxes that only touch do not cover each other.
bool overlap(const UiRect::Rect& a, const UiRect::Rect& b) {
    constexpr float kHair = 0.5f;
    return a.x + a.w > b.x + kHair && b.x + b.w > a.x + kHair && a.y + a.h > b.y + kHair && b.y + b.h > a.y + kHair;
}

bool inside(const UiRect::Rect& r, const UiRect::Rect& screen) {
    constexpr float kHair = 0.5f;
    return r.x >= screen.x - kHair && r.y >= screen.y - kHair && r.x + r.w <= screen.x + screen.w + kHair &&
           r.y + r.h <= screen.y + screen.h + kHair;
}

}  // namespace

// Each group's footprint: its own box and everything shown under it.
std::vector<UiRect::Rect> UiScale::footprints() const {
    std::vector<UiRect::Rect> out;
    out.reserve(groups_.size());
    for (const Ref<UiRect>& g : groups_) {
        const UiRect* r = g.get();
        UiRect::Rect f = r ? r->canvasRect() : UiRect::Rect{0, 0, 0, 0};
        if (r) cover(r->object(), f);
        // A hidden group keeps an empty box instead of being left out, because fits pairs the two
        // lists by index.
        if (r && !r->object().activeInHierarchy()) f = {0, 0, 0, 0};
        out.push_back(f);
    }
    return out;
}

// Only faults that size 1 did not have count against a size: a group already off the screen, or a
// pair already overlapping, does not hold it back.
bool UiScale::fits(const std::vector<UiRect::Rect>& atOne) const {
    const SceneObject* root = canvas.get();
    const UiRect* screenRect = root ? root->get<UiRect>() : nullptr;
    if (!screenRect) return true;
    const UiRect::Rect screen = screenRect->canvasRect();
    const std::vector<UiRect::Rect> now = footprints();
    for (std::size_t i = 0; i < now.size(); ++i) {
        if (atOne[i].w <= 0 || atOne[i].h <= 0) continue;
        if (inside(atOne[i], screen) && !inside(now[i], screen)) return false;
        for (std::size_t j = i + 1; j < now.size(); ++j)
            if (atOne[j].w > 0 && atOne[j].h > 0 && !overlap(atOne[i], atOne[j]) && overlap(now[i], now[j]))
                return false;
    }
    return true;
}

void UiScale::setScale(float scale) {
    for (const Ref<UiRect>& g : groups_)
        if (UiRect* r = g.get()) r->object().setLocalScale({scale, scale, 1});
}

void UiScale::apply(float scale) {
    wanted_ = scale;
    // The reference must be measured without the enlargement now in force.
    setScale(1);
    const std::vector<UiRect::Rect> atOne = footprints();
    // Down from the stored size in steps a player can tell apart, to the first that fits.
    for (float s = scale; s > 1.0f; s -= 0.05f) {
        setScale(s);
        if (fits(atOne)) return;
    }
    // Size 1 is the reference itself, so it is set without a test.
    setScale(1);
}

}  // namespace af
