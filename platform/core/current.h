#pragma once

namespace af {

// The one way the game reaches an object it is not handed: the engine, the save, the ad
// network, the game services, a replay and the run recorder each keep theirs here. The
// owner installs it for as long as it lives; where these nest (an engine made inside
// another, a replay inside a replay) it keeps the one it replaced and puts it back at its
// end. Each kind's own `current()` says what a caller gets when none is installed: a
// stand-in that answers safely, or null where "none" is itself the answer.
template <class T>
class Current {
public:
    static T* get() { return installed_; }
    // Installs `t` and hands back the one it replaces.
    static T* install(T* t) {
        T* before = installed_;
        installed_ = t;
        return before;
    }
    // Puts `before` back, if `t` is still the one installed.
    static void uninstall(const T* t, T* before = nullptr) {
        if (installed_ == t) installed_ = before;
    }

private:
    static inline T* installed_ = nullptr;
};

}  // namespace af
