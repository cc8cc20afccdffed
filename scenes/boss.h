#pragma once

namespace af {

struct RunScene;

// The boss arc's own part: a tall screen that the avatar's fire wears down, with three
// guns that open fire in the fight's second phase, and the fight that the run's first
// press starts and that opens "A11_end" once the screen is gone.
void addBoss(RunScene& r);

}  // namespace af
