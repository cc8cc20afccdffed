#pragma once
#include <memory>
#include <optional>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/core/engine.h"

namespace af {

// Runs every AudioSource's playhead once a frame on real time and mirrors it to the
// output device. Without a device (not asked for, or none opens) it runs silent with
// the same timing. Registers itself with the engine for its lifetime, so it must go
// before the engine does.
class AudioSystem final : public Subsystem {
public:
    // `deviceName` picks an output by name; null is the default one.
    AudioSystem(Engine& engine, bool useDevice, const char* deviceName = nullptr);
    ~AudioSystem() override;
    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;

    bool hasDevice() const { return device_; }
    // Opens the output device of a system made without one; sources already playing are
    // heard from where their playheads are. Once only: a device that cannot be had is
    // not asked for again.
    void openDevice(const char* deviceName = nullptr);
    // What the sound back end says while it looks for a device goes to the log when set
    // (--verbose); otherwise only the game's own line about running silent is shown.
    static void showBackendMessages(bool show);
    static bool backendMessages();
    std::size_t sourceCount() const { return entries_.size() - removed_; }
    int voicesInUse() const;

    // What the device is doing for a source, read back from it; empty when the source
    // has no voice (silent mode, stopped, inactive, or every voice busy).
    struct Voice {
        bool playing = false, paused = false, looping = false;
        float gain = 0, pitch = 0;
        float offset = 0;  // seconds into the buffer
    };
    std::optional<Voice> voiceOf(const AudioSource& source) const;

    void afterLateUpdate(Engine& engine) override;
    void componentAdded(Component& c) override;
    void componentRemoved(Component& c) override;
    void objectDeactivated(SceneObject& root) override;

private:
    friend class AudioSource;
    void wake(AudioSource& s) { entries_[s.slot_].quiet = false; }
    // Takes the source out of the list (its entry is closed up later) and its voice back.
    void forget(AudioSource& s);
    void compact();
    enum class Told { Stopped, Playing, Paused };
    // A quiet entry is a stopped source with nothing left to tell the device: the pass
    // passes over it without reading the source until play, pause or a seek wakes it.
    struct Entry {
        AudioSource* source = nullptr;  // null once removed
        bool quiet = false;
        unsigned voice = 0;                // device source; 0: none
        std::shared_ptr<AudioClip> clip;   // keeps the voice's buffer alive
        Told told = Told::Stopped;
        float gain = -1, pitch = -1;
        int looping = -1;
    };
    void mirror(Entry& e, AudioSource& s);
    void silence(Entry& e);

    Engine& engine_;
    bool device_ = false;
    bool askedDevice_ = false;
    bool saidBusy_ = false;
    std::vector<Entry> entries_;
    std::size_t removed_ = 0;  // removed sources whose entries are not yet closed up
};

namespace detail {
// Frees a clip's device buffer; called as the clip goes.
void releaseClipBuffer(AudioClip& clip);
}  // namespace detail

}  // namespace af
