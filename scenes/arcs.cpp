#include "scenes/arcs.h"

namespace af {

const std::vector<ArcSettings>& arcTable() {
    static const std::vector<ArcSettings> arcs = {
        // The first arc: the corridor as every other arc starts from it.
        {.id = "arc_TEMP0", .buildIndex = 2},
    };
    return arcs;
}

}  // namespace af
