#pragma once

namespace af {
class Engine;

// Build index 1, "ZIKU_ARKADE": the installer of the first launch, then the story that
// leads into the tutorial; once installed, it connects by itself to where the player was.
void buildInstaller(Engine& e);
// Build index 3, "Loading": the same boot screen without the installer; it connects to
// the scene stored under "SavedLVL".
void buildLoading(Engine& e);
}  // namespace af
