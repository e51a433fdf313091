/*
 * Serves the tray icon's menu over D-Bus as a com.canonical.dbusmenu object. The constructor
 * registers on_call and on_get against the interface parsed from the XML below, with the object
 * itself as their user data. Each call reads the icon's current menu through menu(), turns it into
 * variants with menu_layout, and answers. Clicks arrive through Event or EventGroup and reach the
 * icon's area through clicked() only after the reply has been sent. The layout is reported at one
 * fixed revision and no signal is ever emitted, and the object holds a reference to the icon, so
 * it must not outlive it.
 */
#include "dbusmenu.hpp"

#include "menu_layout.hpp"

namespace host {

namespace {

// Introspection data for the interface; it declares three signals, but nothing here emits them.
constexpr const char* interface_xml = R"xml(<node>
  <interface name="com.canonical.dbusmenu">
    <property name="Version" type="u" access="read"/>
    <property name="TextDirection" type="s" access="read"/>
    <property name="Status" type="s" access="read"/>
    <property name="IconThemePath" type="as" access="read"/>
    <method name="GetLayout">
      <arg type="i" name="parentId" direction="in"/>
      <arg type="i" name="recursionDepth" direction="in"/>
      <arg type="as" name="propertyNames" direction="in"/>
      <arg type="u" name="revision" direction="out"/>
      <arg type="(ia{sv}av)" name="layout" direction="out"/>
    </method>
    <method name="GetGroupProperties">
      <arg type="ai" name="ids" direction="in"/>
      <arg type="as" name="propertyNames" direction="in"/>
      <arg type="a(ia{sv})" name="properties" direction="out"/>
    </method>
    <method name="GetProperty">
      <arg type="i" name="id" direction="in"/>
      <arg type="s" name="name" direction="in"/>
      <arg type="v" name="value" direction="out"/>
    </method>
    <method name="Event">
      <arg type="i" name="id" direction="in"/>
      <arg type="s" name="eventId" direction="in"/>
      <arg type="v" name="data" direction="in"/>
      <arg type="u" name="timestamp" direction="in"/>
    </method>
    <method name="EventGroup">
      <arg type="a(isvu)" name="events" direction="in"/>
      <arg type="ai" name="idErrors" direction="out"/>
    </method>
    <method name="AboutToShow">
      <arg type="i" name="id" direction="in"/>
      <arg type="b" name="needUpdate" direction="out"/>
    </method>
    <method name="AboutToShowGroup">
      <arg type="ai" name="ids" direction="in"/>
      <arg type="ai" name="updatesNeeded" direction="out"/>
      <arg type="ai" name="idErrors" direction="out"/>
    </method>
    <signal name="ItemsPropertiesUpdated">
      <arg type="a(ia{sv})" name="updatedProps"/>
      <arg type="a(ias)" name="removedProps"/>
    </signal>
    <signal name="LayoutUpdated">
      <arg type="u" name="revision"/>
      <arg type="i" name="parent"/>
    </signal>
    <signal name="ItemActivationRequested">
      <arg type="i" name="id"/>
      <arg type="u" name="timestamp"/>
    </signal>
  </interface>
</node>)xml";

// The menu never changes once made, so its layout keeps its first revision.
constexpr guint32 revision = 1;

// Parsed once, on first use, and kept for the program's life, so the returned interface info stays
// valid for every registration; the XML holds a single interface, hence index zero.
GDBusInterfaceInfo* interface_info() {
    static const GlibPtr<GDBusNodeInfo, g_dbus_node_info_unref> node(
        g_dbus_node_info_new_for_xml(interface_xml, nullptr));
    return node->interfaces[0];
}

// Copies each string of an "as" variant out, because the "&s" form only borrows them from the
// array, which the caller frees afterwards; an empty array gives an empty vector.
std::vector<std::string> strings_of(GVariant* array) {
    std::vector<std::string> strings;
    GVariantIter iter;
    const gchar* text = nullptr;
    g_variant_iter_init(&iter, array);
    while (g_variant_iter_next(&iter, "&s", &text)) strings.emplace_back(text);
    return strings;
}

// Turns a floating result into an owned reference so a GlibPtr can unref it; null passes through
// as null.
GVariant* sunk(GVariant* floating) { return floating ? g_variant_ref_sink(floating) : nullptr; }

// Replies with InvalidArgs naming the id; callers return right after, since the invocation has
// then been answered.
void unknown_item(GDBusMethodInvocation* invocation, std::int32_t id) {
    g_dbus_method_invocation_return_error(invocation, G_DBUS_ERROR, G_DBUS_ERROR_INVALID_ARGS,
                                          "no menu item %d", id);
}

} // namespace

DbusMenuObject::DbusMenuObject(GDBusConnection* connection, const char* path, TrayArea::Icon& icon)
    : connection_(connection), icon_(icon) {
    // Only method calls and property reads are served; the set_property slot is null because every
    // declared property is read-only.
    static const GDBusInterfaceVTable vtable{on_call, on_get, nullptr, {}};
    // Zero when registration fails, and the destructor then skips unregistering.
    registration_ = g_dbus_connection_register_object(connection, path, interface_info(), &vtable, this,
                                                      nullptr, nullptr);
}

DbusMenuObject::~DbusMenuObject() {
    if (registration_ != 0) g_dbus_connection_unregister_object(connection_, registration_);
}

