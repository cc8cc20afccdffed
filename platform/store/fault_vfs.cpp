// The store's own SQLite VFS: the system's one underneath, with the faults of
// DiskFaults in between.
#include "platform/store/fault_vfs.h"

#include <sqlite3.h>

#include "platform/store/disk_faults.h"

namespace af {
namespace {

// One fault for the whole process: the file methods, xOpen and xDelete all consult this state,
// whichever connection they serve.
struct FaultState {
    DiskFaults::Kind kind = DiskFaults::Kind::None;
    int left = 0;  // refusals left; 0 = until cleared
    int refused = 0;
};

FaultState& state() {
    static FaultState s;
    return s;
}

// True when this call is to fail under `kind`; counts it and ends a limited fault.
bool refuse(DiskFaults::Kind kind) {
    FaultState& s = state();
    if (s.kind != kind) return false;
    ++s.refused;
    // With set(kind, 2), the first refused call leaves 1, the second leaves 0 and ends the fault,
    // and the third passes. A count of 0 is not touched here, so that fault stays.
    if (s.left > 0 && --s.left == 0) s.kind = DiskFaults::Kind::None;
    return true;
}

// SQLite sees this as a plain sqlite3_file, so base must stay the first member for the casts
// between the two to hold.
struct FaultFile {
    sqlite3_file base;
    sqlite3_file* real;  // the system's file, placed right after this struct
};

sqlite3_file* real(sqlite3_file* f) { return reinterpret_cast<FaultFile*>(f)->real; }

int xClose(sqlite3_file* f) {
    sqlite3_file* r = real(f);
    return r->pMethods ? r->pMethods->xClose(r) : SQLITE_OK;
}
int xRead(sqlite3_file* f, void* buf, int n, sqlite3_int64 at) {
    if (refuse(DiskFaults::Kind::Unreadable)) return SQLITE_IOERR_READ;
    return real(f)->pMethods->xRead(real(f), buf, n, at);
}
// One kind is set at a time, so a write is counted once at most. Each kind has its own result
// code, from which the store picks the message it logs.
int xWrite(sqlite3_file* f, const void* buf, int n, sqlite3_int64 at) {
    if (refuse(DiskFaults::Kind::DiskFull)) return SQLITE_FULL;
    if (refuse(DiskFaults::Kind::IoError)) return SQLITE_IOERR_WRITE;
    if (refuse(DiskFaults::Kind::ReadOnly)) return SQLITE_READONLY;
    return real(f)->pMethods->xWrite(real(f), buf, n, at);
}
// A full disk does not stop a truncate: DiskFull passes here, while it refuses writes.
int xTruncate(sqlite3_file* f, sqlite3_int64 size) {
    if (refuse(DiskFaults::Kind::IoError)) return SQLITE_IOERR_TRUNCATE;
    if (refuse(DiskFaults::Kind::ReadOnly)) return SQLITE_READONLY;
    return real(f)->pMethods->xTruncate(real(f), size);
}
// Under SyncFails the data has already been written when this fails. The store looks for this very
// code to tell changes that are unconfirmed from changes that were not written.
int xSync(sqlite3_file* f, int flags) {
    if (refuse(DiskFaults::Kind::IoError) || refuse(DiskFaults::Kind::SyncFails)) return SQLITE_IOERR_FSYNC;
    return real(f)->pMethods->xSync(real(f), flags);
}
// From here to xUnfetch the calls go straight to the system's file: sizes, locks and shared memory
// are not subject to faults.
int xFileSize(sqlite3_file* f, sqlite3_int64* size) { return real(f)->pMethods->xFileSize(real(f), size); }
int xLock(sqlite3_file* f, int level) { return real(f)->pMethods->xLock(real(f), level); }
int xUnlock(sqlite3_file* f, int level) { return real(f)->pMethods->xUnlock(real(f), level); }
int xCheckReservedLock(sqlite3_file* f, int* out) { return real(f)->pMethods->xCheckReservedLock(real(f), out); }
int xFileControl(sqlite3_file* f, int op, void* arg) { return real(f)->pMethods->xFileControl(real(f), op, arg); }
int xSectorSize(sqlite3_file* f) { return real(f)->pMethods->xSectorSize(real(f)); }
int xDeviceCharacteristics(sqlite3_file* f) { return real(f)->pMethods->xDeviceCharacteristics(real(f)); }
int xShmMap(sqlite3_file* f, int region, int size, int extend, void volatile** out) {
    return real(f)->pMethods->xShmMap(real(f), region, size, extend, out);
}
int xShmLock(sqlite3_file* f, int offset, int n, int flags) {
    return real(f)->pMethods->xShmLock(real(f), offset, n, flags);
}
void xShmBarrier(sqlite3_file* f) { real(f)->pMethods->xShmBarrier(real(f)); }
int xShmUnmap(sqlite3_file* f, int deleteFlag) { return real(f)->pMethods->xShmUnmap(real(f), deleteFlag); }
int xFetch(sqlite3_file* f, sqlite3_int64 at, int n, void** out) {
    return real(f)->pMethods->xFetch(real(f), at, n, out);
}
int xUnfetch(sqlite3_file* f, sqlite3_int64 at, void* p) { return real(f)->pMethods->xUnfetch(real(f), at, p); }

// One table per version the system's files may have, so SQLite never calls past it.
sqlite3_io_methods methodsFor(int version) {
    // Zeroed first, so that the methods a lower version lacks stay null.
    sqlite3_io_methods m{};
    m.iVersion = version;
    m.xClose = xClose;
    m.xRead = xRead;
    m.xWrite = xWrite;
    m.xTruncate = xTruncate;
    m.xSync = xSync;
    m.xFileSize = xFileSize;
    m.xLock = xLock;
    m.xUnlock = xUnlock;
    m.xCheckReservedLock = xCheckReservedLock;
    m.xFileControl = xFileControl;
    m.xSectorSize = xSectorSize;
    m.xDeviceCharacteristics = xDeviceCharacteristics;
    // SQLite shares the index of the write-ahead log between connections through these four.
    if (version >= 2) {
        m.xShmMap = xShmMap;
        m.xShmLock = xShmLock;
        m.xShmBarrier = xShmBarrier;
        m.xShmUnmap = xShmUnmap;
    }
    if (version >= 3) {
        m.xFetch = xFetch;
        m.xUnfetch = xUnfetch;
    }
    return m;
}

// Indexed by version minus one. Open files point into this array, so it must outlive them.
const sqlite3_io_methods kMethods[3] = {methodsFor(1), methodsFor(2), methodsFor(3)};

// The default VFS, looked up once and kept. Ours is registered as a non-default one, so this
// cannot find it and forward calls to itself.
sqlite3_vfs* underlying() {
    static sqlite3_vfs* base = sqlite3_vfs_find(nullptr);
    return base;
}

// Opens the system's file in the space behind ours, then gives ours a methods table of the
// matching version. Both tables start null because SQLite takes a non-null one as a file it has to
// close, even after a failed open.
int xOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
    auto* f = reinterpret_cast<FaultFile*>(file);
    f->real = reinterpret_cast<sqlite3_file*>(f + 1);
    f->real->pMethods = nullptr;
    f->base.pMethods = nullptr;
    int asked = flags;
    // Only the main database opened for writing is turned read-only; its log and temporary files
    // are opened as asked.
    if (state().kind == DiskFaults::Kind::ReadOnly && (flags & SQLITE_OPEN_MAIN_DB) &&
        (flags & SQLITE_OPEN_READWRITE)) {
        // As the system does for a file it may only read: open it so and say so.
        asked = (flags & ~(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)) | SQLITE_OPEN_READONLY;
        ++state().refused;
    }
    // The system fills outFlags from the flags it really used, and that is how SQLite learns that
    // the database is read-only.
    const int rc = underlying()->xOpen(underlying(), name, f->real, asked, outFlags);
    if (f->real->pMethods) {
        const int version = f->real->pMethods->iVersion;
        // Versions outside 1 to 3 are clamped: 0 takes the first table, 4 the third.
        f->base.pMethods = &kMethods[(version < 1 ? 1 : version > 3 ? 3 : version) - 1];
    }
    return rc;
}

int xDelete(sqlite3_vfs*, const char* name, int syncDir) {
    if (refuse(DiskFaults::Kind::IoError)) return SQLITE_IOERR_DELETE;
    return underlying()->xDelete(underlying(), name, syncDir);
}
int xAccess(sqlite3_vfs*, const char* name, int flags, int* out) {
    return underlying()->xAccess(underlying(), name, flags, out);
}
int xFullPathname(sqlite3_vfs*, const char* name, int n, char* out) {
    return underlying()->xFullPathname(underlying(), name, n, out);
}
void* xDlOpen(sqlite3_vfs*, const char* name) { return underlying()->xDlOpen(underlying(), name); }
void xDlError(sqlite3_vfs*, int n, char* out) { underlying()->xDlError(underlying(), n, out); }
void (*xDlSym(sqlite3_vfs*, void* h, const char* sym))(void) { return underlying()->xDlSym(underlying(), h, sym); }
void xDlClose(sqlite3_vfs*, void* h) { underlying()->xDlClose(underlying(), h); }
int xRandomness(sqlite3_vfs*, int n, char* out) { return underlying()->xRandomness(underlying(), n, out); }
int xSleep(sqlite3_vfs*, int us) { return underlying()->xSleep(underlying(), us); }
int xCurrentTime(sqlite3_vfs*, double* out) { return underlying()->xCurrentTime(underlying(), out); }
int xGetLastError(sqlite3_vfs*, int n, char* out) {
    return underlying()->xGetLastError ? underlying()->xGetLastError(underlying(), n, out) : 0;
}
// The time is a Julian day number in milliseconds. The version is tested before the member, since
// a VFS of version 1 has no such field to read.
int xCurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* out) {
    if (underlying()->iVersion >= 2 && underlying()->xCurrentTimeInt64)
        return underlying()->xCurrentTimeInt64(underlying(), out);
    // The older call gives days as a fraction, and a day has 86400000 ms: day 2451545.0 becomes
    // 211813488000000.
    double days = 0;
    const int rc = underlying()->xCurrentTime(underlying(), &days);
    *out = static_cast<sqlite3_int64>(days * 86400000.0);
    return rc;
}

}  // namespace

