#pragma once
#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/core/current.h"

struct sqlite3;
struct sqlite3_stmt;

namespace af {

// A key declared once with the type of its value; reads and writes through it are checked
// when compiled. It still converts to its name, so the string-keyed calls take it too, but
// a string-keyed read of another type than its own does not compile.
template <class T>
struct StoreKey {
    std::string_view name;
    T fallback{};  // what it reads as when absent or stored under another type
    constexpr operator std::string_view() const { return name; }
};
// Strings read as empty when absent: a read hands out a reference into the store.
template <>
struct StoreKey<std::string> {
    std::string_view name;
    constexpr operator std::string_view() const { return name; }
};

// A typed key whose name is composed at run time (an arc's, a module's).
template <class T>
struct ComposedKey {
    std::string name;
    operator StoreKey<T>() const { return {name}; }
    operator std::string_view() const { return name; }
};

// The game's key-value store: every value lives in memory, so reads never touch the
// disk; written keys reach the SQLite file in one transaction at flush(). Single
// threaded: the main thread alone reads and writes.
class Store {
public:
    enum class Type { Int, Float, String };

    struct Value {
        Type type = Type::Int;
        int intValue = 0;
        float floatValue = 0.0f;
        std::string stringValue;
    };

    // The save format this build writes (the high byte of the file's application_id; the
    // low three bytes are the save's random identity). A file of a later format is refused
    // as it is, never moved.
    static constexpr int kFormat = 1;

    // `path` is a file, or ":memory:" for a store that keeps nothing. Returns null with
    // a message in `error` when the file is held by another instance, cannot be read just
    // now, is of a newer format, or cannot be used. A file that is not a readable store is
    // moved aside, never overwritten. A file that cannot be written (read-only, full disk)
    // plays from what it holds while the store keeps trying to save.
    static std::unique_ptr<Store> open(const std::string& path, std::string& error);

    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    // Hears of every key read and written while set (a run's recording notes which keys
    // the run uses). At most one; null for none.
    class KeyWatch {
    public:
        virtual ~KeyWatch() = default;
        virtual void read(std::string_view key) = 0;
        virtual void written(std::string_view key) = 0;
    };
    void setWatch(KeyWatch* watch) { watch_ = watch; }
    KeyWatch* watch() const { return watch_; }
    // The key's value as stored, or null; no watch hears of it.
    const Value* peek(std::string_view key) const {
        const Slot* s = find(key);
        return s ? &s->value : nullptr;
    }

    // A key that is absent, or stored under another type, reads as the type's empty
    // value. The string reference stays valid until the key is next written or deleted.
    int getInt(std::string_view key) const {
        if (watch_) watch_->read(key);
        const Slot* s = find(key);
        return s && s->value.type == Type::Int ? s->value.intValue : 0;
    }
    float getFloat(std::string_view key) const {
        if (watch_) watch_->read(key);
        const Slot* s = find(key);
        return s && s->value.type == Type::Float ? s->value.floatValue : 0.0f;
    }
    const std::string& getString(std::string_view key) const {
        if (watch_) watch_->read(key);
        const Slot* s = find(key);
        return s && s->value.type == Type::String ? s->value.stringValue : emptyString();
    }

    // Replace the key's value and type at once; the file follows at the next flush.
    void setInt(std::string_view key, int value);
    void setFloat(std::string_view key, float value);
    void setString(std::string_view key, std::string_view value);

    // Through a typed key: the value has the key's own type, converted by nothing.
    int get(const StoreKey<int>& k) const {
        if (watch_) watch_->read(k.name);
        const Slot* s = findRemembered(k.name);
        return s && s->value.type == Type::Int ? s->value.intValue : k.fallback;
    }
    float get(const StoreKey<float>& k) const {
        if (watch_) watch_->read(k.name);
        const Slot* s = findRemembered(k.name);
        return s && s->value.type == Type::Float ? s->value.floatValue : k.fallback;
    }
    const std::string& get(const StoreKey<std::string>& k) const {
        if (watch_) watch_->read(k.name);
        const Slot* s = findRemembered(k.name);
        return s && s->value.type == Type::String ? s->value.stringValue : emptyString();
    }
    void set(const StoreKey<int>& k, std::same_as<int> auto value) { setInt(k.name, value); }
    void set(const StoreKey<float>& k, std::same_as<float> auto value) { setFloat(k.name, value); }
    void set(const StoreKey<std::string>& k, std::string_view value) { setString(k.name, value); }

