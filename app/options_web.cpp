#include "app/options.h"

#include <ostream>
#include <string_view>

namespace af {

// The page passes only what a link may carry (?seed=, ?scene=): the full command line's
// parser would be a twentieth of the download for two options.
bool parseOptions(int argc, const char* const* argv, AppOptions& options, int& status, std::ostream&,
                  std::ostream& err) {
    auto bad = [&](const std::string& why) {
        err << "arcflip: " << why << '\n';
        status = 2;
        return false;
    };
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        std::string value;
        const std::size_t eq = arg.find('=');
        const std::string_view name = arg.substr(0, eq);
        if (name != "--seed" && name != "--scene") return bad("not an option of the browser build: " + std::string(arg));
        if (eq != std::string_view::npos) {
            value = arg.substr(eq + 1);
        } else if (i + 1 < argc) {
            value = argv[++i];
        } else {
            return bad(std::string(name) + ": a value is missing");
        }
        if (name == "--seed") {
            options.seed = parseSeed(value);
            if (!options.seed) return bad(badSeed(value));
        } else {
            if (value.empty()) return bad("--scene: the name is empty");
            options.scene = value;
        }
    }
    status = 0;
    return true;
}

}  // namespace af
