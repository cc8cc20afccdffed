#include "platform/store/save_medium.h"

#include <string>

#include "platform/core/log.h"

namespace af {

// SQLite's synchronous=FULL commit has already reached the disk.
void keepSaveFiles(long long flush) { Log::write("store: flush " + std::to_string(flush) + " durable"); }

bool saveFilesCopiedWhole() { return false; }

}  // namespace af
