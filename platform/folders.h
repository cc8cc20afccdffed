#pragma once
#include <string>
#include <string_view>

namespace af {

// The game's read-only files (the font) live in <prefix>/share/games/arcflip/ once installed.
// The folder is found from the running binary, so that any prefix works; a build tree
// stages the same folder beside its binaries. Ends in a separator; empty when none is there.
std::string dataFolder();
// `relative` inside dataFolder(), or empty when that file is not there.
std::string dataFile(std::string_view relative);

// The player's own folder for the save and the log, ending in a separator. Made when
// missing, readable by its user alone, so that two accounts never share a save. Empty
// when the platform has none or it cannot be made (logged).
std::string userDataFolder();

// The folder userDataFolder() uses on a desktop, by the XDG base directory rules:
// $XDG_DATA_HOME when it is absolute, else the home folder's .local/share ($HOME when it
// is absolute, else the account's home from the user database), then arcflip/arcflip/.
// A null argument is unset. Empty when no absolute base is known.
std::string xdgUserDataFolder(const char* xdgDataHome, const char* home, const char* accountHome);

}  // namespace af
