/*
 * Builds the content filter that limits page loads to the application's own addresses. The rule
 * text is saved into a WebKit filter store and compiled asynchronously. The caller's callback is
 * moved to the heap, handed to the completion callback, and deleted there after it runs once with
 * the result.
 */
#include "load_filter.hpp"

#include "host/folders.hpp"
#include "object_ptr.hpp"

#include <memory>
#include <string>
#include <string_view>

namespace host {

namespace {

// The rule language has no alternation: each allowed beginning is a rule of its own.
constexpr std::string_view rules = R"([
  {"trigger": {"url-filter": ".*"}, "action": {"type": "block"}},
  {"trigger": {"url-filter": "^app://localhost/"}, "action": {"type": "ignore-previous-rules"}},
  {"trigger": {"url-filter": "^data:"}, "action": {"type": "ignore-previous-rules"}},
  {"trigger": {"url-filter": "^blob:app://localhost/"}, "action": {"type": "ignore-previous-rules"}}
])";

// The store under the cache folder; a private temporary folder when there is none.
std::string store_folder(const ApplicationContext& context) {
    if (auto cache = cache_dir(context.configuration.identifier)) return (cache.value() / "content-filters").string();
    // Without a cache folder, a fresh folder is made in the system temporary directory, with GLib
    // filling in the XXXXXX; if that also fails, the store gets an empty path.
    const std::string pattern = context.configuration.identifier + "-filters-XXXXXX";
    TextPtr made(g_dir_make_tmp(pattern.c_str(), nullptr));
    return made ? made.get() : "";
}

} // namespace

void compile_load_filter(const ApplicationContext& context, LoadFilterReady ready) {
    ObjectPtr<WebKitUserContentFilterStore> store(webkit_user_content_filter_store_new(store_folder(context).c_str()));
    // The rules are a constant with static storage, so the bytes can point at them without
    // copying.
    GlibPtr<GBytes, g_bytes_unref> source(g_bytes_new_static(rules.data(), rules.size()));
    webkit_user_content_filter_store_save(
        store.get(), "app-loads-only", source.get(), nullptr,
        [](GObject* object, GAsyncResult* result, gpointer data) {
            std::unique_ptr<LoadFilterReady> ready(static_cast<LoadFilterReady*>(data));
            GError* error = nullptr;
            WebKitUserContentFilter* filter =
                webkit_user_content_filter_store_save_finish(WEBKIT_USER_CONTENT_FILTER_STORE(object), result, &error);
            GlibPtr<GError, g_error_free> failure(error);
            (*ready)(filter, failure ? failure->message : "");
            // The filter is released after the callback returns, so a callback that keeps it must
            // take its own reference.
            if (filter != nullptr) webkit_user_content_filter_unref(filter);
        },
        new LoadFilterReady(std::move(ready)));
}

} // namespace host
