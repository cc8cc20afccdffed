#include "platform/render/ui_input.h"

#include <algorithm>
#include <cmath>

#include "platform/core/text.h"

namespace af {

namespace {

// One field has the keyboard at a time, across the process.
Ref<InputField> gFocused;

bool isContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Byte offset of the code point `index` (clamped to the end).
std::size_t byteOffset(const std::string& s, std::size_t index) {
    std::size_t i = 0;
    while (i < s.size() && index > 0) {
        ++i;
        while (i < s.size() && isContinuation(static_cast<unsigned char>(s[i]))) ++i;
        --index;
    }
    return i;
}

std::size_t codepointCount(const std::string& s) {
    std::size_t n = 0;
    for (unsigned char c : s)
        if (!isContinuation(c)) ++n;
    return n;
}

void showField(InputField& f, bool caretShown) {
    Text* view = f.textView.get();
    if (!view) return;
    // One line that follows the caret sideways: a long line never spills out of the field.
    view->wrap = false;
    view->keepInView = f.caret();
    if (!caretShown) {
        if (view->text != f.text) view->text = f.text;
        return;
    }
    const std::size_t at = byteOffset(f.text, f.caret());
    // Compare before assigning so that an unchanged view is left alone.
    const std::size_t want = f.text.size() + 1;
    if (view->text.size() == want && view->text.compare(0, at, f.text, 0, at) == 0 && view->text[at] == '|' &&
        view->text.compare(at + 1, std::string::npos, f.text, at, std::string::npos) == 0)
        return;
    view->text.assign(f.text, 0, at);
    view->text += '|';
    view->text.append(f.text, at, std::string::npos);
}

// Inside a group that holds its input back (a panel still fading in).
bool heldBack(const SceneObject& o) {
    for (const SceneObject* up = &o; up; up = up->parent())
        if (const UiGroup* g = up->get<UiGroup>(); g && !g->takesInput) return true;
    return false;
}

}  // namespace

// ---------------------------------------------------------------- Button

void Button::press() {
    if (!interactable) return;
    pressed_ = true;
    emit(onPress, *this);
}

void Button::release() {
    // A button made non-interactable while held must not stay held.
    const bool wasInteractable = interactable;
    pressed_ = false;
    if (!wasInteractable) return;
    emit(onRelease, *this);
}

void Button::click() {
    if (!interactable) return;
    emit(onClick, *this);
}

// ---------------------------------------------------------------- InputField

void InputField::focus() {
    if (!interactable) return;
    if (InputField* other = gFocused.get(); other && other != this) other->blur();
    gFocused = Ref<InputField>(this);
    if (!focused_) caret_ = codepointCount(text);
    focused_ = true;
    engine().input().setWantsText(true);
    showField(*this, true);
}

void InputField::blur() {
    if (!focused_) return;
    focused_ = false;
    if (gFocused.get() == this) {
        gFocused.reset();
        engine().input().setWantsText(false);
    }
    showField(*this, false);
}

void InputField::setText(std::string t) {
    const bool changed = t != text;
    text = std::move(t);
    caret_ = codepointCount(text);
    showField(*this, focused_);
    if (changed && onChange) onChange(text);
}

void InputField::insert(std::string_view utf8) {
    if (utf8.empty()) return;
    // Control characters (line breaks of a paste among them) are not typed text; bytes
    // that are not UTF-8 arrive as U+FFFD.
    std::u32string cps = toCodepoints(utf8);
    std::erase_if(cps, [](char32_t c) { return c < 0x20 || c == 0x7F; });
    caret_ = std::min(caret_, codepointCount(text));
    if (characterLimit > 0) {
        const std::size_t have = codepointCount(text);
        const std::size_t room = have >= characterLimit ? 0 : characterLimit - have;
        if (cps.size() > room) cps.resize(room);
    }
    if (cps.empty()) return;
    text.insert(byteOffset(text, caret_), fromCodepoints(cps));
    caret_ += cps.size();
    showField(*this, focused_);
    if (onChange) onChange(text);
}

void InputField::backspace() {
    caret_ = std::min(caret_, codepointCount(text));
    if (caret_ == 0) return;
    const std::size_t end = byteOffset(text, caret_);
    const std::size_t begin = byteOffset(text, caret_ - 1);
    text.erase(begin, end - begin);
    --caret_;
    showField(*this, focused_);
    if (onChange) onChange(text);
}

void InputField::moveCaret(int delta) {
    const long long n = static_cast<long long>(codepointCount(text));
    const long long at = std::clamp(static_cast<long long>(caret_) + delta, 0LL, n);
    caret_ = static_cast<std::size_t>(at);
    showField(*this, focused_);
}

void InputField::submit() {
    if (!interactable) return;
    if (onSubmit) onSubmit(text);
}

// ---------------------------------------------------------------- UiInput

UiInput::UiInput(Engine& engine) : engine_(engine) { engine_.addSubsystem(this); }

UiInput::~UiInput() { engine_.removeSubsystem(this); }

void UiInput::componentAdded(Component& c) {
    if (auto* r = componentAs<UiRect>(c)) tree_.add(*r);
}

void UiInput::componentRemoved(Component& c) {
    if (auto* r = componentAs<UiRect>(c)) tree_.remove(*r);
}

// The tree is built once a frame, at the first question asked of it.
const std::vector<UiTree::Node>& UiInput::builtNodes() {
    if (!treeBuilt_) tree_.build();
    treeBuilt_ = true;
    return tree_.nodes();
}

// Most of the canvas: the run's tap area and its like, a place to play rather than a choice.
bool UiInput::playSurface(const UiTree::Node& n) {
    constexpr float kCanvas = 1280.0f * 720.0f;
    return n.area.w * n.area.h > 0.8f * kCanvas;
}

SceneObject* UiInput::hitTest(Vec2 p) {
    const auto& nodes = builtNodes();
    for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) {
        if (!it->area.contains(p)) continue;
        SceneObject& o = it->rect->object();
        const Image* image = o.get<Image>();
        const bool target = o.get<Button>() || o.get<InputField>() || (image && image->raycastTarget);
        if (!target) continue;
        for (SceneObject* s = &o; s; s = s->parent())
            if (s->get<Button>() || s->get<InputField>()) return s;
        return nullptr;  // blocked by a plain image
    }
    return nullptr;
}

