#pragma once

namespace af {

// The clocks of one engine. Game time follows the time scale; unscaled time does not.
struct Time {
    static constexpr float kFixedStep = 0.02f;
    static constexpr float kMaxFrame = 1.0f / 3.0f;

    float timeScale = 1;
    double time = 0;           // game clock, seconds
    double fixedTime = 0;      // fixed clock, seconds
    double unscaledTime = 0;   // real seconds since start
    float deltaTime = 0;       // this frame, scaled (fixedStep inside fixedUpdate)
    float unscaledDeltaTime = 0;
    float smoothDeltaTime = 0;
    long long frameCount = 0;
    int targetFrameRate = -1;  // <= 0: as fast as the display allows
    bool vsync = true;
    bool inFixedStep = false;
};

}  // namespace af