    // A typed key read or written as another type is a mistake the compiler reports.
    int getInt(const StoreKey<float>&) const = delete;
    int getInt(const StoreKey<std::string>&) const = delete;
    float getFloat(const StoreKey<int>&) const = delete;
    float getFloat(const StoreKey<std::string>&) const = delete;
    const std::string& getString(const StoreKey<int>&) const = delete;
    const std::string& getString(const StoreKey<float>&) const = delete;
    void setInt(const StoreKey<float>&, int) = delete;
    void setInt(const StoreKey<std::string>&, int) = delete;
    void setFloat(const StoreKey<int>&, float) = delete;
    void setFloat(const StoreKey<std::string>&, float) = delete;
    void setString(const StoreKey<int>&, std::string_view) = delete;
    void setString(const StoreKey<float>&, std::string_view) = delete;

    void deleteAll();

    // Writes what changed since the last successful flush. On a disk failure it logs,
    // keeps every value and change mark, and returns false; call it again to retry.
    bool flush();
    // Flushes, and after a failure tries again every 0.1 s for up to `seconds`: at exit a
    // disk that is full for a moment still gets the last changes.
    bool flushPatiently(double seconds);
    // Flush at once, for callers that expect no answer.
    void save() { flush(); }
    // Called each frame with the real clock: flushes once a write is 2 s old, and after a
    // failure retries every 2 s.
    void tick(double realSecondsNow);

    // Runs after each transaction that reached the file, with the flush's number, in place
    // of the store's own report that it is durable: where the file system is only in
    // memory, the file is first copied to lasting storage, and the hook reports it then.
    void setWrittenHook(std::function<void(long long flush)> hook) { writtenHook_ = std::move(hook); }
    // Whether each flush also empties the write-ahead log into the file: where the files
    // are copied whole after each flush, the log would otherwise only grow, and a start
    // that finds it would be taken for a start after a crash.
    void setEmptyLogEachFlush(bool on) { emptyLogEachFlush_ = on; }

    bool hasUnsavedChanges() const { return dirtyCount_ > 0 || wipePending_; }
    // True while the file cannot take the changes (read-only, full or failing disk); the
    // game plays on from memory and the store keeps trying. problem() says why.
    bool savingFails() const { return failing_; }
    const std::string& problem() const { return problem_; }
    // True when the last failure was a sync the disk refused: the changes were written
    // and may well be in the file, unconfirmed.
    bool lastChangesUnconfirmed() const;
    // Moves on whenever a value may have changed, and no two stores ever share one: a
    // value read at some stamp is still the value while the stamp stays.
    std::uint64_t stamp() const { return stamp_; }
    // How many flushes the file has taken in its life; each one is logged as
    // "store: flush N durable" once it is on the disk, and N is the file's user_version.
    long long durableFlushes() const { return flushes_; }
    const std::string& path() const { return path_; }

    // Visits every key in key order as f(const std::string& key, const Value& value).
    template <class F>
    void forEach(F&& f) const {
        std::vector<const std::pair<const std::string, Slot>*> sorted;
        sorted.reserve(slots_.size());
        for (const auto& entry : slots_) sorted.push_back(&entry);
        std::sort(sorted.begin(), sorted.end(),
                  [](const auto* a, const auto* b) { return a->first < b->first; });
        for (const auto* entry : sorted) f(entry->first, entry->second.value);
    }

    // Visits every key in no particular order and allocates nothing (state hashes).
    template <class F>
    void forEachUnordered(F&& f) const {
        for (const auto& entry : slots_) f(entry.first, entry.second.value);
    }

    // "int", "float" or "string", as in the file.
    static const char* typeName(Type type);

