#pragma once

#include <chrono>
#include <cstddef>
#include <deque>

namespace host {

// Counts the endings of something that is restarted after each, within a sliding period:
// once `limit` endings fall within `period`, restarting has failed and should stop.
class RestartLimit {
  public:
    using Clock = std::chrono::steady_clock;

    RestartLimit(std::size_t limit, Clock::duration period) : limit_(limit), period_(period) {}

    // Notes one ending; true when it is the one too many.
    bool exceeded_after_ending(Clock::time_point now);

  private:
    std::size_t limit_;
    Clock::duration period_;
    std::deque<Clock::time_point> endings_;
};

} // namespace host
