#include "downloads.hpp"

#include "download_failure_dialog.hpp"
#include "host/folders.hpp"
#include "host/navigation.hpp"
#include "host/os_error.hpp"
#include "object_ptr.hpp"
#include "page_guard.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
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

// One download on its way: the file it replaces and the temporary it is written to.
struct Transfer {
    std::string name;
    fs::path target;
    fs::path temporary;
    bool failed = false;
};

void tell_failure(WebKitDownload* download, const Transfer& transfer, const std::string& reason) {
    WebKitWebView* webview = webkit_download_get_web_view(download);
    GtkWidget* window = webview != nullptr ? gtk_widget_get_toplevel(GTK_WIDGET(webview)) : nullptr;
    show_download_failure(window != nullptr && GTK_IS_WINDOW(window) ? GTK_WINDOW(window) : nullptr, transfer.name,
                          reason);
}

// The web view words a failed write without the system's reason: writing the bytes that
// were still due into the temporary again gives it.
std::string failure_reason(WebKitDownload* download, const Transfer& transfer, const GError* error) {
    if (!g_error_matches(error, WEBKIT_DOWNLOAD_ERROR, WEBKIT_DOWNLOAD_ERROR_DESTINATION)) return error->message;
    WebKitURIResponse* response = webkit_download_get_response(download);
    const guint64 due = response != nullptr ? webkit_uri_response_get_content_length(response) : 0;
    const int fd = ::open(transfer.temporary.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return os_error_text(errno);
    static const char zeros[64 * 1024] = {};
    struct stat info {};
    int failure = ::fstat(fd, &info) == 0 ? 0 : errno;
    for (guint64 size = static_cast<guint64>(info.st_size); failure == 0 && size < due;) {
        const ssize_t written = ::write(fd, zeros, std::min<guint64>(sizeof zeros, due - size));
        if (written < 0 && errno != EINTR) failure = errno;
        if (written > 0) size += static_cast<guint64>(written);
    }
    if (failure == 0 && ::fsync(fd) != 0) failure = errno;
    ::close(fd);
    return failure != 0 ? os_error_text(failure) : error->message;
}

// A new file gets the mode an ordinary new file would, a replaced one keeps its own.
mode_t mode_for(const fs::path& target) {
    struct stat existing {};
    if (::stat(target.c_str(), &existing) == 0) return existing.st_mode & 07777;
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// Gives the complete temporary its mode, puts it on disk and renames it over the target;
// the system's text when a step fails.
std::optional<std::string> put_in_place(const Transfer& transfer) {
    const int fd = ::open(transfer.temporary.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return os_error_text(errno);
    const bool kept = ::fchmod(fd, mode_for(transfer.target)) == 0 && ::fsync(fd) == 0;
    const int error = errno;
    ::close(fd);
    if (!kept) return os_error_text(error);
    if (::rename(transfer.temporary.c_str(), transfer.target.c_str()) != 0) return os_error_text(errno);
    return std::nullopt;
}

void on_failed(WebKitDownload* download, GError* error, gpointer data) {
    auto* transfer = static_cast<Transfer*>(data);
    transfer->failed = true;
    const bool cancelled = g_error_matches(error, WEBKIT_DOWNLOAD_ERROR, WEBKIT_DOWNLOAD_ERROR_CANCELLED_BY_USER);
    const std::string reason = cancelled ? "" : failure_reason(download, *transfer, error);
    ::unlink(transfer->temporary.c_str());
    if (!cancelled) tell_failure(download, *transfer, reason);
}

void on_finished(WebKitDownload* download, gpointer data) {
    auto* transfer = static_cast<Transfer*>(data);
    if (transfer->failed) return;
    if (auto failure = put_in_place(*transfer)) {
        ::unlink(transfer->temporary.c_str());
        tell_failure(download, *transfer, *failure);
    }
}

// The target, with the links on the way to it followed, as the native writer follows them;
// only a regular file or a free name is replaced.
std::optional<std::string> refusal_of(const fs::path& target) {
    struct stat existing {};
    if (::stat(target.c_str(), &existing) != 0 || S_ISREG(existing.st_mode)) return std::nullopt;
    return os_error_text(S_ISDIR(existing.st_mode) ? EISDIR : EEXIST);
}

// The temporary is made here, under a name no one else takes, and the download writes over it.
gboolean decide_destination(WebKitDownload* download, gchar* suggested, gpointer data) {
    auto folder = download_folder(*static_cast<const ApplicationContext*>(data));
    if (!folder) {
        webkit_download_cancel(download);
        return TRUE;
    }
    auto* transfer = new Transfer{safe_download_name(suggested), {}, {}};
    g_object_set_data_full(G_OBJECT(download), "transfer", transfer,
                           [](gpointer owned) { delete static_cast<Transfer*>(owned); });
    std::error_code ignored;
    transfer->target = fs::weakly_canonical(*folder / transfer->name, ignored);
    if (transfer->target.empty()) transfer->target = *folder / transfer->name;

    std::string temporary = (transfer->target.parent_path() / ".download-XXXXXX.tmp").string();
    auto refused = refusal_of(transfer->target);
    const int fd = refused ? -1 : g_mkstemp(temporary.data());
    if (!refused && fd < 0) refused = os_error_text(errno);
    if (refused) {
        webkit_download_cancel(download);
        tell_failure(download, *transfer, *refused);
        return TRUE;
    }
    ::close(fd);
    transfer->temporary = temporary;
    TextPtr uri(g_filename_to_uri(temporary.c_str(), nullptr, nullptr));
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
