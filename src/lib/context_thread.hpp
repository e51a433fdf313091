#pragma once

#include "host/context.hpp"

#include <optional>
#include <string>

namespace brelloc {

inline constexpr std::size_t context_thread_stack_size = 8 * 1024 * 1024;
inline constexpr const char* context_thread_name = "generated application context builder";

struct ContextThreadResult {
    // Set when the thread could not be started: the system's description.
    std::optional<std::string> start_error;
    // Empty when the body failed (the thread has reported why).
    std::optional<host::ApplicationContext> context;
};

// Builds the application context on a named thread with an 8 MiB stack and waits for it.
ContextThreadResult build_context_on_thread(host::AssetTable assets);

} // namespace brelloc
