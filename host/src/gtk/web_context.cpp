#include "web_context.hpp"

#include "bridge.hpp"
#include "host/asset_protocol.hpp"
#include "host/folders.hpp"

#include <memory>
#include <string>

namespace host {

namespace {

struct PendingRequest {
    const AssetTable* assets;
    std::string path;
    std::optional<ServedAsset> served;
};

void finish(WebKitURISchemeRequest* request, std::optional<ServedAsset>& served) {
    if (!served) {
        GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "asset not found");
        webkit_uri_scheme_request_finish_error(request, error);
        g_error_free(error);
        return;
    }
    auto* body = new std::vector<std::uint8_t>(std::move(served->body));
    GBytes* bytes = g_bytes_new_with_free_func(
        body->data(), body->size(), [](gpointer owned) { delete static_cast<std::vector<std::uint8_t>*>(owned); },
        body);
    GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
    WebKitURISchemeResponse* response =
        webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(bytes)));
    webkit_uri_scheme_response_set_content_type(response, served->mime_type.c_str());
    webkit_uri_scheme_response_set_status(response, 200, "OK");
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
    g_object_unref(stream);
    g_bytes_unref(bytes);
}

// Decompressing the larger files (the font takes a fifth of a second) happens on a worker
// thread, so the page's other requests are answered meanwhile; the answer is given on the
// main thread.
void serve_request(WebKitURISchemeRequest* request, gpointer data) {
    const char* path = webkit_uri_scheme_request_get_path(request);
    auto* pending = new PendingRequest{static_cast<const AssetTable*>(data), path ? path : "", std::nullopt};
    GTask* task = g_task_new(
        request, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer) {
            auto* done = static_cast<PendingRequest*>(g_task_get_task_data(G_TASK(result)));
            finish(WEBKIT_URI_SCHEME_REQUEST(source), done->served);
        },
        nullptr);
    g_task_set_task_data(task, pending, [](gpointer owned) { delete static_cast<PendingRequest*>(owned); });
    g_task_run_in_thread(task, [](GTask* task, gpointer, gpointer task_data, GCancellable*) {
        auto* work = static_cast<PendingRequest*>(task_data);
        work->served = serve_asset(*work->assets, work->path);
        g_task_return_boolean(task, TRUE);
    });
    g_object_unref(task);
}

// Only the last path component of a suggested name is used, so a page cannot steer the
// file out of the Downloads folder.
std::string safe_download_name(const char* suggested) {
    std::string name = suggested ? suggested : "";
    auto slash = name.find_last_of("/\\");
    if (slash != std::string::npos) name.erase(0, slash + 1);
    if (name.empty() || name == "." || name == "..") name = "download";
    return name;
}

gboolean decide_destination(WebKitDownload* download, gchar* suggested, gpointer) {
    auto folder = download_dir();
    std::filesystem::path target = (folder ? *folder : std::filesystem::path(g_get_home_dir())) /
                                   safe_download_name(suggested);
    gchar* uri = g_filename_to_uri(target.c_str(), nullptr, nullptr);
    if (uri != nullptr) {
        webkit_download_set_allow_overwrite(download, TRUE);
        webkit_download_set_destination(download, uri);
        g_free(uri);
    }
    return TRUE;
}

void on_download_started(WebKitWebContext*, WebKitDownload* download, gpointer) {
    g_signal_connect(download, "decide-destination", G_CALLBACK(decide_destination), nullptr);
}

WebKitWebsiteDataManager* profile_for(const ApplicationContext& context) {
    auto folder = local_data_dir(context.configuration.identifier);
    if (!folder) {
        return webkit_website_data_manager_new_ephemeral();
    }
    std::string data = (folder.value() / "webview").string();
    std::string cache = (folder.value() / "webview-cache").string();
    return webkit_website_data_manager_new("base-data-directory", data.c_str(), "base-cache-directory",
                                           cache.c_str(), nullptr);
}

} // namespace

WebKitWebContext* create_web_context(const ApplicationContext& context) {
    WebKitWebsiteDataManager* profile = profile_for(context);
    WebKitWebContext* web_context = webkit_web_context_new_with_website_data_manager(profile);
    g_object_unref(profile);

    std::string scheme(app_scheme);
    webkit_web_context_register_uri_scheme(web_context, scheme.c_str(), serve_request,
                                           context.assets.get(), nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(web_context);
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());

    g_signal_connect(web_context, "download-started", G_CALLBACK(on_download_started), nullptr);
    return web_context;
}

} // namespace host