void UiInput::pointerDown(SceneObject* hit) {
    Button* button = hit ? hit->get<Button>() : nullptr;
    InputField* field = hit ? hit->get<InputField>() : nullptr;
    // A press anywhere but on the focused field takes the keyboard away from it.
    if (InputField* focused = gFocused.get(); focused && focused != field) focused->blur();
    pressedButton_ = Ref<Button>(button);
    pressedField_ = Ref<InputField>(field);
    if (button) button->press();
}

void UiInput::pointerUp(SceneObject* hit) {
    Button* button = hit ? hit->get<Button>() : nullptr;
    InputField* field = hit ? hit->get<InputField>() : nullptr;
    if (Button* held = pressedButton_.get()) {
        held->release();
        if (held == button) held->click();
    } else if (button) {
        button->release();  // released over a button that was not pressed: no click
    }
    if (InputField* pf = pressedField_.get(); pf && pf == field) pf->focus();
    pressedButton_.reset();
    pressedField_.reset();
}

void UiInput::gatherInput(Engine& engine) {
    treeBuilt_ = false;
    for (const auto& e : engine.input().pointerEvents()) {
        engine.input().setUiFocus({});  // the pointer is in use: no ring
        SceneObject* hit = nullptr;
        UiGroup* empty = nullptr;
        if (!(e.target == Ref<SceneObject>())) {
            // Aimed at a named object: a gone or inactive target takes nothing.
            SceneObject* t = e.target.get();
            if (t && !t->destroyed() && t->activeInHierarchy()) hit = t;
        } else {
            hit = hitTest(e.position);
            if (!hit) empty = groupAt(e.position);
            treeBuilt_ = false;  // handlers may have changed the UI
        }
        // A tap on a panel's empty area is the one button too.
        if (empty && (heldBack(empty->object()) || !empty->main.get())) empty = nullptr;
        if (e.down) {
            emptyPressed_ = Ref<UiGroup>(empty);
        } else if (empty && emptyPressed_.get() == empty) {
            emptyPressed_.reset();
            if (Button* b = empty->main.get(); b && b->object().activeInHierarchy()) clickNow(*b);
            continue;
        }
        if (hit && heldBack(*hit)) hit = nullptr;
        // A modal screen takes every pointer event; the game below gets none.
        if (const SceneObject* modal = engine.input().modal(); modal && hit && hit != modal &&
                                                               !hit->isDescendantOf(*modal))
            hit = nullptr;
        if (e.down)
            pointerDown(hit);
        else
            pointerUp(hit);
    }
    editFocused(engine);
    if (!gFocused.get()) workScreen(engine);
}