void DbusMenuObject::on_call(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                             GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data) {
    // The object passed itself as user data when it registered in the constructor.
    const auto& self = *static_cast<DbusMenuObject*>(data);
    // Read again on every call, so whatever menu the icon has at that moment is what gets served.
    const Menu& menu = self.menu();
    const std::string_view name(method);
    if (name == "GetLayout") {
        std::int32_t parent = 0, depth = 0;
        GVariant* names_given = nullptr;
        // "@as" hands back a new reference to the names array, which the wrapper below releases.
        g_variant_get(parameters, "(ii@as)", &parent, &depth, &names_given);
        const GlibPtr<GVariant, g_variant_unref> names(names_given);
        GVariant* layout = menu_layout::layout(menu, parent, depth, strings_of(names.get()));
        // A null layout means the parent id names no item.
        if (layout == nullptr) return unknown_item(invocation, parent);
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(u@(ia{sv}av))", revision, layout));
    } else if (name == "GetGroupProperties") {
        GVariant* ids_given = nullptr;
        GVariant* names_given = nullptr;
        g_variant_get(parameters, "(@ai@as)", &ids_given, &names_given);
        const GlibPtr<GVariant, g_variant_unref> ids(ids_given), names(names_given);
        const auto wanted = strings_of(names.get());
        GVariantBuilder found;
        g_variant_builder_init(&found, G_VARIANT_TYPE("a(ia{sv})"));
        GVariantIter iter;
        std::int32_t id = 0;
        g_variant_iter_init(&iter, ids.get());
        // Ids that name no item are left out of the reply rather than reported as errors: asked
        // for [0, 42] with no item 42, the reply holds only item 0's properties.
        while (g_variant_iter_next(&iter, "i", &id)) {
            if (GVariant* properties = menu_layout::properties(menu, id, wanted)) {
                g_variant_builder_add(&found, "(i@a{sv})", id, properties);
            }
        }
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(a(ia{sv}))", &found));
    } else if (name == "GetProperty") {
        std::int32_t id = 0;
        const gchar* property = nullptr;
        g_variant_get(parameters, "(i&s)", &id, &property);
        // Only the one property asked for is requested and then looked up; an unknown item and a
        // property the item lacks both end in the same unknown-item error.
        const GlibPtr<GVariant, g_variant_unref> properties(sunk(menu_layout::properties(menu, id, {property})));
        const GlibPtr<GVariant, g_variant_unref> value(
            properties ? g_variant_lookup_value(properties.get(), property, nullptr) : nullptr);
        if (!value) return unknown_item(invocation, id);
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(v)", value.get()));
    } else if (name == "Event") {
        std::int32_t id = 0;
        const gchar* event = nullptr;
        // The event data and timestamp are skipped by passing null for them.
        g_variant_get(parameters, "(i&svu)", &id, &event, nullptr, nullptr);
        const bool clicked = std::string_view(event) == "clicked";
        g_dbus_method_invocation_return_value(invocation, nullptr);
        // Answered first: the handler may end the program.
        if (clicked) self.clicked(id);
    } else if (name == "EventGroup") {
        GVariantIter* events = nullptr;
        g_variant_get(parameters, "(a(isvu))", &events);
        GlibPtr<GVariantIter, g_variant_iter_free> owned(events);
        std::vector<std::int32_t> chosen;
        GVariantBuilder errors;
        g_variant_builder_init(&errors, G_VARIANT_TYPE("ai"));
        std::int32_t id = 0;
        const gchar* event = nullptr;
        // Unknown ids go into idErrors, and only "clicked" events on known ids are kept: for
        // events (5, clicked) and (99, hovered) with no item 99, the reply is [99] and item 5 is
        // clicked.
        while (g_variant_iter_next(events, "(i&svu)", &id, &event, nullptr, nullptr)) {
            if (menu_layout::item(menu, id) == nullptr) {
                g_variant_builder_add(&errors, "i", id);
            } else if (std::string_view(event) == "clicked") {
                chosen.push_back(id);
            }
        }
        // Replied to before any click is handled, for the same reason as in Event.
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(ai)", &errors));
        for (std::int32_t item : chosen) self.clicked(item);
    } else if (name == "AboutToShow") {
        // Nothing is ever rebuilt before showing, so no update is needed.
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(b)", FALSE));
    } else if (name == "AboutToShowGroup") {
        // Both lists are empty: no menu needs updating and no id is reported as wrong, even ids
        // that name no item.
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(@ai@ai)",
                                                                        g_variant_new_array(G_VARIANT_TYPE_INT32, nullptr, 0),
                                                                        g_variant_new_array(G_VARIANT_TYPE_INT32, nullptr, 0)));
    }
}

GVariant* DbusMenuObject::on_get(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                                 const gchar* property, GError**, gpointer) {
    const std::string_view name(property);
    // The reported protocol version, with a fixed left-to-right text direction and a normal
    // status.
    if (name == "Version") return g_variant_new_uint32(3);
    if (name == "TextDirection") return g_variant_new_string("ltr");
    if (name == "Status") return g_variant_new_string("normal");
    // Any other declared property, that is IconThemePath, reads as an empty string array.
    return g_variant_new_strv(nullptr, 0);
}

const Menu& DbusMenuObject::menu() const {
    static const Menu none;
    // A function-local static, so the returned reference stays valid however long a caller holds
    // it.
    return icon_.attributes.menu ? *icon_.attributes.menu : none;
}

void DbusMenuObject::clicked(std::int32_t id) const {
    const MenuItem* item = menu_layout::item(menu(), id);
    // Unknown and disabled items are ignored silently.
    if (item == nullptr || !item->enabled) return;
    // dispatch_menu_event gets its own copy of the item's id, not a reference into the menu.
    const std::string chosen = item->id;
    icon_.area->dispatch_menu_event(chosen);
}

} // namespace host
