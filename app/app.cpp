#include "app/app.h"

namespace af {
int runApp(int, char**) { return 0; }
}  // namespace af
