#pragma once

namespace af {
// The name of the store's own SQLite VFS (registered on first use): the system's one,
// with the faults of DiskFaults in between.
const char* faultVfsName();
}  // namespace af
