#pragma once

namespace af {

// Disk faults on demand, for tests: the store reaches its files only through a layer of
// its own that passes every call to the system until a fault is set here. Single
// threaded, like the store.
class DiskFaults {
public:
    enum class Kind {
        None,
        DiskFull,    // writes fail as on a full disk
        IoError,     // writes and syncs fail as on a failing device
        ReadOnly,    // the save opens read-only and writes to open files are refused
        Unreadable,  // reads fail as on a failing device
        SyncFails,   // writes pass but the device never confirms them
    };

    // The fault holds until cleared, or for the next `times` refused calls when times > 0.
    static void set(Kind kind, int times = 0);
    static void clear() { set(Kind::None); }
    static Kind current();
    // Calls refused since the last set().
    static int refused();
};

}  // namespace af