// Starts the count of refusals anew, also through clear(), so read refused() before clearing. A
// limited fault that runs out by itself keeps its count.
void DiskFaults::set(Kind kind, int times) {
    FaultState& s = state();
    s.kind = kind;
    s.left = kind == Kind::None ? 0 : times;
    s.refused = 0;
}

DiskFaults::Kind DiskFaults::current() { return state().kind; }
int DiskFaults::refused() { return state().refused; }

const char* faultVfsName() {
    static const char* name = [] {
        // SQLite keeps the pointer it is given at registration, so the struct must last as long as
        // the process.
        static sqlite3_vfs vfs{};
        sqlite3_vfs* base = underlying();
        vfs.iVersion = 2;
        // SQLite allocates this many bytes for each file: our struct, then the system's own, where
        // xOpen places it.
        vfs.szOsFile = static_cast<int>(sizeof(FaultFile)) + base->szOsFile;
        vfs.mxPathname = base->mxPathname;
        vfs.zName = "arcflip";
        vfs.xOpen = xOpen;
        vfs.xDelete = xDelete;
        vfs.xAccess = xAccess;
        vfs.xFullPathname = xFullPathname;
        vfs.xDlOpen = xDlOpen;
        vfs.xDlError = xDlError;
        vfs.xDlSym = xDlSym;
        vfs.xDlClose = xDlClose;
        vfs.xRandomness = xRandomness;
        vfs.xSleep = xSleep;
        vfs.xCurrentTime = xCurrentTime;
        vfs.xGetLastError = xGetLastError;
        vfs.xCurrentTimeInt64 = xCurrentTimeInt64;
        // The 0 keeps the system's VFS the default, so only connections opened with this name meet
        // the faults.
        sqlite3_vfs_register(&vfs, 0);
        return vfs.zName;
    }();
    return name;
}

}  // namespace af
