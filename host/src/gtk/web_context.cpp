/*
 * Builds the application's web context. Its website data manager is rooted under the application's
 * data and cache folders, the app scheme is answered from the asset table, and downloads are
 * handed to take_downloads. Each scheme request copies its path into a heap PendingRequest owned
 * by a GTask. serve_asset fills that request on a worker thread, and finish then answers with
 * either a not-found error or a 200 response whose stream reads the served body.
 */
#include "web_context.hpp"

#include "asset_stream.hpp"
#include "downloads.hpp"
#include "host/asset_protocol.hpp"
#include "host/folders.hpp"
#include "host/navigation.hpp"
#include "object_ptr.hpp"

#include <memory>
#include <string>
#include <system_error>
#include <utility>
#include <variant>
#include <vector>

namespace host {

namespace {

// assets comes from the scheme registration's user data. served stays empty until the worker
// thread fills it; left empty, it means not found.
struct PendingRequest {
    const AssetTable* assets;
    std::string path;
    std::optional<ServedAsset> served;
};

// A whole body from memory; a larger file decoded as WebKit reads it.
ObjectPtr<GInputStream> body_stream(ServedAsset& served) {
    // Both branches move the body out of served, so served must not be read for its body
    // afterwards.
    if (auto* reader = std::get_if<AssetReader>(&served.body)) {
        return ObjectPtr<GInputStream>(asset_stream_new(std::move(*reader)));
    }
    // The vector is moved to the heap and deleted by the GBytes free function. The memory stream
    // holds its own reference to the bytes, so the body outlives the local GlibPtr.
    auto* body = new std::vector<std::uint8_t>(std::move(std::get<std::vector<std::uint8_t>>(served.body)));
    GlibPtr<GBytes, g_bytes_unref> bytes(g_bytes_new_with_free_func(
        body->data(), body->size(), [](gpointer owned) { delete static_cast<std::vector<std::uint8_t>*>(owned); },
        body));
    return ObjectPtr<GInputStream>(g_memory_input_stream_new_from_bytes(bytes.get()));
}

void finish(WebKitURISchemeRequest* request, std::optional<ServedAsset>& served) {
    if (!served) {
        // A missing asset is answered as G_IO_ERROR_NOT_FOUND, not as an HTTP status.
        GlibPtr<GError, g_error_free> error(g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "asset not found"));
        webkit_uri_scheme_request_finish_error(request, error.get());
        return;
    }
    // The length must be taken before body_stream moves the body out of served.
    const auto length = static_cast<gint64>(body_size(*served));
    ObjectPtr<GInputStream> stream = body_stream(*served);
    ObjectPtr<WebKitURISchemeResponse> response(webkit_uri_scheme_response_new(stream.get(), length));
    webkit_uri_scheme_response_set_content_type(response.get(), served->mime_type.c_str());
    webkit_uri_scheme_response_set_status(response.get(), 200, "OK");
    webkit_uri_scheme_request_finish_with_response(request, response.get());
}

// Finding the file and decoding its start happens on a worker thread (for the font that
// start fills the decoder's whole window, a fifth of a second), so the page's other requests
// are answered meanwhile; the answer is given on the main thread.
void serve_request(WebKitURISchemeRequest* request, gpointer data) {
    const char* path = webkit_uri_scheme_request_get_path(request);
    // A null path becomes an empty string, which serve_asset then receives.
    auto* pending = new PendingRequest{static_cast<const AssetTable*>(data), path ? path : "", std::nullopt};
    // The request is the task's source object, so the completion callback gets it back as source
    // and passes it to finish.
    ObjectPtr<GTask> task(g_task_new(
        request, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer) {
            auto* done = static_cast<PendingRequest*>(g_task_get_task_data(G_TASK(result)));
            finish(WEBKIT_URI_SCHEME_REQUEST(source), done->served);
        },
        nullptr));
    // The PendingRequest is deleted only when the task is freed, which happens after the
    // completion callback has read served.
    g_task_set_task_data(task.get(), pending, [](gpointer owned) { delete static_cast<PendingRequest*>(owned); });
    g_task_run_in_thread(task.get(), [](GTask* task, gpointer, gpointer task_data, GCancellable*) {
        auto* work = static_cast<PendingRequest*>(task_data);
        // The worker's result is written into the shared PendingRequest; the boolean returned next
        // only marks completion and is never read.
        work->served = serve_asset(*work->assets, work->path);
        g_task_return_boolean(task, TRUE);
    });
}

// The profile and local storage under the local data folder, the disk cache under the
// user's cache folder.
ObjectPtr<WebKitWebsiteDataManager> profile_for(const ApplicationContext& context) {
    auto folder = local_data_dir(context.configuration.identifier);
    auto cache_folder = cache_dir(context.configuration.identifier);
    // If either folder cannot be found, an ephemeral manager is used and nothing is kept on disk.
    if (!folder || !cache_folder) {
        return ObjectPtr<WebKitWebsiteDataManager>(webkit_website_data_manager_new_ephemeral());
    }
    // Data goes under a "webview" subfolder of the local data folder, while the cache goes
    // directly into the cache folder.
    std::string data = (folder.value() / "webview").string();
    std::string cache = cache_folder.value().string();
    return ObjectPtr<WebKitWebsiteDataManager>(webkit_website_data_manager_new(
        "base-data-directory", data.c_str(), "base-cache-directory", cache.c_str(), nullptr));
}

} // namespace

ObjectPtr<WebKitWebContext> create_web_context(const ApplicationContext& context) {
    ObjectPtr<WebKitWebContext> web_context(
        webkit_web_context_new_with_website_data_manager(profile_for(context).get()));

    // app_scheme is copied into a std::string to get a NUL-terminated name for the C API.
    std::string scheme(app_scheme);
    // The asset table pointer is the handler's user data, with no destroy notify, so the table
    // must outlive the web context.
    webkit_web_context_register_uri_scheme(web_context.get(), scheme.c_str(), serve_request,
                                           context.assets.get(), nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(web_context.get());
    // Marking the scheme secure and CORS-enabled lets its pages count as secure contexts and take
    // part in cross-origin checks.
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());

    take_downloads(web_context.get(), context);
    return web_context;
}

} // namespace host
