#pragma once
#include <string>

#include "platform/core/behaviour.h"

namespace af {

// Writes a configured int under a configured key when a button asks.
class SetPlayerPrefs final : public Behaviour {
public:
    std::string name;
    int value = 0;

    void SetInt();
};

// Writes a configured float under a configured key before the first frame (and again
// whenever a button asks).
class SetPlayerPrefsFloat final : public Behaviour {
public:
    std::string name;
    float value = 0;

    void start() override;
    void SetFloat();
};

// Raises the stored progress level to `Progress`; never lowers it.
class progress_set final : public Behaviour {
public:
    int Progress = 0;

    void awake() override;
};

}  // namespace af
