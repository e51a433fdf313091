/*
 * Remembers endings younger than period_, counting this one; reaching limit_ of them means the
 * limit is exceeded.
 */
#include "host/restart_limit.hpp"

namespace host {

bool RestartLimit::exceeded_after_ending(Clock::time_point now) {
    while (!endings_.empty() && now - endings_.front() >= period_) endings_.pop_front();
    endings_.push_back(now);
    return endings_.size() >= limit_;
}

} // namespace host
