#include "host/restart_limit.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace std::chrono_literals;

// Each case: the seconds at which endings happen, and after which ending (1-based) the limit of
// three within a minute is exceeded, or 0 for never.
TEST(RestartLimit, ThreeEndingsWithinASlidingMinuteExceedIt) {
    const struct {
        std::vector<int> seconds;
        std::size_t exceeded_at;
    } cases[] = {
        {{0}, 0},
        {{0, 1}, 0},
        {{0, 1, 2}, 3},
        {{0, 30, 59}, 3},
        {{0, 30, 60}, 0},
        {{0, 30, 60, 61}, 4},
        {{0, 61, 122, 183}, 0},
        {{0, 40, 80, 120, 160}, 0},
        {{0, 40, 80, 99}, 4},
    };
    for (const auto& c : cases) {
        host::RestartLimit limit(3, 60s);
        const auto start = host::RestartLimit::Clock::time_point{} + 1000s;
        std::size_t exceeded_at = 0;
        for (std::size_t i = 0; i < c.seconds.size() && exceeded_at == 0; ++i) {
            if (limit.exceeded_after_ending(start + std::chrono::seconds(c.seconds[i]))) exceeded_at = i + 1;
        }
        EXPECT_EQ(exceeded_at, c.exceeded_at) << "case with " << c.seconds.size() << " endings, first exceeded";
    }
}

} // namespace
