/*
 * Picks and owns the ad network and the game services, and registers them as the current ones. The
 * constructor works out the ad key and the server URL from options and environment, builds the
 * house ads, then either the online or the local services, and puts a ScoreWatch in front of them,
 * so the registered object is the watch and not the client itself. The destructor takes it all
 * down again.
 */
#include "app/providers.h"

#include <cstdlib>
#include <filesystem>

#include "loadout/units.h"
#include "platform/ads/house_ads.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/services/local_services.h"
#include "platform/services/online_services.h"
#include "platform/replay/recorder.h"
#include "app/replays.h"
#include "app/watch_replay.h"
#include "platform/store/store.h"
#include "state/keys.h"

namespace af {

namespace {

// The overlay speaks the player's language; before one is chosen, English.
bool playsInEnglish() { return prefs().get(keys::kLang) != keys::kRussian; }

// What the house ads promote: the game's own arcs, modules and abilities. The headline
// holds about 33 letters a line; the breaks are set by hand so that no line is left with
// one short word.
std::vector<AdText> promotions() {
    // Each entry holds the English text first, then the Russian.
    return {
        {"ARC S1\nA faster corridor\nand a file to find", "АРКА S1\nКоридор быстрее,\nи в нём спрятан файл"},
        {"SHIELD\nThree seconds untouchable.\nPress X", "ЩИТ\nТри секунды тебя ничто\nне тронет. Клавиша X"},
        {"MODULE CHAOS OF DEATH\nEvery shot counts twice", "МОДУЛЬ CHAOS OF DEATH\nКаждый выстрел считается дважды"},
        {"LASER\nBurn a path through the bombs.\nPress Z", "ЛАЗЕР\nПрожги путь сквозь бомбы.\nКлавиша Z"},
        {"ARC A11\nThe boss is waiting", "АРКА A11\nБосс ждёт"},
    };
}

}  // namespace

std::string adKeyFrom(const AppOptions& options) {
    if (!options.adKey.empty()) return options.adKey;
    // A variable that is set but empty counts as not set.
    if (const char* env = std::getenv("ARCFLIP_AD_KEY"); env && *env) return env;
    return AppodealManager::kExampleKey;
}

std::string servicesUrlFrom(const AppOptions& options) {
    if (servicesUrl(options.services)) return options.services;
    // offline and cancel are settled here, before the environment is read, so ARCFLIP_SERVICES
    // cannot override them. An empty result selects the local client.
    if (options.services != "online") return {};
    if (const char* env = std::getenv("ARCFLIP_SERVICES"); env && servicesUrl(env)) return env;
    return {};
}

Providers::Providers(Engine& engine, const AppOptions& options, const std::string& storePath,
                     ScoreWatch::OnScore onScore) {
    HouseAds::Options ao;
    ao.enabled = options.ads;
    ao.promotions = promotions();
    // The function is handed over, not its present answer, so a later change of language can be
    // seen.
    ao.english = playsInEnglish;
    const std::string key = adKeyFrom(options);
    // A malformed key turns the ads off but does not stop the game; the log gets the masked key.
    if (ao.enabled && !validAdKey(key)) {
        Log::write("ads: the application key " + maskedAdKey(key) + " is not 48 lower-case hexadecimal digits; ads are off");
        ao.enabled = false;
    }
    AppodealManager::appKey = key;
    ads_ = std::make_unique<HouseAds>(engine, std::move(ao));
    AdNetwork::setCurrent(ads_.get());

    if (const std::string url = servicesUrlFrom(options); !url.empty()) {
        OnlineServices::Options so;
        so.url = url;
        so.databasePath = storePath;
        so.english = playsInEnglish;
        // The board shown is the arc's the player is in.
        so.board = [](const std::string& leaderboardId) {
            const std::string arc = prefs().get(keys::kCurrentArc);
            return arc.empty() ? leaderboardId : arc;
        };
        // The run that reports a score has just finished recording (ScoreWatch below);
        // its scene is the board its score goes to.
        so.recording = [](std::int64_t score, std::string& board, std::string& bytes) {
            const RunRecorder* r = RunRecorder::current();
            const FinishedRun* run = r ? r->lastFinished() : nullptr;
            // A score of 120 while the last finished run has 90 does not belong to that recording,
            // so board and bytes stay untouched.
            if (!run || run->recording.score != score) return false;
            board = run->recording.scene;
            bytes.assign(run->bytes.begin(), run->bytes.end());
            return true;
        };
        so.watch = replayWatcher(options);
        if (const std::string folder = recordingsFolder(storePath); !folder.empty()) {
            std::error_code ec;
            // With ec passed, a folder that cannot be made raises no exception here.
            std::filesystem::create_directories(folder, ec);
            so.watchFile = (std::filesystem::path(folder) / "watched.afr").string();
        } else {
            so.watchFile = (std::filesystem::temp_directory_path() / "arcflip-watched.afr").string();
        }
        services_ = std::make_unique<OnlineServices>(engine, std::move(so));
    } else {
        LocalServices::Options so;
        // Anything but offline and cancel means Online, such as the default online with no server
        // URL in the environment.
        so.mode = options.services == "offline"  ? LocalServices::Mode::Offline
                  : options.services == "cancel" ? LocalServices::Mode::Cancel
                                                 : LocalServices::Mode::Online;
        so.databasePath = storePath;
        so.english = playsInEnglish;
        services_ = std::make_unique<LocalServices>(engine, std::move(so));
    }
    // Built on *services_, so one of the two branches above must have filled it by now.
    watch_ = std::make_unique<ScoreWatch>(*services_, std::move(onScore));
    GameServices::setCurrent(watch_.get());
}

Providers::~Providers() {
    // The current pointers are cleared before the objects go, so that they never point at a
    // destroyed one; watch_ goes before the services_ it was built on.
    GameServices::setCurrent(nullptr);
    AdNetwork::setCurrent(nullptr);
    watch_.reset();
    services_.reset();
    ads_.reset();
}

}  // namespace af
