"""A stand-in notification area for the tests: owns org.kde.StatusNotifierWatcher on the
session bus, takes the items' registrations and, on requests read from standard input (one
JSON object a line), reads the items and drives them the way a panel does. Writes one JSON
object a line: {"ready"}, {"registered"}, {"unregistered"} as they happen, {"reply"} to each
request."""

import json
import sys

from gi.repository import Gio, GLib

WATCHER = Gio.DBusNodeInfo.new_for_xml("""<node>
  <interface name="org.kde.StatusNotifierWatcher">
    <method name="RegisterStatusNotifierItem"><arg type="s" direction="in"/></method>
    <method name="RegisterStatusNotifierHost"><arg type="s" direction="in"/></method>
    <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
    <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
    <property name="ProtocolVersion" type="i" access="read"/>
    <signal name="StatusNotifierItemRegistered"><arg type="s"/></signal>
    <signal name="StatusNotifierItemUnregistered"><arg type="s"/></signal>
    <signal name="StatusNotifierHostRegistered"/>
  </interface>
</node>""").interfaces[0]

bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
items = {}  # service -> (bus name, object path)


def say(**message):
    print(json.dumps(message, ensure_ascii=False), flush=True)


def on_watcher_call(connection, sender, path, interface, method, parameters, invocation):
    if method == "RegisterStatusNotifierItem":
        (service,) = parameters.unpack()
        # An item that gives its object path is known, as the KDE watcher knows it, by the
        # caller's unique name followed by that path.
        if service.startswith("/"):
            service, bus_name, path = sender + service, sender, service
        else:
            bus_name, path = service, "/StatusNotifierItem"
        items[service] = (bus_name, path)
        connection.emit_signal(None, "/StatusNotifierWatcher", WATCHER.name, "StatusNotifierItemRegistered",
                               GLib.Variant("(s)", (service,)))
        say(registered=service)
    invocation.return_value(None)


def on_watcher_property(connection, sender, path, interface, name):
    if name == "RegisteredStatusNotifierItems":
        return GLib.Variant("as", list(items))
    if name == "IsStatusNotifierHostRegistered":
        return GLib.Variant("b", True)
    return GLib.Variant("i", 0)


def on_name_owner_changed(connection, sender, path, interface, signal, parameters):
    name, _, new_owner = parameters.unpack()
    for service, (owner, _) in list(items.items()):
        if owner == name and not new_owner:
            del items[service]
            say(unregistered=service)


def call(service, interface, method, arguments, reply_type=None, path=None):
    name, item_path = items[service]
    return bus.call_sync(name, path or item_path, interface, method, arguments,
                         GLib.VariantType(reply_type) if reply_type else None,
                         Gio.DBusCallFlags.NONE, 5000, None).unpack()


def menu_of(service, menu_path):
    if menu_path is None:
        return None
    _, (_, root, children) = call(service, "com.canonical.dbusmenu", "GetLayout",
                                  GLib.Variant("(iias)", (0, -1, [])), "(u(ia{sv}av))", menu_path)
    return {"root": root, "items": [{"id": child[0], **child[1]} for child in children]}


def visible_on(argb, panel):
    """The pixels that differ in brightness by a quarter or more from a grey panel of this shade
    (0 to 255) once the picture is laid over it."""
    count = 0
    for at in range(0, len(argb), 4):
        alpha = argb[at] / 255
        brightness = (0.2126 * argb[at + 1] + 0.7152 * argb[at + 2] + 0.0722 * argb[at + 3]) * alpha
        if abs(brightness + panel * (1 - alpha) - panel) >= 255 / 4:
            count += 1
    return count


def pixmaps_of(pixmaps, save):
    described = []
    for width, height, data in pixmaps:
        data = bytes(data)
        visible = sum(1 for at in range(0, len(data), 4) if data[at] > 0)
        described.append({"width": width, "height": height, "visible": visible,
                          "onBlack": visible_on(data, 0), "onWhite": visible_on(data, 255)})
    if save and pixmaps:
        width, height, data = max(pixmaps, key=lambda pixmap: pixmap[0])
        data = bytes(data)
        rgba = bytearray()
        for at in range(0, len(data), 4):
            rgba += data[at + 1:at + 4] + data[at:at + 1]
        with open(save, "wb") as out:
            out.write(rgba)
    return described


