/*
 * Interprets play scripts, one command a line, and drives the game through its host. run reads
 * lines and numbers them, runLine splits a line into words and finds the command in a table, and
 * the table's member function does the work with the word count already checked. Handlers report
 * by their Step: Failed stops the script with a reason, Stopped means that the game is ending. Key
 * and pointer commands queue events that later frames consume. A replay leaves its sandbox in
 * place, so later store commands act on that run's store and not on the save.
 */
#include "app/script.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <istream>
#include <ostream>
#include <utility>

#include "app/dump.h"
#include "app/replays.h"
#include "platform/core/engine.h"
#include "platform/core/text.h"
#include "platform/render/components.h"
#include "platform/replay/replayer.h"
#include "platform/store/store.h"
#include "run/avatar.h"

namespace af {

namespace {

// Takes the whole word or nothing: "12x" fails because parsing stops before its end. from_chars
// accepts no leading plus, so one is removed first; "+5" reads as 5 and "++5" is refused. out is
// written only on success.
bool parseInt(const std::string& s, long long lo, long long hi, long long& out) {
    std::string_view v = s;
    if (!v.empty() && v.front() == '+') v.remove_prefix(1);
    if (v.empty() || v.front() == '+') return false;
    long long n = 0;
    auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
    if (ec != std::errc() || p != v.data() + v.size() || n < lo || n > hi) return false;
    out = n;
    return true;
}

enum class Real { Ok, NotANumber, OutOfRange };

template <class F>
Real parseReal(const std::string& s, F& out) {
    std::string_view v = s;
    if (!v.empty() && v.front() == '+') v.remove_prefix(1);
    F f{};
    auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), f);
    // Checked before the range, so "1e99x" is no number, not one out of range.
    if (v.empty() || p != v.data() + v.size()) return Real::NotANumber;
    // Too large or too small for the type (1e99, 1e-50 in a float): a number all the same.
    if (ec == std::errc::result_out_of_range) return Real::OutOfRange;
    // from_chars also reads "inf" and "nan", which are turned away here.
    if (ec != std::errc() || !std::isfinite(f)) return Real::NotANumber;
    out = f;
    return Real::Ok;
}

std::string quoted(const std::string& s) { return "'" + s + "'"; }

}  // namespace

