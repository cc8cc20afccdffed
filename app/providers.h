#pragma once
#include <memory>
#include <string>

#include "app/options.h"

namespace af {

class Engine;
class HouseAds;
class LocalServices;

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
    std::unique_ptr<LocalServices> services_;
};

// The application key the options and the environment give: --ad-key, else
// $ARCFLIP_AD_KEY, else the example key.
std::string adKeyFrom(const AppOptions& options);

}  // namespace af
