#pragma once

namespace af {

class Engine;

// What the page around the browser build may ask the running game: the scene on show and
// where a named UI object is, so that a test can tap it where a player would. The desktop
// has no page, and nothing is exposed there.
void exposeToPage(Engine& engine);

}  // namespace af
