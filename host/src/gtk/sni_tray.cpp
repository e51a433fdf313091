#include "sni_tray.hpp"

#include "dbusmenu.hpp"
#include "host/app.hpp"
#include "tray_picture.hpp"

#include <gio/gio.h>
#include <unistd.h>

#include <string>
#include <string_view>

namespace host {

namespace {

// The items share a connection, so each has paths of its own, told apart by its number.
std::string item_path_of(const TrayArea::Icon& icon) { return "/StatusNotifierItem/" + std::to_string(icon.number); }
std::string menu_path_of(const TrayArea::Icon& icon) { return "/MenuBar/" + std::to_string(icon.number); }

// All items are served on one connection, so that an area sees them all leave in one step,
// however the program ends. With a connection each, xfce4-panel 4.18 drops the second item as its
// connection ends, takes it up again from the watcher's list that still names it, and frees it
// while it reads it ("g_dbus_proxy_new: assertion 'g_dbus_is_name (name)' failed").
ObjectPtr<GDBusConnection> items_connection() {
    static GDBusConnection* shared = nullptr;
    if (shared != nullptr && !g_dbus_connection_is_closed(shared)) return hold(shared);
    auto made = connect_session_bus();
    if (!made) return nullptr;
    if (shared != nullptr) g_object_remove_weak_pointer(G_OBJECT(shared), reinterpret_cast<gpointer*>(&shared));
    shared = made.get();
    g_object_add_weak_pointer(G_OBJECT(shared), reinterpret_cast<gpointer*>(&shared));
    return made;
}

// Every item names a menu, empty for an icon without one: GNOME's AppIndicator extension shows
// no item that lacks `Menu`, and other areas log its absence.
constexpr const char* interface_xml = R"xml(<node>
  <interface name="org.kde.StatusNotifierItem">
    <property name="Category" type="s" access="read"/>
    <property name="Id" type="s" access="read"/>
    <property name="Title" type="s" access="read"/>
    <property name="Status" type="s" access="read"/>
    <property name="WindowId" type="i" access="read"/>
    <property name="IconThemePath" type="s" access="read"/>
    <property name="IconName" type="s" access="read"/>
    <property name="IconPixmap" type="a(iiay)" access="read"/>
    <property name="OverlayIconName" type="s" access="read"/>
    <property name="OverlayIconPixmap" type="a(iiay)" access="read"/>
    <property name="AttentionIconName" type="s" access="read"/>
    <property name="AttentionIconPixmap" type="a(iiay)" access="read"/>
    <property name="AttentionMovieName" type="s" access="read"/>
    <property name="ToolTip" type="(sa(iiay)ss)" access="read"/>
    <property name="ItemIsMenu" type="b" access="read"/>
    <property name="Menu" type="o" access="read"/>
    <method name="ContextMenu"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="Activate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="SecondaryActivate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="Scroll"><arg name="delta" type="i" direction="in"/><arg name="orientation" type="s" direction="in"/></method>
    <signal name="NewTitle"/>
    <signal name="NewIcon"/>
    <signal name="NewAttentionIcon"/>
    <signal name="NewOverlayIcon"/>
    <signal name="NewToolTip"/>
    <signal name="NewStatus"><arg name="status" type="s"/></signal>
  </interface>
</node>)xml";

GDBusInterfaceInfo* interface_info() {
    static const GlibPtr<GDBusNodeInfo, g_dbus_node_info_unref> node(
        g_dbus_node_info_new_for_xml(interface_xml, nullptr));
    return node->interfaces[0];
}

GVariant* pixmap_of(const Image& image) {
    const auto argb = argb32_big_endian(image);
    return g_variant_new("(ii@ay)", static_cast<gint32>(image.width), static_cast<gint32>(image.height),
                         g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, argb.data(), argb.size(), 1));
}

GVariant* no_pixmaps() { return g_variant_new_array(G_VARIANT_TYPE("(iiay)"), nullptr, 0); }

GVariant* pixmaps_of(const TrayArea::Icon& icon) {
    GVariantBuilder pixmaps;
    g_variant_builder_init(&pixmaps, G_VARIANT_TYPE("a(iiay)"));
    if (const Image* image = icon.attributes.image) {
        // Smaller copies too: GNOME's AppIndicator extension converts a picture in steps of
        // 1 KiB, and one redraw of the icon meanwhile leaves a warning in its log for each
        // step not yet taken.
        for (unsigned size : pixmap_sizes) {
            if (size < image->width) g_variant_builder_add_value(&pixmaps, pixmap_of(scaled_picture(*image, size).image()));
        }
        g_variant_builder_add_value(&pixmaps, pixmap_of(*image));
    } else {
        for (unsigned size : pixmap_sizes) g_variant_builder_add_value(&pixmaps, pixmap_of(placeholder_picture(size).image()));
    }
    return g_variant_builder_end(&pixmaps);
}

