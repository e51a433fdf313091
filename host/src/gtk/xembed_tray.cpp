// GtkStatusIcon is deprecated in GTK 3 but is the only XEmbed tray icon GTK offers.
#define GDK_DISABLE_DEPRECATION_WARNINGS

#include "xembed_tray.hpp"

#include "pixbuf.hpp"
#include "tray_picture.hpp"

#include <gtk/gtk.h>

namespace host {

namespace {

// The pixels are copied into new GBytes, so the pixbuf does not depend on the Picture living on.
// The data is 8-bit RGBA with alpha, so a 16-pixel-wide picture has a 64-byte row stride.
ObjectPtr<GdkPixbuf> pixbuf_copy_of(const Picture& picture) {
    GlibPtr<GBytes, g_bytes_unref> pixels(g_bytes_new(picture.rgba.data(), picture.rgba.size()));
    return ObjectPtr<GdkPixbuf>(gdk_pixbuf_new_from_bytes(pixels.get(), GDK_COLORSPACE_RGB, TRUE, 8,
                                                          static_cast<int>(picture.width),
                                                          static_cast<int>(picture.height),
                                                          static_cast<int>(picture.width * 4)));
}

// Button 1 is Left and 3 is Right; every other number, including 2, 8 and 9, is reported as
// Middle.
MouseButton button_of(guint button) {
    return button == 1 ? MouseButton::Left : button == 3 ? MouseButton::Right : MouseButton::Middle;
}

gboolean on_button_press(GtkStatusIcon*, GdkEventButton* event, gpointer data) {
    auto& icon = *static_cast<TrayArea::Icon*>(data);
    TrayIconEvent reported;
    reported.position = {event->x_root, event->y_root};
    reported.button = button_of(event->button);
    reported.kind = event->type == GDK_2BUTTON_PRESS ? TrayEventKind::DoubleClick : TrayEventKind::Click;
    reported.state = ButtonState::Down;
    // GDK sends a plain press before each double press, so a double click reports Click, Click,
    // DoubleClick. Triple presses are not reported.
    if (event->type == GDK_BUTTON_PRESS || event->type == GDK_2BUTTON_PRESS) icon.report(reported);
    // The menu opens only on a single press of button 3, or of button 1 when menu_on_left_click is
    // set. Returning TRUE then stops the status icon's own handling of the press.
    bool opens_menu = icon.menu != nullptr && event->type == GDK_BUTTON_PRESS &&
                      (event->button == 3 || (event->button == 1 && icon.attributes.menu_on_left_click));
    if (opens_menu) {
        icon.pop_up_menu(reinterpret_cast<GdkEvent*>(event));
        return TRUE;
    }
    return FALSE;
}

gboolean on_button_release(GtkStatusIcon*, GdkEventButton* event, gpointer data) {
    auto& icon = *static_cast<TrayArea::Icon*>(data);
    TrayIconEvent reported;
    reported.position = {event->x_root, event->y_root};
    reported.button = button_of(event->button);
    reported.state = ButtonState::Up;
    // Releases are always reported, and their kind is left at its default.
    icon.report(reported);
    return FALSE;
}

// The placeholder is drawn afresh at whatever size the tray gives the icon.
gboolean on_size_changed(GtkStatusIcon* status_icon, gint size, gpointer) {
    // Non-positive sizes are ignored, and the current pixbuf is kept.
    if (size <= 0) return FALSE;
    gtk_status_icon_set_from_pixbuf(status_icon, pixbuf_copy_of(placeholder_picture(size)).get());
    return TRUE;
}

ObjectPtr<GtkStatusIcon> status_icon_for(const TrayArea::Icon& icon) {
    // Without an image, the icon starts with a 16-pixel placeholder until the tray reports its
    // size through size-changed.
    const ObjectPtr<GdkPixbuf> picture(icon.attributes.image ? pixbuf_of(*icon.attributes.image)
                                                             : pixbuf_copy_of(placeholder_picture(16)).release());
    return ObjectPtr<GtkStatusIcon>(gtk_status_icon_new_from_pixbuf(picture.get()));
}

class XembedIcon final : public TrayPresence {
  public:
    // Every handler gets &icon_, the Icon in the area's list, as its data; the destructor
    // disconnects them all by that same pointer.
    XembedIcon(TrayArea::Icon& icon, ObjectPtr<GtkStatusIcon> status_icon)
        : icon_(icon), status_icon_(std::move(status_icon)) {
        if (!icon.attributes.image) {
            g_signal_connect(status_icon_.get(), "size-changed", G_CALLBACK(on_size_changed), &icon_);
        }
        if (icon.attributes.tooltip) gtk_status_icon_set_tooltip_text(status_icon_.get(), icon.attributes.tooltip->c_str());
        g_signal_connect(status_icon_.get(), "button-press-event", G_CALLBACK(on_button_press), &icon_);
        g_signal_connect(status_icon_.get(), "button-release-event", G_CALLBACK(on_button_release), &icon_);
        gtk_status_icon_set_visible(status_icon_.get(), TRUE);
    }

    // The icon is hidden before its handlers are disconnected, and only then does the ObjectPtr
    // release the status icon.
    ~XembedIcon() override {
        gtk_status_icon_set_visible(status_icon_.get(), FALSE);
        g_signal_handlers_disconnect_by_data(status_icon_.get(), &icon_);
    }

  private:
    TrayArea::Icon& icon_;
    ObjectPtr<GtkStatusIcon> status_icon_;
};

} // namespace

std::unique_ptr<TrayPresence> show_in_xembed_tray(TrayArea::Icon& icon) {
    auto status_icon = status_icon_for(icon);
    // A null result here makes TrayArea::add report the icon as failed.
    if (!status_icon) return nullptr;
    return std::make_unique<XembedIcon>(icon, std::move(status_icon));
}

} // namespace host
