#pragma once
#include <algorithm>
#include <cmath>

namespace af {

// Turns the measured length of each window frame into a whole number of display frames,
// carrying what is left over to the next: the game advances as real time does, yet frame
// after frame gets the same time, so that a run's recording holds a frame time only where
// the rhythm changes (a dropped frame, another display). When the frames keep coming at
// another pace than the one assumed (a driver that ignores vertical sync, a cap), the
// pace follows what is measured.
class FramePacer {
public:
    explicit FramePacer(double frameSeconds) : frame_(frameSeconds), average_(frameSeconds) {}

    float next(double measured) {
        measured = std::clamp(measured, 0.0, kLongest);
        average_ += (measured - average_) * 0.05;
        if (++sinceChange_ > kSettle && std::abs(average_ - frame_) > frame_ * 0.01) {
            // Ten microseconds are fine enough, and keep one pace one number.
            frame_ = std::max(std::round(average_ * 1e5) / 1e5, 1e-3);
            sinceChange_ = 0;
        }
        debt_ = std::min(debt_ + measured, kLongest);
        const double frames = std::max(std::floor(debt_ / frame_ + 0.5), 0.0);
        debt_ -= frames * frame_;
        return static_cast<float>(frames * frame_);
    }
    double frameSeconds() const { return frame_; }

private:
    static constexpr double kLongest = 1.0 / 3.0;  // the engine takes no longer frame
    static constexpr int kSettle = 90;
    double frame_;
    double average_;
    double debt_ = 0;
    int sinceChange_ = 0;
};

}  // namespace af
