/*
 * Runs build_application_context on a separate thread with a fixed stack size and waits for it, so
 * the caller gets a start error, a built context, or neither when the body threw.
 */
#include "lib/context_thread.hpp"

#include "context/application_context.hpp"

#include "host/os_error.hpp"

#include <pthread.h>

#include <cstdio>
#include <exception>

namespace brelloc {

namespace {

// The thread writes context and the caller reads it only after pthread_join, so this Job can live
// on the caller's stack.
struct Job {
    host::AssetTable assets;
    std::optional<host::ApplicationContext> context;
};

void* context_thread_body(void* data) {
    auto* job = static_cast<Job*>(data);
    // The kernel keeps at most 15 bytes of a thread's name.
    pthread_setname_np(pthread_self(), "app-context");
    try {
        job->context.emplace(build_application_context(job->assets));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "thread '%s' failed:\n%s\n", context_thread_name, error.what());
        std::fflush(stderr);
    }
    return nullptr;
}

} // namespace

ContextThreadResult build_context_on_thread(host::AssetTable assets) {
    Job job{assets, std::nullopt};
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, context_thread_stack_size);
    pthread_t thread;
    int started = pthread_create(&thread, &attributes, context_thread_body, &job);
    pthread_attr_destroy(&attributes);
    // pthread_create returns its error number instead of setting errno.
    if (started != 0) {
        return {host::os_error_text(started), std::nullopt};
    }
    pthread_join(thread, nullptr);
    return {std::nullopt, std::move(job.context)};
}

} // namespace brelloc
