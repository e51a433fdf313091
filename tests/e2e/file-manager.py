#!/usr/bin/python3
# Stands in for the desktop's file manager on the session bus of $DBUS_SESSION_BUS_ADDRESS:
# owns org.freedesktop.FileManager1, appends every call it gets to the log file named by its
# first argument as one JSON line, and prints "ready" once the name is its own. The second
# argument says how it answers: "shows" (the default), "refuses" (with an error) or
# "never-answers".
import json
import sys

import gi

gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

NAME = "org.freedesktop.FileManager1"
INTERFACE = Gio.DBusNodeInfo.new_for_xml(f"""
<node>
  <interface name="{NAME}">
    <method name="ShowFolders"><arg type="as" direction="in"/><arg type="s" direction="in"/></method>
    <method name="ShowItems"><arg type="as" direction="in"/><arg type="s" direction="in"/></method>
    <method name="ShowItemProperties"><arg type="as" direction="in"/><arg type="s" direction="in"/></method>
  </interface>
</node>""").interfaces[0]

log_path = sys.argv[1]
manner = sys.argv[2] if len(sys.argv) > 2 else "shows"
if manner not in ("shows", "refuses", "never-answers"):
    sys.exit(f"unknown manner {manner}")
unanswered = []


def on_call(_connection, _sender, _path, _interface, method, parameters, invocation):
    uris, startup_id = parameters.unpack()
    with open(log_path, "a", encoding="utf-8") as log:
        log.write(json.dumps({"method": method, "uris": uris, "startupId": startup_id}) + "\n")
    if manner == "shows":
        invocation.return_value(None)
    elif manner == "refuses":
        invocation.return_dbus_error("org.freedesktop.DBus.Error.Failed", "cannot show the items")
    else:
        unanswered.append(invocation)


def on_bus(connection, _name):
    connection.register_object("/org/freedesktop/FileManager1", INTERFACE, on_call, None, None)


def on_name(_connection, _name):
    print("ready", flush=True)


def on_lost(_connection, _name):
    sys.exit(1)


Gio.bus_own_name(Gio.BusType.SESSION, NAME, Gio.BusNameOwnerFlags.NONE, on_bus, on_name, on_lost)
GLib.MainLoop().run()
