#pragma once

#include "host/expected.hpp"

#include <sys/random.h>

#include <cstddef>
#include <string>

namespace host {

// Fills a buffer the way getrandom(2) does, so that a test can stand in for the kernel.
using RandomSource = ssize_t (*)(void* buffer, std::size_t length, unsigned flags);

// 128 bits from the kernel's random source, as hex: the secret every page message carries.
// Fails with the system's text when the source fails for any reason but an interruption.
Expected<std::string> make_run_key(RandomSource source = getrandom);

} // namespace host