void UiInput::clickNow(Button& b) {
    SceneObject& o = b.object();
    pointerDown(&o);
    pointerUp(&o);
    treeBuilt_ = false;
}

UiGroup* UiInput::topGroup(const SceneObject* modal) {
    const auto& nodes = builtNodes();
    for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) {
        SceneObject& o = it->rect->object();
        if (modal && &o != modal && !o.isDescendantOf(*modal)) continue;
        if (auto* g = o.get<UiGroup>()) return g;
    }
    return nullptr;
}

UiGroup* UiInput::groupAt(Vec2 p) {
    const auto& nodes = builtNodes();
    for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) {
        if (!it->area.contains(p)) continue;
        SceneObject& o = it->rect->object();
        const Image* image = o.get<Image>();
        if (!o.get<Button>() && !(image && image->raycastTarget)) continue;
        for (SceneObject* s = &o; s; s = s->parent())
            if (auto* g = s->get<UiGroup>()) return g;
        return nullptr;
    }
    return nullptr;
}

void UiInput::reachable(const SceneObject* scope, std::vector<const UiTree::Node*>& out) {
    out.clear();
    for (const auto& n : builtNodes()) {
        SceneObject& o = n.rect->object();
        const Button* b = o.get<Button>();
        if (!b || !b->interactable || n.area.w <= 0 || n.area.h <= 0) continue;
        if (playSurface(n)) continue;  // not a choice
        if (scope && &o != scope && !o.isDescendantOf(*scope)) continue;
        if (heldBack(o)) continue;
        out.push_back(&n);
    }
}

void UiInput::moveFocus(Engine& engine, const SceneObject* scope, UiGroup* group, Vec2 dir) {
    Input& in = engine.input();
    reachable(scope, reach_);
    if (reach_.empty()) return;
    auto centre = [](const UiTree::Node& n) { return Vec2{n.area.x + n.area.w / 2, n.area.y + n.area.h / 2}; };
    const UiTree::Node* from = nullptr;
    if (SceneObject* f = in.uiFocus())
        for (const auto* n : reach_)
            if (&n->rect->object() == f) from = n;
    if (!from) {
        // The first arrow shows the focus: on the main action, else the top left choice.
        const UiTree::Node* first = reach_.front();
        for (const auto* n : reach_) {
            if (group && &n->rect->object() == (group->main.get() ? &group->main.get()->object() : nullptr)) {
                first = n;
                break;
            }
            const Vec2 c = centre(*n), best = centre(*first);
            if (c.y > best.y + 1 || (std::fabs(c.y - best.y) <= 1 && c.x < best.x)) first = n;
        }
        in.setUiFocus(Ref<SceneObject>(&first->rect->object()));
        return;
    }
    const Vec2 at = centre(*from);
    const UiTree::Node* best = nullptr;
    float bestScore = 0;
    for (const auto* n : reach_) {
        if (n == from) continue;
        const Vec2 d = centre(*n) - at;
        const float along = d.x * dir.x + d.y * dir.y;
        if (along <= 1) continue;
        const float aside = std::fabs(d.x * dir.y - d.y * dir.x);
        const float score = along + 2 * aside;
        if (!best || score < bestScore) {
            best = n;
            bestScore = score;
        }
    }
    if (best) in.setUiFocus(Ref<SceneObject>(&best->rect->object()));
}

