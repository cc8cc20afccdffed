#pragma once

namespace af {

// Makes the save files outlast the page or process after a flush, and reports the flush
// durable ("store: flush N durable") once they do. On the desktop the file system is
// lasting and SQLite syncs the file at each commit, so the report comes at once; in the
// browser the files live in memory and are copied to IndexedDB, and the report waits
// for the copy's transaction to complete.
void keepSaveFiles(long long flush);

// Whether the files are copied whole after each flush (see Store::setEmptyLogEachFlush).
bool saveFilesCopiedWhole();

}  // namespace af
