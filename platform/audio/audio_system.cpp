#include "platform/audio/audio_system.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <string>

#include "platform/audio/detail/held_stderr.h"
#include "platform/core/log.h"

namespace af {
namespace {

constexpr int kVoices = 32;

void* toBackend(ALuint id) { return reinterpret_cast<void*>(static_cast<std::uintptr_t>(id)); }
ALuint fromBackend(void* p) { return static_cast<ALuint>(reinterpret_cast<std::uintptr_t>(p)); }

// One output device and context for the process, shared by every AudioSystem that asks
// for one; OpenAL has a single current context anyway. Buffers outlive sources, so the
// device remembers which clips it uploaded and takes their buffers back when it closes.
class Device {
public:
    static Device* acquire(const char* name) {
        if (instance_) {
            ++instance_->users_;
            return instance_;
        }
        detail::HeldStderr held;
        ALCdevice* dev = alcOpenDevice(name);
        detail::passOnHeld(held.finish(), backendMessages_);
        if (!dev) return nullptr;
        ALCcontext* ctx = alcCreateContext(dev, nullptr);
        if (!ctx || alcMakeContextCurrent(ctx) != ALC_TRUE) {
            if (ctx) alcDestroyContext(ctx);
            alcCloseDevice(dev);
            return nullptr;
        }
        instance_ = new Device(dev, ctx);
        return instance_;
    }
    static Device* instance() { return instance_; }
    static inline bool backendMessages_ = false;

    void release() {
        if (--users_ > 0) return;
        for (ALuint v : allVoices_) {
            alSourceStop(v);
            alSourcei(v, AL_BUFFER, 0);
        }
        if (!allVoices_.empty()) alDeleteSources(static_cast<ALsizei>(allVoices_.size()), allVoices_.data());
        for (AudioClip* clip : clips_) {
            ALuint b = fromBackend(clip->backend);
            alDeleteBuffers(1, &b);
            clip->backend = nullptr;
        }
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(ctx_);
        alcCloseDevice(dev_);
        instance_ = nullptr;
        delete this;
    }

    ALuint takeVoice() {
        if (freeVoices_.empty()) return 0;
        ALuint v = freeVoices_.back();
        freeVoices_.pop_back();
        return v;
    }
    void giveVoice(ALuint v) {
        alSourceStop(v);
        alSourcei(v, AL_BUFFER, 0);
        freeVoices_.push_back(v);
    }
    int voicesInUse() const { return static_cast<int>(allVoices_.size() - freeVoices_.size()); }

    // Uploads on first use; 0 when the clip cannot be played.
    ALuint bufferFor(AudioClip& clip) {
        if (clip.backend) return fromBackend(clip.backend);
        if (clip.samples().empty() || clip.sampleRate() <= 0) return 0;
        std::vector<std::int16_t> pcm(clip.samples().size());
        for (std::size_t i = 0; i < pcm.size(); ++i)
            pcm[i] = static_cast<std::int16_t>(std::lround(std::clamp(clip.samples()[i], -1.0f, 1.0f) * 32767.0f));
        alGetError();
        ALuint b = 0;
        alGenBuffers(1, &b);
        if (alGetError() != AL_NO_ERROR) return 0;
        alBufferData(b, AL_FORMAT_MONO16, pcm.data(), static_cast<ALsizei>(pcm.size() * sizeof(std::int16_t)),
                     clip.sampleRate());
        if (alGetError() != AL_NO_ERROR) {
            alDeleteBuffers(1, &b);
            if (!saidUpload_) Log::write("audio: the device refused a clip; it plays silent");
            saidUpload_ = true;
            return 0;
        }
        clip.backend = toBackend(b);
        clips_.push_back(&clip);
        return b;
    }

