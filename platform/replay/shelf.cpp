/*
 * Keeps finished runs as files. keep() writes each run under the next number in "last", trims that
 * folder, then writes a scored run as its scene's best if it beats the one there. best() reads
 * back one scene's file, or picks the highest score among all of them when the name is empty. A
 * run whose numbered file cannot be written is not considered for best either.
 */
#include "platform/replay/shelf.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "platform/core/log.h"

namespace af {

namespace fs = std::filesystem;

namespace {

constexpr const char* kExtension = ".afr";

// Scene names are the game's own, but a file name takes only plain characters.
std::string fileName(const std::string& scene) {
    std::string out;
    // The cast matters: isalnum() is undefined for negative char values, which bytes above 127 can
    // be.
    for (char c : scene) out += (std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-') ? c : '_';
    return out.empty() ? "_" : out;
}

bool readHeader(const fs::path& path, Recording& out) {
    std::vector<std::uint8_t> bytes;
    std::string error;
    return readRecordingFile(path.string(), bytes, error) && decodeRecording(bytes, out, error) == DecodeResult::Ok;
}

bool better(const Recording& a, const Recording& b) { return a.score > b.score; }

}  // namespace

std::string RecordingShelf::bestPath(const std::string& scene) const {
    return (fs::path(folder_) / "best" / (fileName(scene) + kExtension)).string();
}

void RecordingShelf::keep(const FinishedRun& run) {
    std::error_code ec;
    const fs::path last = fs::path(folder_) / "last";
    const fs::path bestDir = fs::path(folder_) / "best";
    fs::create_directories(last, ec);
    if (!ec) fs::create_directories(bestDir, ec);
    if (ec) {
        Log::write("recordings: cannot make " + folder_ + ": " + ec.message());
        return;
    }
    std::vector<fs::path> kept;
    // The next number comes from the highest one present, not from the file count, because old
    // files are removed: "000041-Arena.afr" yields 41 and the new run gets "000042-". A name
    // without a leading number does not affect it.
    long long number = 0;
    for (const auto& entry : fs::directory_iterator(last, ec)) {
        const std::string name = entry.path().filename().string();
        if (!name.ends_with(kExtension)) continue;
        kept.push_back(entry.path());
        try {
            number = std::max(number, std::stoll(name.substr(0, name.find('-'))));
        } catch (...) {
        }
    }
    char prefix[32];
    std::snprintf(prefix, sizeof prefix, "%06lld-", number + 1);
    const fs::path path = last / (prefix + fileName(run.recording.scene) + kExtension);
    std::string error;
    if (!writeRecordingFile(path.string(), run.bytes, error)) {
        Log::write("recordings: " + error);
        return;
    }
    lastPath_ = path.string();
    kept.push_back(path);
    std::sort(kept.begin(), kept.end());
    // Zero-padded numbers make name order the run order, so the oldest come first; with 12 files,
    // indexes 0 and 1 pass i + 10 < 12 and are removed.
    for (std::size_t i = 0; i + kLastKept < kept.size(); ++i) fs::remove(kept[i], ec);

    // Only a run that reported a score can be a scene's best.
    if (run.recording.end != Recording::End::Score) return;
    const std::string best = bestPath(run.recording.scene);
    Recording current;
    // A best from another version is replaced whatever its score; within one version an equal
    // score keeps the older run.
    if (readHeader(best, current) && current.version == run.recording.version && !better(run.recording, current))
        return;
    if (!writeRecordingFile(best, run.bytes, error)) Log::write("recordings: " + error);
}

std::optional<Recording> RecordingShelf::best(const std::string& scene) const {
    std::optional<Recording> out;
    if (!scene.empty()) {
        Recording r;
        if (readHeader(bestPath(scene), r)) out = std::move(r);
        return out;
    }
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(fs::path(folder_) / "best", ec)) {
        Recording r;
        if (!readHeader(entry.path(), r)) continue;
        if (!out || better(r, *out)) out = std::move(r);
    }
    return out;
}

}  // namespace af