    // The process-wide store that game code uses. Without one set, an in-memory store
    // is made on first use, so tools and tests always have one.
    static Store& current() {
        Store* s = Current<Store>::get();
        return s ? *s : fallback();
    }
    // The caller keeps ownership; a store that is destroyed unsets itself.
    static void setCurrent(Store* store) { Current<Store>::install(store); }

private:
    struct Slot {
        Value value;
        bool dirty = false;
    };
    // Not noexcept on purpose: libstdc++ then keeps each node's hash, so a lookup in a
    // crowded bucket compares hashes instead of rehashing neighbours' keys.
    struct KeyHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view key) const {
            return std::hash<std::string_view>{}(key);
        }
    };
    using Slots = std::unordered_map<std::string, Slot, KeyHash, std::equal_to<>>;

    explicit Store(std::string path);

    const Slot* find(std::string_view key) const {
        auto it = slots_.find(key);
        return it == slots_.end() ? nullptr : &it->second;
    }
    // The typed keys' lookups, remembered: the game reads a few of them every frame, and
    // hashing their names each time was a good part of a headless run's time. An entry is
    // found by where the key's name lives (a typed key's literal), and holds a copy of the
    // name it answers for, so that another name at the same address is never taken for
    // it. A slot's address holds until it is removed (the map's nodes never move), so an
    // entry holds until a slot is added or removed: `layout_` moves on then and every
    // entry is stale. The store is read and written on the main thread alone (see the
    // class comment), so these const reads may write this cache.
    struct Remembered {
        std::string key;
        std::uint64_t layout = 0;  // stale while not the store's own
        const Slot* slot = nullptr;
    };
    static constexpr unsigned kRememberedBits = 7;
    static constexpr std::size_t kRemembered = std::size_t{1} << kRememberedBits;
    const Slot* findRemembered(std::string_view key) const {
        const auto at = reinterpret_cast<std::uintptr_t>(key.data());
        Remembered& r = remembered_[(at * 0x9E3779B97F4A7C15ULL) >> (64 - kRememberedBits)];
        if (r.layout == layout_ && r.key == key) return r.slot;
        const Slot* s = find(key);
        r.key.assign(key);
        r.layout = layout_;
        r.slot = s;
        return s;
    }
    void layoutChanged() { ++layout_; }
    Slot& slotFor(std::string_view key, bool& created);
    void markDirty(Slot& slot);
    bool writeChanges(std::string& error);
    void emptyLog();
    enum class Loaded { Ok, Damaged, ReadFailed, ForeignLog, Refused };
    bool attach(std::string& error);
    bool lockSave(std::string& error);
    Loaded load(std::string& reason);
    void noteFailure(const std::string& error, int code);
    bool prepareWrites(std::string& error);
    bool reopenForWrites(std::string& error);
    void closeDb();

    static const std::string& emptyString();
    static Store& fallback();

    std::string path_;
    Slots slots_;
    std::uint64_t layout_ = 1;  // moves on whenever a slot is added or removed
    mutable std::array<Remembered, kRemembered> remembered_{};
    KeyWatch* watch_ = nullptr;
    std::size_t dirtyCount_ = 0;
    std::uint64_t stamp_ = newStamp();
    static std::uint64_t newStamp() {
        static std::atomic<std::uint64_t> last{0};  // stores may live on other threads
        return ++last;
    }
    bool wipePending_ = false;
    double lastTick_ = NAN;
    double pendingSince_ = NAN;
    bool failing_ = false;
    std::string problem_;
    // The primary SQLite code of the last failed write: a sync that failed leaves the
    // changes in the file, unconfirmed, unlike a write the disk refused.
    int failureCode_ = 0;
    // Before a write-ahead log is replayed: the identity the file itself carries (0 when
    // it has none), which the log must match.
    std::uint32_t logOwner_ = 0;
    std::uint32_t identity_ = 0;
    // Triggers and views found in the file, which the store never made: dropped (after a
    // copy of the file is kept) before anything writes.
    std::vector<std::string> foreignSchema_;
    long long flushes_ = 0;
    int lockFd_ = -1;
    int saveFd_ = -1;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    std::function<void(long long)> writtenHook_;
    bool emptyLogEachFlush_ = false;
};

// Shorthand for the current store.
inline Store& prefs() { return Store::current(); }

}  // namespace af