def read(service, save=None):
    (properties,) = call(service, "org.freedesktop.DBus.Properties", "GetAll",
                         GLib.Variant("(s)", ("org.kde.StatusNotifierItem",)), "(a{sv})")
    properties["IconPixmap"] = pixmaps_of(properties["IconPixmap"], save)
    properties["ToolTip"] = {"title": properties["ToolTip"][2], "text": properties["ToolTip"][3]}
    for name in ("OverlayIconPixmap", "AttentionIconPixmap"):
        properties[name] = len(properties[name])
    properties["layout"] = menu_of(service, properties.get("Menu"))
    return properties


def answers(service, interface, path=None):
    """The properties the object declares, those GetAll gives and those a Get of its own refuses,
    with the refusal."""
    (xml,) = call(service, "org.freedesktop.DBus.Introspectable", "Introspect", None, "(s)", path)
    declared = [prop.name for prop in Gio.DBusNodeInfo.new_for_xml(xml).lookup_interface(interface).properties]
    (given,) = call(service, "org.freedesktop.DBus.Properties", "GetAll", GLib.Variant("(s)", (interface,)),
                    "(a{sv})", path)
    refused = {}
    for name in declared:
        try:
            call(service, "org.freedesktop.DBus.Properties", "Get", GLib.Variant("(ss)", (interface, name)), "(v)", path)
        except GLib.Error as error:
            refused[name] = error.message
    return {"declared": sorted(declared), "given": sorted(given), "refused": refused}


def handle(request):
    service = request["service"]
    if request["do"] == "read":
        return read(service, request.get("save"))
    if request["do"] == "answers":
        return answers(service, request["interface"], request.get("path"))
    if request["do"] in ("Activate", "SecondaryActivate", "ContextMenu"):
        call(service, "org.kde.StatusNotifierItem", request["do"], GLib.Variant("(ii)", (10, 10)))
        return True
    if request["do"] == "click":
        (menu_path,) = call(service, "org.freedesktop.DBus.Properties", "Get",
                            GLib.Variant("(ss)", ("org.kde.StatusNotifierItem", "Menu")), "(v)")
        if "label" in request:
            chosen = next(item["id"] for item in menu_of(service, menu_path)["items"] if item["label"] == request["label"])
        else:
            chosen = request["id"]
        call(service, "com.canonical.dbusmenu", "Event",
             GLib.Variant("(isvu)", (chosen, "clicked", GLib.Variant("i", 0), 0)), None, menu_path)
        return True
    raise ValueError(request["do"])


def on_line(stream, result):
    line, _ = stream.read_line_finish_utf8(result)
    if line is None:
        loop.quit()
        return
    try:
        say(reply=handle(json.loads(line)))
    except Exception as error:  # the test reads the failure from the reply
        say(error=str(error))
    stream.read_line_async(GLib.PRIORITY_DEFAULT, None, on_line)


bus.register_object("/StatusNotifierWatcher", WATCHER, on_watcher_call, on_watcher_property, None)
bus.signal_subscribe("org.freedesktop.DBus", "org.freedesktop.DBus", "NameOwnerChanged", "/org/freedesktop/DBus",
                     None, Gio.DBusSignalFlags.NONE, on_name_owner_changed)
Gio.bus_own_name_on_connection(bus, WATCHER.name, Gio.BusNameOwnerFlags.NONE, lambda *_: say(ready=True), None)
commands = Gio.DataInputStream.new(Gio.UnixInputStream.new(sys.stdin.fileno(), False))
commands.read_line_async(GLib.PRIORITY_DEFAULT, None, on_line)
loop = GLib.MainLoop()
loop.run()
