#!/usr/bin/python3
# A drag source as a file manager or a browser is one: a small window at the given place that
# offers the given URI as text/uri-list (and as text) to whatever it is dragged onto. Prints
# "ready" once shown, "started" when the drag begins, "accepted" when the window under the
# pointer offers to take a drop, "delivered" when a drop target has taken the data, "ended"
# when the drag is over.
import sys

import gi

gi.require_version("Gdk", "3.0")
gi.require_version("Gtk", "3.0")
from gi.repository import Gdk, Gtk  # noqa: E402

uri, x, y = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])


def say(line):
    print(line, flush=True)


def on_data_get(_widget, _context, data, info, _time):
    if info == 0:
        data.set_uris([uri])
    else:
        data.set_text(uri, -1)
    say("delivered")


window = Gtk.Window(title="drag source")
window.set_default_size(120, 120)
window.move(x, y)
box = Gtk.EventBox()
box.add(Gtk.Label(label="drag me"))
window.add(box)
targets = Gtk.TargetList.new([])
targets.add_uri_targets(0)
targets.add_text_targets(1)
box.drag_source_set(Gdk.ModifierType.BUTTON1_MASK, [], Gdk.DragAction.COPY | Gdk.DragAction.LINK)
box.drag_source_set_target_list(targets)
box.connect("drag-data-get", on_data_get)
def on_begin(_widget, context):
    say("started")
    context.connect("action-changed", lambda _context, action: action and say("accepted"))


box.connect("drag-begin", on_begin)
box.connect("drag-end", lambda *_: say("ended"))
window.connect("map-event", lambda *_: say("ready"))
window.connect("destroy", Gtk.main_quit)
window.show_all()
Gtk.main()
