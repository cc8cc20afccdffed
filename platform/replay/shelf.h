#pragma once
#include <optional>
#include <string>

#include "platform/replay/recorder.h"

namespace af {

// The recordings kept beside the save, in a folder of their own:
//   FOLDER/best/SCENE.afr   the best run of each scene (the highest reported score)
//   FOLDER/last/NNNNNN-SCENE.afr  the last ten runs, numbered in the order they ended
// A folder that cannot be written is logged once a run and the game goes on.
class RecordingShelf {
public:
    static constexpr int kLastKept = 10;
    explicit RecordingShelf(std::string folder) : folder_(std::move(folder)) {}

    void keep(const FinishedRun& run);
    // The best run of a scene, or of any scene for an empty name (the highest score).
    std::optional<Recording> best(const std::string& scene) const;
    std::string bestPath(const std::string& scene) const;
    const std::string& folder() const { return folder_; }
    // Where the last kept run went; empty before the first.
    const std::string& lastPath() const { return lastPath_; }

private:
    std::string folder_;
    std::string lastPath_;
};

}  // namespace af
