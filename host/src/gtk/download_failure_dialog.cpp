/*
 * Shows a non-blocking modal error dialog whose message comes from a file-wide copy of the
 * application's texts, with the file's name put in place of the {name} placeholder.
 */
#include "download_failure_dialog.hpp"

#include <string_view>

namespace host {

namespace {

HostTexts texts;

// Only the first {name} is replaced; a message without one is shown unchanged.
std::string with_name(std::string message, const std::string& name) {
    constexpr std::string_view placeholder = "{name}";
    if (auto at = message.find(placeholder); at != std::string::npos) message.replace(at, placeholder.size(), name);
    return message;
}

} // namespace

void set_download_failure_texts(const HostTexts& given) { texts = given; }

void show_download_failure(GtkWindow* parent, const std::string& name, const std::string& reason) {
    // Passing the text through "%s" keeps a % in a file name from being read as a format
    // directive.
    GtkWidget* dialog = gtk_message_dialog_new(parent, GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                                               GTK_MESSAGE_ERROR, GTK_BUTTONS_NONE, "%s",
                                               with_name(texts.download_failed, name).c_str());
    gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s", reason.c_str());
    gtk_dialog_add_button(GTK_DIALOG(dialog), texts.close.c_str(), GTK_RESPONSE_CLOSE);
    g_signal_connect(dialog, "response", G_CALLBACK(gtk_widget_destroy), nullptr);
    gtk_window_present(GTK_WINDOW(dialog));
}

} // namespace host