class StatusNotifierItem final : public TrayPresence {
  public:
    StatusNotifierItem(TrayArea::Icon& icon, ObjectPtr<GDBusConnection> connection)
        : icon_(icon), connection_(std::move(connection)), path_(item_path_of(icon)), menu_path_(menu_path_of(icon)),
          menu_(connection_.get(), menu_path_.c_str(), icon),
          name_("org.kde.StatusNotifierItem-" + std::to_string(getpid()) + "-" + std::to_string(icon.number)) {
        static const GDBusInterfaceVTable vtable{on_call, on_get, nullptr, {}};
        // Everything the item declares is served before its name is asked for, and the name is
        // owned before the watcher hears of the item: an area's first look finds it whole.
        registration_ = g_dbus_connection_register_object(connection_.get(), path_.c_str(), interface_info(), &vtable,
                                                          this, nullptr, nullptr);
        owner_ = g_bus_own_name_on_connection(connection_.get(), name_.c_str(), G_BUS_NAME_OWNER_FLAGS_NONE,
                                              on_name_acquired, nullptr, this, nullptr);
    }

    ~StatusNotifierItem() override {
        // Closed first, so that the items leave the bus at once and whole: no area sees their
        // objects go while they are still there. The items only ever go all together. Flushed
        // before, as closing drops what is queued: the answer to a menu choice that ends the program.
        g_dbus_connection_flush_sync(connection_.get(), nullptr, nullptr);
        g_dbus_connection_close_sync(connection_.get(), nullptr, nullptr);
        if (owner_ != 0) g_bus_unown_name(owner_);
        if (registration_ != 0) g_dbus_connection_unregister_object(connection_.get(), registration_);
    }

  private:
    // Registered by its object path, so that the watcher knows the item by this connection's
    // unique name, which lasts exactly as long as the items. Given the well-known name instead,
    // GNOME's AppIndicator extension also watches that name: a first report of it that comes
    // after it has read the item makes it drop the item's `Id` and `Menu` and fail to read them
    // again ("Argument two may not be null"), and at exit it sees the item go twice and logs it.
    static void on_name_acquired(GDBusConnection* connection, const gchar*, gpointer data) {
        const auto& self = *static_cast<StatusNotifierItem*>(data);
        g_dbus_connection_call(connection, "org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher",
                               "org.kde.StatusNotifierWatcher", "RegisterStatusNotifierItem",
                               g_variant_new("(s)", self.path_.c_str()), nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr,
                               nullptr);
    }

    static void on_call(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                        GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data) {
        const auto& icon = static_cast<StatusNotifierItem*>(data)->icon_;
        const std::string_view name(method);
        std::int32_t x = 0, y = 0;
        if (name != "Scroll") g_variant_get(parameters, "(ii)", &x, &y);
        g_dbus_method_invocation_return_value(invocation, nullptr);
        // Answered first: the handler may end the program.
        TrayIconEvent click;
        click.position = {static_cast<double>(x), static_cast<double>(y)};
        if (name == "Activate" && icon.menu && icon.attributes.menu_on_left_click) {
            icon.pop_up_menu(nullptr);
        } else if (name == "Activate") {
            icon.report(click);
        } else if (name == "SecondaryActivate") {
            click.button = MouseButton::Middle;
            icon.report(click);
        } else if (name == "ContextMenu") {
            icon.pop_up_menu(nullptr);
        }
    }

    static GVariant* on_get(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* property,
                            GError**, gpointer data) {
        const auto& self = *static_cast<StatusNotifierItem*>(data);
        const auto& icon = self.icon_;
        const std::string_view name(property);
        const std::string tooltip = icon.attributes.tooltip.value_or("");
        if (name == "Category") return g_variant_new_string("ApplicationStatus");
        if (name == "Id") {
            return g_variant_new_string((icon.area->app().context().configuration.identifier + "-" + icon.attributes.id).c_str());
        }
        if (name == "Title") return g_variant_new_string(tooltip.c_str());
        if (name == "Status") return g_variant_new_string("Active");
        if (name == "WindowId") return g_variant_new_int32(0);
        if (name == "IconPixmap") return pixmaps_of(icon);
        if (name == "OverlayIconPixmap" || name == "AttentionIconPixmap") return no_pixmaps();
        if (name == "ToolTip") return g_variant_new("(s@a(iiay)ss)", "", no_pixmaps(), tooltip.c_str(), "");
        if (name == "ItemIsMenu") return g_variant_new_boolean(FALSE);
        if (name == "Menu") return g_variant_new_object_path(self.menu_path_.c_str());
        return g_variant_new_string(""); // the icon names and their theme folder: the pictures travel as pixels
    }

    TrayArea::Icon& icon_;
    ObjectPtr<GDBusConnection> connection_;
    std::string path_;
    std::string menu_path_;
    DbusMenuObject menu_;
    std::string name_;
    unsigned registration_ = 0;
    unsigned owner_ = 0;
};

} // namespace

std::unique_ptr<TrayPresence> show_as_status_notifier_item(TrayArea::Icon& icon) {
    auto connection = items_connection();
    if (!connection) return nullptr;
    return std::make_unique<StatusNotifierItem>(icon, std::move(connection));
}

} // namespace host
