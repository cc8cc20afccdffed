#include "terminal/settings_screen.h"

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
    float scale = s.get(keys::kUiScale);
    if (scale < kScales.front()) scale = kScales.front();
    const std::string percent = std::to_string(static_cast<int>(std::lround(scale * 100))) + "%";
    show(scaleLabel.get(), tr("UI SIZE: " + percent, "РАЗМЕР ЭКРАНОВ: " + percent));
    const Input& in = engine().input();
    for (std::size_t i = 0; i < kControls; ++i) {
        const Control c = static_cast<Control>(i);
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
        r->anchoredPosition = {r->anchoredPosition.x + (to.x - r->pivot.x) * r->size.x,
                               r->anchoredPosition.y + (to.y - r->pivot.y) * r->size.y};
        r->pivot = to;
        groups_.emplace_back(r);
    }
    applied_ = 1;
    lateUpdate();
}

void UiScale::lateUpdate() {
    float s = prefs().get(keys::kUiScale);
    if (!(s >= 1)) s = 1;
    if (s > 1.5f) s = 1.5f;
    if (s != applied_) apply(s);
}

void UiScale::apply(float scale) {
    for (const Ref<UiRect>& g : groups_)
        if (UiRect* r = g.get()) r->object().setLocalScale({scale, scale, 1});
    applied_ = scale;
}

}  // namespace af
