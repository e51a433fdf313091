#include "download_failure_dialog.hpp"

namespace host {

void show_download_failure(GtkWindow* parent, const std::string& name, const std::string& reason) {
    GtkWidget* dialog = gtk_message_dialog_new(parent, GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                                               GTK_MESSAGE_ERROR, GTK_BUTTONS_NONE, "%s 파일을 저장하지 못했습니다.",
                                               name.c_str());
    gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s", reason.c_str());
    gtk_dialog_add_button(GTK_DIALOG(dialog), "닫기", GTK_RESPONSE_CLOSE);
    g_signal_connect(dialog, "response", G_CALLBACK(gtk_widget_destroy), nullptr);
    gtk_window_present(GTK_WINDOW(dialog));
}

} // namespace host
