#include "downloads.hpp"

#include "download_failure_dialog.hpp"
#include "download_outcome.hpp"
#include "host/folders.hpp"
#include "host/navigation.hpp"
#include "host/replace_file.hpp"
#include "object_ptr.hpp"
#include "page_guard.hpp"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <system_error>

namespace host {

namespace {

namespace fs = std::filesystem;

// Only the last path component of a suggested name is used, so a page cannot steer the
// file out of the folder.
std::string safe_download_name(const char* suggested) {
    std::string name = suggested ? suggested : "";
    auto slash = name.find_last_of("/\\");
    if (slash != std::string::npos) name.erase(0, slash + 1);
    if (name.empty() || name == "." || name == "..") name = "download";
    return name;
}

// The Downloads folder, or where the user has none the application's data folder (made when
// missing), as the native certificate export does; nothing when neither can be had.
std::optional<fs::path> download_folder(const ApplicationContext& context) {
    if (auto downloads = download_dir()) return downloads;
    auto data = roaming_data_dir(context.configuration.identifier);
    std::error_code error;
    if (!data || (fs::create_directories(data.value(), error), error)) return std::nullopt;
    return data.value();
}

// One download on its way: the name it was asked under and the replacement of the file of
// that name, which the web view writes into.
struct Transfer {
    std::string name;
    std::unique_ptr<NamedReplacement> replacement;
};

// The page learns how every download it started ended; the user is told of a failure too,
// over the page's window, unless the download was cancelled.
void tell_end(WebKitDownload* download, const Transfer& transfer, const std::optional<std::string>& failure,
              bool cancelled = false) {
    WebKitWebView* webview = webkit_download_get_web_view(download);
    if (webview != nullptr) tell_page_download_ended(webview, transfer.name, failure);
    if (!failure || cancelled) return;
    GtkWidget* window = webview != nullptr ? gtk_widget_get_toplevel(GTK_WIDGET(webview)) : nullptr;
    show_download_failure(window != nullptr && GTK_IS_WINDOW(window) ? GTK_WINDOW(window) : nullptr, transfer.name,
                          *failure);
}

// The length the response declares, or what was received when it declares none.
guint64 declared_length(WebKitDownload* download) {
    WebKitURIResponse* response = webkit_download_get_response(download);
    const guint64 declared = response != nullptr ? webkit_uri_response_get_content_length(response) : 0;
    return declared != 0 ? declared : webkit_download_get_received_data_length(download);
}

// The web view words a failed write without the system's reason; the replacement finds it.
void on_failed(WebKitDownload* download, GError* error, gpointer data) {
    auto* transfer = static_cast<Transfer*>(data);
    if (!transfer->replacement) return;
    const bool cancelled = g_error_matches(error, WEBKIT_DOWNLOAD_ERROR, WEBKIT_DOWNLOAD_ERROR_CANCELLED_BY_USER);
    const bool unwritten = g_error_matches(error, WEBKIT_DOWNLOAD_ERROR, WEBKIT_DOWNLOAD_ERROR_DESTINATION);
    const std::string reason = unwritten ? transfer->replacement->shortfall(declared_length(download)) : error->message;
    transfer->replacement.reset();
    tell_end(download, *transfer, reason, cancelled);
}

// The web view reports a download of a data URL as finished even when the file took only a
// part of it, so the temporary must hold all that was received, and all that was declared.
void on_finished(WebKitDownload* download, gpointer data) {
    auto* transfer = static_cast<Transfer*>(data);
    if (!transfer->replacement) return;
    const guint64 declared = declared_length(download);
    auto status = webkit_download_get_received_data_length(download) == declared
                      ? transfer->replacement->complete(declared)
                      : failure(transfer->replacement->shortfall(declared));
    transfer->replacement.reset();
    tell_end(download, *transfer, status ? std::nullopt : std::optional<std::string>(status.error()));
}

gboolean decide_destination(WebKitDownload* download, gchar* suggested, gpointer data) {
    auto folder = download_folder(*static_cast<const ApplicationContext*>(data));
    if (!folder) {
        webkit_download_cancel(download);
        return TRUE;
    }
    auto* transfer = new Transfer{safe_download_name(suggested), nullptr};
    g_object_set_data_full(G_OBJECT(download), "transfer", transfer,
                           [](gpointer owned) { delete static_cast<Transfer*>(owned); });
    auto begun = NamedReplacement::begin(*folder / transfer->name);
    if (!begun) {
        webkit_download_cancel(download);
        tell_end(download, *transfer, begun.error());
        return TRUE;
    }
    transfer->replacement = std::move(begun.value());
    TextPtr uri(g_filename_to_uri(transfer->replacement->temporary().c_str(), nullptr, nullptr));
    webkit_download_set_allow_overwrite(download, TRUE);
    webkit_download_set_destination(download, uri.get());
    g_signal_connect(download, "failed", G_CALLBACK(on_failed), transfer);
    g_signal_connect(download, "finished", G_CALLBACK(on_finished), transfer);
    return TRUE;
}

// A download is judged by its own address, and only a window showing one of the
// application's pages may start one.
void on_download_started(WebKitWebContext*, WebKitDownload* download, gpointer context) {
    WebKitWebView* webview = webkit_download_get_web_view(download);
    const char* uri = webkit_uri_request_get_uri(webkit_download_get_request(download));
    if (webview == nullptr || !shows_app_page(webview) || uri == nullptr || !is_app_download(uri)) {
        webkit_download_cancel(download);
        return;
    }
    g_signal_connect(download, "decide-destination", G_CALLBACK(decide_destination), context);
}

} // namespace

void take_downloads(WebKitWebContext* web_context, const ApplicationContext& context) {
    g_signal_connect(web_context, "download-started", G_CALLBACK(on_download_started),
                     const_cast<ApplicationContext*>(&context));
}

} // namespace host
