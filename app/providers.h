#pragma once
#include <memory>
#include <string>

#include "app/options.h"
#include "platform/replay/score_watch.h"

namespace af {

class Engine;
class HouseAds;
class GameServices;

// The advertising network and the game services of this build, current while it lives.
// Made after the engine and gone before it.
class Providers {
public:
    // `onScore` hears every score a run reports, before the services client does.
    Providers(Engine& engine, const AppOptions& options, const std::string& storePath,
              ScoreWatch::OnScore onScore = {});
    ~Providers();
    Providers(const Providers&) = delete;
    Providers& operator=(const Providers&) = delete;

private:
    std::unique_ptr<HouseAds> ads_;
    std::unique_ptr<GameServices> services_;
    std::unique_ptr<ScoreWatch> watch_;
};

// The application key the options and the environment give: --ad-key, else
// $ARCFLIP_AD_KEY, else the example key.
std::string adKeyFrom(const AppOptions& options);

// The online client's server the options and the environment give: a URL as --services,
// else $ARCFLIP_SERVICES when --services is left at its default; empty: the local client.
std::string servicesUrlFrom(const AppOptions& options);

}  // namespace af
