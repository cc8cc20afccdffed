#pragma once

namespace af {

// Makes the save files outlast the page or process. On the desktop the file system is
// lasting and SQLite syncs the file at each commit, so there is nothing more to do; in
// the browser the files live in memory and are copied to IndexedDB after each write.
void keepSaveFiles();

}  // namespace af
