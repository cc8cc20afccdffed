#pragma once

namespace af {

struct WindowSize {
    int w, h;
};

// The window's first size: the canvas's 1280x720 where the screen has room, else the
// largest 16:9 that takes at most 90% of the usable screen each way, so that the window
// with its title bar and the desktop's panels stays on screen. A screen that reports no
// usable area gets the canvas size.
inline WindowSize openingWindowSize(int usableW, int usableH) {
    constexpr int kW = 1280, kH = 720;
    if (usableW <= 0 || usableH <= 0) return {kW, kH};
    const long long roomW = usableW * 9LL / 10, roomH = usableH * 9LL / 10;
    long long w = kW;
    if (w > roomW) w = roomW;
    if (w * 9 > roomH * 16) w = roomH * 16 / 9;
    w -= w % 16;  // whole multiples of 16:9
    if (w < 320) w = 320;
    return {static_cast<int>(w), static_cast<int>(w * 9 / 16)};
}

}  // namespace af