    void forget(AudioClip& clip) {
        ALuint b = fromBackend(clip.backend);
        alDeleteBuffers(1, &b);
        std::erase(clips_, &clip);
        clip.backend = nullptr;
    }

private:
    Device(ALCdevice* dev, ALCcontext* ctx) : dev_(dev), ctx_(ctx) {
        // Voices are made up front: no device allocation while sounds come and go.
        for (int i = 0; i < kVoices; ++i) {
            ALuint v = 0;
            alGetError();
            alGenSources(1, &v);
            if (alGetError() != AL_NO_ERROR) break;
            // The game's sound is flat: every voice sits on the listener.
            alSourcei(v, AL_SOURCE_RELATIVE, AL_TRUE);
            alSource3f(v, AL_POSITION, 0, 0, 0);
            alSourcef(v, AL_ROLLOFF_FACTOR, 0);
            allVoices_.push_back(v);
        }
        freeVoices_.assign(allVoices_.rbegin(), allVoices_.rend());
    }

    static inline Device* instance_ = nullptr;
    ALCdevice* dev_;
    ALCcontext* ctx_;
    int users_ = 1;
    bool saidUpload_ = false;
    std::vector<ALuint> allVoices_, freeVoices_;
    std::vector<AudioClip*> clips_;
};

}  // namespace

void detail::releaseClipBuffer(AudioClip& clip) {
    // Without a device the backend was already taken back when the device closed.
    if (Device* d = Device::instance()) d->forget(clip);
    clip.backend = nullptr;
}

AudioSystem::AudioSystem(Engine& engine, bool useDevice, const char* deviceName) : engine_(engine) {
    if (useDevice) openDevice(deviceName);
    entries_.reserve(64);
    engine_.addSubsystem(this);
}

void AudioSystem::openDevice(const char* deviceName) {
    if (askedDevice_) return;
    askedDevice_ = true;
    device_ = Device::acquire(deviceName) != nullptr;
    if (!device_)
        Log::write(backendMessages()
                       ? "audio: no output device could be opened; running silent"
                       : "audio: no output device could be opened; running silent (--verbose says why)");
}

void AudioSystem::showBackendMessages(bool show) { Device::backendMessages_ = show; }
bool AudioSystem::backendMessages() { return Device::backendMessages_; }

AudioSystem::~AudioSystem() {
    engine_.removeSubsystem(this);
    for (auto& e : entries_) {
        silence(e);
        if (e.source) e.source->system_ = nullptr;
    }
    entries_.clear();
    if (device_) Device::instance()->release();
}

int AudioSystem::voicesInUse() const {
    int n = 0;
    for (const auto& e : entries_) n += e.voice != 0;
    return n;
}

void AudioSystem::componentAdded(Component& c) {
    auto* s = componentAs<AudioSource>(c);
    if (!s) return;
    assert(!s->system_ && "a source run by two audio systems");
    s->system_ = this;
    s->slot_ = entries_.size();
    Entry e;
    e.source = s;
    entries_.push_back(std::move(e));
}

void AudioSystem::componentRemoved(Component& c) {
    if (auto* s = componentAs<AudioSource>(c); s && s->system_ == this) forget(*s);
}

void AudioSystem::forget(AudioSource& s) {
    Entry& e = entries_[s.slot_];
    silence(e);
    e.source = nullptr;
    e.quiet = true;
    s.system_ = nullptr;
    ++removed_;
}

// Removed entries are closed up once they could make up half the list, so that removal
// costs in proportion to what went.
void AudioSystem::compact() {
    std::size_t kept = 0;
    for (Entry& e : entries_) {
        if (!e.source) continue;
        e.source->slot_ = kept;
        if (&entries_[kept] != &e) entries_[kept] = std::move(e);
        ++kept;
    }
    entries_.resize(kept);
    removed_ = 0;
}

void AudioSystem::objectDeactivated(SceneObject& root) {
    for (auto& e : entries_) {
        AudioSource* s = e.source;
        if (e.quiet || !s || !s->object().isDescendantOf(root)) continue;
        s->stop();
        silence(e);
    }
}

void AudioSystem::afterLateUpdate(Engine& engine) {
    const float dt = engine.time().unscaledDeltaTime;
    if (removed_ * 2 > entries_.size()) compact();
    for (auto& e : entries_) {
        if (e.quiet) continue;
        AudioSource* s = e.source;
        if (s->destroyed() || s->object().destroyed()) {
            silence(e);
            continue;
        }
        if (!s->object().activeInHierarchy()) {
            s->stop();
            silence(e);
            continue;
        }
        if (!s->started_) {
            s->started_ = true;
            if (s->playOnAwake) s->play();
        }
        // A voice started or moved this frame has not sounded there yet: the device
        // begins at the playhead as it is.
        if (s->isPlaying() && !s->pendingStart_ && !s->seekDirty_) s->advance(dt);
        if (device_) mirror(e, *s);
        s->pendingStart_ = false;
        s->seekDirty_ = false;
        // Stopped with the playhead at the start and no voice: the next pass would do
        // nothing, active or not.
        e.quiet = !s->isPlaying() && !s->isPaused() && s->time() == 0 && !e.voice && !e.clip;
    }
}

void AudioSystem::silence(Entry& e) {
    if (e.voice) Device::instance()->giveVoice(e.voice);
    e.voice = 0;
    e.clip.reset();
    e.told = Told::Stopped;
}

void AudioSystem::mirror(Entry& e, AudioSource& s) {
    if ((!s.isPlaying() && !s.isPaused()) || !s.clip) {
        silence(e);
        return;
    }
    Device& device = *Device::instance();
    if (!e.voice) {
        e.voice = device.takeVoice();
        if (!e.voice) {
            if (!saidBusy_) Log::write("audio: every voice is busy; further sounds are skipped");
            saidBusy_ = true;
            return;
        }
        e.told = Told::Stopped;
        e.gain = e.pitch = -1;
        e.looping = -1;
    }
    const ALuint v = e.voice;
    bool restart = s.pendingStart_ || s.seekDirty_;
    if (e.clip != s.clip) {
        const ALuint buffer = device.bufferFor(*s.clip);
        if (!buffer) {
            silence(e);
            return;
        }
        alSourceStop(v);
        alSourcei(v, AL_BUFFER, static_cast<ALint>(buffer));
        e.clip = s.clip;
        e.told = Told::Stopped;
        restart = true;
    }
    const float gain = std::max(s.volume, 0.0f);
    if (gain != e.gain) alSourcef(v, AL_GAIN, e.gain = gain);
    // The device refuses a zero pitch; our own playhead stands still there anyway.
    const float pitch = std::max(s.pitch, 1e-3f);
    if (pitch != e.pitch) alSourcef(v, AL_PITCH, e.pitch = pitch);
    const int looping = s.loop ? 1 : 0;
    if (looping != e.looping) alSourcei(v, AL_LOOPING, (e.looping = looping) ? AL_TRUE : AL_FALSE);

    const float last = static_cast<float>(s.clip->sampleCount() - 1) / static_cast<float>(s.clip->sampleRate());
    const float offset = std::clamp(s.time(), 0.0f, std::max(last, 0.0f));
    if (s.isPlaying()) {
        if (restart || e.told != Told::Playing) {
            // A stop clears any pending offset, so the offset goes in between. Rewound
            // rather than stopped: the browser's OpenAL drops (or trips over) an offset
            // given to a stopped source, and both keep one given to a rewound source.
            alSourceRewind(v);
            alSourcef(v, AL_SEC_OFFSET, offset);
            alSourcePlay(v);
            e.told = Told::Playing;
        }
    } else {
        if (e.told == Told::Playing) {
            alSourcePause(v);
            e.told = Told::Paused;
        }
        if (s.seekDirty_ && e.told == Told::Paused) alSourcef(v, AL_SEC_OFFSET, offset);
    }
}

std::optional<AudioSystem::Voice> AudioSystem::voiceOf(const AudioSource& source) const {
    for (const auto& e : entries_) {
        if (e.source != &source || !e.voice) continue;
        Voice out;
        ALint state = 0, looping = 0;
        alGetSourcei(e.voice, AL_SOURCE_STATE, &state);
        alGetSourcei(e.voice, AL_LOOPING, &looping);
        alGetSourcef(e.voice, AL_GAIN, &out.gain);
        alGetSourcef(e.voice, AL_PITCH, &out.pitch);
        alGetSourcef(e.voice, AL_SEC_OFFSET, &out.offset);
        out.playing = state == AL_PLAYING;
        out.paused = state == AL_PAUSED;
        out.looping = looping == AL_TRUE;
        return out;
    }
    return std::nullopt;
}

}  // namespace af
