"""A stand-in StatusNotifierItem for the tests: an item with an empty menu, registered with the
watcher by its object path. Writes its bus name once the watcher has taken it and runs until
it is ended."""

from gi.repository import Gio, GLib

ITEM = Gio.DBusNodeInfo.new_for_xml("""<node><interface name="org.kde.StatusNotifierItem">
  <property name="Id" type="s" access="read"/>
  <property name="Category" type="s" access="read"/>
  <property name="Status" type="s" access="read"/>
  <property name="Title" type="s" access="read"/>
  <property name="IconName" type="s" access="read"/>
  <property name="IconPixmap" type="a(iiay)" access="read"/>
  <property name="Menu" type="o" access="read"/>
  <property name="ItemIsMenu" type="b" access="read"/>
  <method name="Activate"><arg type="i" direction="in"/><arg type="i" direction="in"/></method>
</interface></node>""").interfaces[0]
MENU = Gio.DBusNodeInfo.new_for_xml("""<node><interface name="com.canonical.dbusmenu">
  <property name="Version" type="u" access="read"/>
  <method name="GetLayout">
    <arg type="i" direction="in"/><arg type="i" direction="in"/><arg type="as" direction="in"/>
    <arg type="u" direction="out"/><arg type="(ia{sv}av)" direction="out"/>
  </method>
  <method name="AboutToShow"><arg type="i" direction="in"/><arg type="b" direction="out"/></method>
</interface></node>""").interfaces[0]

PROPERTIES = {
    "Id": GLib.Variant("s", "stand-in"),
    "Category": GLib.Variant("s", "ApplicationStatus"),
    "Status": GLib.Variant("s", "Active"),
    "Title": GLib.Variant("s", "stand-in"),
    "IconName": GLib.Variant("s", "image-missing"),
    "IconPixmap": GLib.Variant("a(iiay)", []),
    "Menu": GLib.Variant("o", "/MenuBar"),
    "ItemIsMenu": GLib.Variant("b", False),
}


def on_menu_call(connection, sender, path, interface, method, parameters, invocation):
    if method == "GetLayout":
        invocation.return_value(GLib.Variant("(u(ia{sv}av))", (1, (0, {}, []))))
    else:
        invocation.return_value(GLib.Variant("(b)", (False,)))


def on_registered(connection, result):
    connection.call_finish(result)
    print(connection.get_unique_name(), flush=True)


bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
bus.register_object("/StatusNotifierItem", ITEM, lambda *call: call[-1].return_value(None),
                    lambda *get: PROPERTIES[get[-1]], None)
bus.register_object("/MenuBar", MENU, on_menu_call, lambda *get: GLib.Variant("u", 3), None)
bus.call("org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher", "org.kde.StatusNotifierWatcher",
         "RegisterStatusNotifierItem", GLib.Variant("(s)", ("/StatusNotifierItem",)), None,
         Gio.DBusCallFlags.NONE, -1, None, on_registered)
GLib.MainLoop().run()
