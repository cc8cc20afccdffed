#pragma once
#include <memory>
#include <string>

#include "app/options.h"

namespace af {

class Engine;
class HouseAds;
class GameServices;

// The advertising network and the game services of this build, current while it lives.
// Made after the engine and gone before it.
class Providers {
public:
    Providers(Engine& engine, const AppOptions& options, const std::string& storePath);
    ~Providers();
    Providers(const Providers&) = delete;
    Providers& operator=(const Providers&) = delete;

private:
    std::unique_ptr<HouseAds> ads_;
    std::unique_ptr<GameServices> services_;
};

// The application key the options and the environment give: --ad-key, else
// $ARCFLIP_AD_KEY, else the example key.
std::string adKeyFrom(const AppOptions& options);

// The online client's server the options and the environment give: a URL as --services,
// else $ARCFLIP_SERVICES when --services is left at its default; empty: the local client.
std::string servicesUrlFrom(const AppOptions& options);

}  // namespace af