// Quotes may open and close inside a word: a"b c"d is the one word ab cd, and "" alone gives an
// empty word. On failure words holds what was split before the bad word.
bool splitScriptLine(std::string_view line, std::vector<std::string>& words, std::string& error) {
    words.clear();
    std::size_t i = 0;
    const std::size_t n = line.size();
    while (i < n) {
        while (i < n && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
        if (i >= n) break;
        if (line[i] == '#') break;
        std::string word;
        while (i < n && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') {
            if (line[i] != '"') {
                word += line[i++];
                continue;
            }
            // Remembered for the error, which counts columns from 1: in set "abc the quote is at
            // index 4, column 5.
            const std::size_t open = i++;
            bool closed = false;
            while (i < n) {
                const char c = line[i++];
                if (c == '"') {
                    closed = true;
                    break;
                }
                // Other escapes stay as written: \t adds the backslash below and the t on the next
                // turn. A backslash that ends the line is kept too, and the quote is then
                // unterminated.
                if (c == '\\' && i < n) {
                    const char e = line[i];
                    if (e == 'n') {
                        word += '\n';
                        ++i;
                        continue;
                    }
                    if (e == '"' || e == '\\') {
                        word += e;
                        ++i;
                        continue;
                    }
                }
                word += c;
            }
            if (!closed) {
                error = "unterminated quote at column " + std::to_string(open + 1);
                return false;
            }
        }
        words.push_back(std::move(word));
    }
    return true;
}

PlayScript::PlayScript(ScriptHost& host, std::ostream& out) : host_(host), out_(out) {}
PlayScript::~PlayScript() = default;

// replay_ outlives the replay command, so after one, set and dump store work on the replay's store
// until another replay takes its place or the script object goes.
Store& PlayScript::store() { return replay_ ? replay_->store() : host_.store(); }

// Blank and comment lines count too, so the number in failure() is the line's place in the input.
// End of input is Done, the same as quit.
PlayScript::Outcome PlayScript::run(std::istream& in) {
    std::string line, error;
    long long number = 0;
    while (std::getline(in, line)) {
        ++number;
        // Some editors begin a UTF-8 file with a byte-order mark; it is no command.
        if (number == 1 && line.starts_with("\xEF\xBB\xBF")) line.erase(0, 3);
        switch (runLine(line, error)) {
            case Step::Next: break;
            case Step::Quit: return Outcome::Done;
            case Step::Stopped: return Outcome::Stopped;
            case Step::Failed:
                failure_ = "script:" + std::to_string(number) + ": " + error;
                return Outcome::Failed;
        }
    }
    return Outcome::Done;
}

// Counts include the command word itself, so set takes 4. Where several words share a handler, as
// press, release and click do, it tells them apart by w[0]. The table is built once, on the first
// call.
const std::vector<PlayScript::Command>& PlayScript::commands() {
    using P = PlayScript;
    static const std::vector<Command> table{
        {"set", 4, 4, "set int|float|string KEY VALUE (quote a value with spaces)", &P::set},
        {"load", 2, 2, "load NAME|INDEX", &P::load},
        {"wait", 2, 2, "wait SECONDS", &P::wait},
        {"frames", 2, 2, "frames N", &P::frames},
        {"key", 3, 3, "key down|up|tap KEY", &P::key},
        {"keyboard", 3, 3, "keyboard down|up|tap NAME", &P::device},
        {"pad", 3, 3, "pad down|up|tap BUTTON", &P::device},
        {"press", 2, 2, "press|release|click NAME", &P::pointer},
        {"release", 2, 2, "press|release|click NAME", &P::pointer},
        {"click", 2, 2, "press|release|click NAME", &P::pointer},
        {"type", 3, 3, "type NAME TEXT (quote a text with spaces)", &P::type},
        {"dump", 2, 3, "dump store|scene|log [FILE]", &P::dump},
        {"screenshot", 2, 2, "screenshot FILE", &P::screenshot},
        {"check", 2, 2, "check layout", &P::check},
        {"god", 2, 2, "god on|off", &P::god},
        {"record", 2, 2, "record FILE", &P::record},
        {"replay", 2, 2, "replay FILE", &P::replay},
        {"quit", 1, 1, "quit", &P::quit},
    };
    return table;
}

// Handlers receive a reference to words_, so a handler must not call runLine: the words it is
// reading would be replaced.
PlayScript::Step PlayScript::runLine(std::string_view line, std::string& error) {
    if (!splitScriptLine(line, words_, error)) return Step::Failed;
    const auto& w = words_;
    if (w.empty()) return Step::Next;
    for (const Command& c : commands()) {
        if (c.word != w[0]) continue;
        // Handlers index w without checks of their own and rely on this test; a command whose
        // counts change needs its handler checked too.
        if (w.size() < c.minWords || w.size() > c.maxWords) {
            error = std::string(w.size() < c.minWords ? "too few words" : "too many words") + "; usage: " +
                    std::string(c.usage);
            return Step::Failed;
        }
        return (this->*c.run)(w, error);
    }
    error = "unknown command " + quoted(w[0]);
    return Step::Failed;
}

PlayScript::Step PlayScript::wait(const std::vector<std::string>& w, std::string& error) {
    double seconds = 0;
    const Real read = parseReal(w[1], seconds);
    if (read == Real::Ok && seconds < 0) {
        error = "wait: the seconds cannot be negative: " + quoted(w[1]);
        return Step::Failed;
    }
    if (read != Real::Ok) {
        error = "wait: not a number of seconds: " + quoted(w[1]);
        return Step::Failed;
    }
    // Rounds to the nearest frame: at 1/60 s a frame, 0.5 gives 30 frames and 0.005 gives 0.3, so
    // none run.
    const double frames = std::round(seconds / static_cast<double>(host_.frameSeconds()));
    // Just under the int64_t maximum of about 9.22e18, beyond which the cast below would be
    // undefined.
    if (frames > 9e18) {
        error = "wait: too long: " + w[1];
        return Step::Failed;
    }
    return runFrames(static_cast<std::int64_t>(frames));
}

PlayScript::Step PlayScript::frames(const std::vector<std::string>& w, std::string& error) {
    long long n = 0;
    if (!parseInt(w[1], 0, INT64_MAX, n)) {
        error = "frames: not a whole number of frames: " + quoted(w[1]);
        return Step::Failed;
    }
    return runFrames(n);
}

PlayScript::Step PlayScript::screenshot(const std::vector<std::string>& w, std::string& error) {
    std::string why;
    if (!host_.screenshot(w[1], why)) {
        error = why.starts_with("screenshot: ") ? why : "screenshot: " + why;
        return Step::Failed;
    }
    return Step::Next;
}

// The screen as drawn now, against the layout rules; the line fails with each fault.
PlayScript::Step PlayScript::check(const std::vector<std::string>& w, std::string& error) {
    if (w[1] != "layout") {
        error = "check: only layout, not " + quoted(w[1]);
        return Step::Failed;
    }
    std::vector<std::string> faults;
    std::string why;
    if (!host_.layoutFaults(faults, why)) {
        error = "check layout: " + why;
        return Step::Failed;
    }
    if (faults.empty()) return Step::Next;
    error = "check layout: " + std::to_string(faults.size()) + (faults.size() == 1 ? " fault" : " faults");
    for (const auto& f : faults) error += "\n  " + f;
    return Step::Failed;
}

// The avatar's invulnerability, for automated play and bug reports.
PlayScript::Step PlayScript::god(const std::vector<std::string>& w, std::string& error) {
    if (w[1] != "on" && w[1] != "off") {
        error = "god: on or off, not " + quoted(w[1]);
        return Step::Failed;
    }
    godMode_ = w[1] == "on";
    player2::godMode = godMode_;
    return Step::Next;
}

PlayScript::Step PlayScript::quit(const std::vector<std::string>&, std::string&) { return Step::Quit; }

PlayScript::Step PlayScript::record(const std::vector<std::string>& w, std::string& error) {
    RunRecorder* recorder = RunRecorder::current();
    if (!recorder) {
        error = "record: this game records no runs";
        return Step::Failed;
    }
    recorder->writeNextTo(w[1]);
    return Step::Next;
}

// Every check comes before the sandbox is replaced, so a refused file leaves an earlier replay's
// store in use. Unlike --replay, this command has no option that lets another version through.
PlayScript::Step PlayScript::replay(const std::vector<std::string>& w, std::string& error) {
    std::vector<std::uint8_t> bytes;
    if (!readRecordingFile(w[1], bytes, error)) {
        error = "replay: " + error;
        return Step::Failed;
    }
    Recording rec;
    if (decodeRecording(bytes, rec, error) != DecodeResult::Ok) {
        error = "replay: " + w[1] + ": " + error;
        return Step::Failed;
    }
    if (rec.version != gameVersion()) {
        error = "replay: " + w[1] + " was recorded by arcflip " + rec.version + "; this is arcflip " + gameVersion();
        return Step::Failed;
    }
    if (!host_.engine().hasScene(rec.scene)) {
        // as_const keeps the local quoted: for a non-const string, argument-dependent lookup may
        // find std::quoted, whose non-const reference is the closer match.
        error = "replay: no scene named " + quoted(std::as_const(rec.scene));
        return Step::Failed;
    }
    // Destroys the old sandbox first; assignment alone would build the new one on the same engine
    // while the old still stood.
    replay_.reset();
    replay_ = std::make_unique<SandboxedReplay>(host_.engine(), std::move(rec), runFlags());
    Replayer& r = replay_->replayer();
    r.begin();
    float dt = 0;
    // Uses frameOf and not frame(): the recording sets the length, and after god on frame() would
    // force godMode on, over the value that the recording carries.
    while (r.nextFrame(dt))
        if (!host_.frameOf(dt)) return Step::Stopped;
    r.finish();
    if (r.mismatched()) {
        error = "replay: " + w[1] + ": " + r.what();
        return Step::Failed;
    }
    return Step::Next;
}

PlayScript::Step PlayScript::set(const std::vector<std::string>& w, std::string& error) {
    Store& store = this->store();
    const std::string& type = w[1];
    const std::string& key = w[2];
    const std::string& value = w[3];
    if (type == "int") {
        long long n = 0;
        // The limits make the cast to int below lossless: 2147483647 is taken, 2147483648 refused.
        if (!parseInt(value, INT32_MIN, INT32_MAX, n)) {
            error = "set int: not a whole number in the 32-bit range: " + quoted(value);
            return Step::Failed;
        }
        store.setInt(key, static_cast<int>(n));
    } else if (type == "float") {
        float f = 0;
        const Real read = parseReal(value, f);
        if (read == Real::OutOfRange) {
            error = "set float: beyond what a float holds (about 1.2e-38 to 3.4e+38): " + quoted(value);
            return Step::Failed;
        }
        if (read != Real::Ok) {
            error = "set float: not a finite number: " + quoted(value);
            return Step::Failed;
        }
        store.setFloat(key, f);
    } else if (type == "string") {
        store.setString(key, value);
    } else {
        error = "set: the type is int, float or string, not " + quoted(type);
        return Step::Failed;
    }
    return Step::Next;
}

PlayScript::Step PlayScript::load(const std::vector<std::string>& w, std::string& error) {
    Engine& engine = host_.engine();
    std::string name = w[1];
    // A word that is all digits is taken as a build index, so a scene with such a name can be
    // loaded only by its index. A number too large for an int is reported as an unknown index.
    if (allDigits(w[1])) {
        long long index = 0;
        if (!parseInt(w[1], 0, INT32_MAX, index) || !engine.sceneNameOf(static_cast<int>(index), name)) {
            error = "load: no scene has build index " + w[1];
            return Step::Failed;
        }
    } else if (!engine.hasScene(name)) {
        // Qualified because name is not const and a plain call could pick std::quoted.
        error = "load: no scene named " + af::quoted(name);
        return Step::Failed;
    }
    engine.loadScene(name);
    return Step::Next;
}

PlayScript::Step PlayScript::runFrames(std::int64_t n) {
    for (std::int64_t i = 0; i < n; ++i)
        if (!frame()) return Step::Stopped;
    return Step::Next;
}

bool PlayScript::frame() {
    // Held while on: a shield's end, a recovery or a new run would otherwise clear it.
    if (godMode_) player2::godMode = true;
    return host_.frame();
}

// Queues the named key directly, past the bindings that keyboard and pad go through.
PlayScript::Step PlayScript::key(const std::vector<std::string>& w, std::string& error) {
    Key k;
    if (!keyFromName(w[2], k)) {
        error = "key: unknown key " + quoted(w[2]) +
                " (space, z, x, s, l, escape, home, menu, up, down, left, right, enter, backspace, f11)";
        return Step::Failed;
    }
    Input& in = host_.engine().input();
    const std::string& how = w[1];
    if (how == "down") {
        in.queuePress(k);
    } else if (how == "up") {
        in.queueRelease(k);
    } else if (how == "tap") {
        in.queuePress(k);
        // A frame between the two lets the game see the key held; if the game ends in it, the
        // release is not queued.
        if (!frame()) return Step::Stopped;
        in.queueRelease(k);
    } else {
        error = "key: down, up or tap, not " + quoted(how);
        return Step::Failed;
    }
    return Step::Next;
}

// A key or pad button as the device sends it: through the controls' bindings, so that a
// moved control answers its new key and no longer its old one.
PlayScript::Step PlayScript::device(const std::vector<std::string>& w, std::string& error) {
    Input& in = host_.engine().input();
    const bool pad = w[0] == "pad";
    const std::string& how = w[1];
    if (how != "down" && how != "up" && how != "tap") {
        error = w[0] + ": down, up or tap, not " + quoted(how);
        return Step::Failed;
    }
    std::string name;
    // ASCII only, so the locale plays no part: "Space" becomes space.
    for (char c : w[2]) name += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    Key fallback;
    // fallback counts as set only if keyFromName succeeds, so its address is passed below only
    // when known is true. Pad buttons have no fallback.
    const bool known = !pad && keyFromName(name == "return" ? "enter" : name, fallback);
    Key k;
    const bool reaches = pad ? in.padKey(name, k) : in.keyboardKey(name, known ? &fallback : nullptr, k);
    // Noted even if the name reaches no control; such a press is no error, and a tap still runs
    // its frame.
    if (how != "up") in.notePhysicalPress(name, pad);
    if (how != "up" && reaches) in.queuePress(k);
    if (how == "tap" && !frame()) return Step::Stopped;
    if (how != "down" && reaches) in.queueRelease(k);
    return Step::Next;
}

PlayScript::Step PlayScript::pointer(const std::vector<std::string>& w, std::string& error) {
    Engine& engine = host_.engine();
    SceneObject* target = findNamedUiObject(engine, w[1]);
    if (!target) {
        error = w[0] + ": no active UI object named " + quoted(w[1]);
        return Step::Failed;
    }
    // An object without a UiRect gets the event where the pointer already is; otherwise its centre
    // is used, so x 100 and width 40 give 120.
    Vec2 at = engine.input().pointerPosition();
    if (const UiRect* rect = target->get<UiRect>()) {
        const UiRect::Rect r = rect->canvasRect();
        at = {r.x + r.w * 0.5f, r.y + r.h * 0.5f};
    }
    Input& in = engine.input();
    in.setPointerPosition(at);
    const Ref<SceneObject> ref(target);
    // click passes both tests and queues down then up with no frame between, unlike a key tap.
    if (w[0] != "release") in.queuePointer({true, at, ref});
    if (w[0] != "press") in.queuePointer({false, at, ref});
    return Step::Next;
}

PlayScript::Step PlayScript::type(const std::vector<std::string>& w, std::string& error) {
    for (const auto& owned : host_.engine().objects()) {
        SceneObject& o = *owned;
        // Names can repeat: an object of that name without an input field is passed over and the
        // search goes on.
        if (o.destroyed() || !o.activeInHierarchy() || o.name() != w[1]) continue;
        if (InputField* field = o.get<InputField>()) {
            field->setText(w[2]);
            return Step::Next;
        }
    }
    error = "type: no active input field named " + quoted(w[1]);
    return Step::Failed;
}

PlayScript::Step PlayScript::dump(const std::vector<std::string>& w, std::string& error) {
    const std::string& what = w[1];
    std::string text;
    if (what == "store")
        text = dumpStore(store()) + "\n";
    else if (what == "scene")
        text = dumpScene(host_.engine());
    else if (what == "log")
        text = dumpLog();
    else {
        error = "dump: store, scene or log, not " + quoted(what);
        return Step::Failed;
    }
    return emit(text, w, 2, error) ? Step::Next : Step::Failed;
}

// fileWord is the index of the optional file name; a line that lacks it writes to out_.
bool PlayScript::emit(const std::string& text, const std::vector<std::string>& w, std::size_t fileWord,
                      std::string& error) {
    if (w.size() <= fileWord) {
        out_ << text << std::flush;
        if (!out_) {
            error = w[0] + ": cannot write to the standard output";
            return false;
        }
        return true;
    }
    std::ofstream file(w[fileWord], std::ios::binary | std::ios::trunc);
    if (file) file << text;
    // Closed by hand so that a failed last flush shows in the test below; the destructor would
    // drop the error.
    if (file) file.close();
    if (!file) {
        error = w[0] + ": cannot write " + w[fileWord];
        return false;
    }
    return true;
}

}  // namespace af
