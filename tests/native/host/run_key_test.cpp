/*
 * Tests host::make_run_key, which turns 16 bytes from a random source into a key of 32 lowercase
 * hex characters, from a given source or, with no argument, from the kernel. scripted_source
 * answers from the global script and counters, which are reset before each case. The tests can
 * then check both the result and how many calls were made.
 */
#include "run_key.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// One answer of the stand-in random source: that many bytes, or -1 with that error number.
struct Answer {
    ssize_t result;
    int error = 0;
};

std::vector<Answer> script;
std::size_t calls = 0;
std::uint8_t next_byte = 0;

// Gives the scripted answers in order; the bytes count up from 0 across calls.
ssize_t scripted_source(void* buffer, std::size_t length, unsigned) {
    // Once the script runs out, every further call fails with EIO.
    const Answer answer = calls < script.size() ? script[calls] : Answer{-1, EIO};
    ++calls;
    if (answer.result < 0) {
        errno = answer.error;
        return -1;
    }
    const auto count = std::min(static_cast<std::size_t>(answer.result), length);
    for (std::size_t i = 0; i < count; ++i) static_cast<std::uint8_t*>(buffer)[i] = next_byte++;
    return static_cast<ssize_t>(count);
}

TEST(RunKey, RetriesOnlyAnInterruptionAndReportsAnyOtherFailure) {
    // Bytes 0 to 15 in hex, because next_byte keeps counting across calls even when the key
    // arrives in several pieces.
    const std::string counted = "000102030405060708090a0b0c0d0e0f";
    const struct {
        std::vector<Answer> answers;
        std::string key_or_error;
    } cases[] = {
        {{{16}}, counted},
        {{{-1, EINTR}, {-1, EINTR}, {16}}, counted},
        {{{5}, {-1, EINTR}, {11}}, counted},
        {{{-1, ENOSYS}}, "cannot make the page bridge's key: Function not implemented (os error 38)"},
        {{{-1, EPERM}}, "cannot make the page bridge's key: Operation not permitted (os error 1)"},
        {{{4}, {-1, EAGAIN}}, "cannot make the page bridge's key: Resource temporarily unavailable (os error 11)"},
        {{{0}}, "cannot make the page bridge's key: Input/output error (os error 5)"},
    };
    // EINTR is retried and a short read continues with the rest. Any other error, or an answer of
    // 0 bytes, ends with the message and no further call.
    for (const auto& c : cases) {
        script = c.answers;
        calls = 0;
        next_byte = 0;
        auto key = host::make_run_key(scripted_source);
        EXPECT_EQ(key ? key.value() : key.error(), c.key_or_error);
        EXPECT_EQ(calls, c.answers.size()) << c.key_or_error;
    }
}

TEST(RunKey, TwoKeysFromTheKernelDiffer) {
    auto first = host::make_run_key();
    auto second = host::make_run_key();
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first.value().size(), 32u);
    EXPECT_NE(first.value(), second.value());
}

} // namespace
