#include "platform/store/save_medium.h"

namespace af {

// SQLite's synchronous=FULL commit has already reached the disk.
void keepSaveFiles() {}

}  // namespace af