void UiInput::workScreen(Engine& engine) {
    Input& in = engine.input();
    // Most frames press nothing: the tree is left unbuilt then.
    bool any = false;
    for (Key k : {Key::Space, Key::Enter, Key::Escape, Key::Up, Key::Down, Key::Left, Key::Right})
        any = any || in.keyDown(k);
    if (!any) return;
    const SceneObject* modal = in.modal();
    UiGroup* group = topGroup(modal);
    if (group && heldBack(group->object())) return;  // the panel is not there yet
    const SceneObject* scope = group ? &group->object() : modal;
    if (!group) {
        // A screen played on a full-screen button that acts when pressed (not clicked) keeps
    // its keys for the game.
        for (const auto& n : builtNodes())
            if (const Button* b = n.rect->object().get<Button>(); b && !b->onPress.empty() && playSurface(n))
                return;
    }
    static constexpr std::pair<Key, Vec2> kArrows[] = {
        {Key::Up, {0, 1}}, {Key::Down, {0, -1}}, {Key::Left, {-1, 0}}, {Key::Right, {1, 0}}};
    for (const auto& [k, dir] : kArrows)
        if (in.keyDown(k)) {
            moveFocus(engine, scope, group, dir);
            in.consume(k);
        }
    Button* focused = nullptr;
    if (SceneObject* f = in.uiFocus(); f && (!scope || f == scope || f->isDescendantOf(*scope)))
        if (Button* b = f->get<Button>(); b && b->interactable) focused = b;
    Button* main = group ? group->main.get() : nullptr;
    if (main && (!main->object().activeInHierarchy() || !main->interactable)) main = nullptr;
    for (Key k : {Key::Enter, Key::Space}) {
        if (!in.keyDown(k)) continue;
        Button* b = focused ? focused : main;
        if (!b) continue;
        in.consume(k);
        clickNow(*b);
        return;  // its handler may have changed the screen
    }
    if (in.keyDown(Key::Escape) && group)
        if (Button* back = group->back.get(); back && back->object().activeInHierarchy() && back->interactable) {
            in.consume(Key::Escape);
            clickNow(*back);
        }
}

void UiInput::editFocused(Engine& engine) {
    InputField* f = gFocused.get();
    if (f && (&f->engine() != &engine)) return;
    if (f && (f->destroyed() || !f->object().activeInHierarchy() || !f->interactable)) {
        f->blur();
        f = nullptr;
    }
    Input& in = engine.input();
    if (!f) return;
    // Escape leaves the line first; the next one backs out of the screen.
    if (in.keyDown(Key::Escape)) {
        in.consume(Key::Escape);
        f->blur();
        return;
    }
    in.setWantsText(true);
    if (!in.text().empty()) f->insert(in.text());
    if (in.keyDown(Key::Backspace)) f->backspace();
    if (in.keyDown(Key::Left)) f->moveCaret(-1);
    if (in.keyDown(Key::Right)) f->moveCaret(1);
    // Submit last: a handler may clear or blur the field.
    if (in.keyDown(Key::Enter) && f->focused()) f->submit();
}

void UiInput::afterLateUpdate(Engine& engine) {
    InputField* f = gFocused.get();
    if (f && &f->engine() != &engine) f = nullptr;
    const double now = engine.time().unscaledTime;
    if (f != shownField_.get()) {
        shownField_ = Ref<InputField>(f);
        caretSince_ = now;
    }
    if (!f) return;
    // The caret stays lit while the text or the caret move, and blinks once left alone.
    if (f->text != shownText_ || f->caret() != shownCaret_) {
        shownText_ = f->text;
        shownCaret_ = f->caret();
        caretSince_ = now;
    }
    const double phase = std::fmod(now - caretSince_, 1.0);
    showField(*f, phase < 0.5);
}

}  // namespace af
