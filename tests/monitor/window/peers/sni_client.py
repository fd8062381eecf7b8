#!/usr/bin/python3
"""What a StatusNotifierItem host asks of the first item the watcher knows:
  items              the registered items, one a line
  activate           a left click on the icon (the item's Activate)
  tip                the item's tool tip: its title and its text, one a line
  layout             the exported menu (com.canonical.dbusmenu), one entry a line:
                     depth|label|type|enabled
  click LABEL        the entry with that label is clicked
Exit status 3 when no item is registered."""
import sys

import dbus

ITEM = "org.kde.StatusNotifierItem"
MENU = "com.canonical.dbusmenu"

bus = dbus.SessionBus()
watcher = bus.get_object("org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher")
items = watcher.Get("org.kde.StatusNotifierWatcher", "RegisteredStatusNotifierItems",
                    dbus_interface=dbus.PROPERTIES_IFACE)
command = sys.argv[1]
if command == "items":
    for name in items:
        print(name)
    sys.exit(0)
if not items:
    sys.exit(3)
service = str(items[0])
item = bus.get_object(service, "/StatusNotifierItem")


def menu():
    path = item.Get(ITEM, "Menu", dbus_interface=dbus.PROPERTIES_IFACE)
    return bus.get_object(service, path)


def entries(node, depth, out):
    ident, props, children = node
    if depth > 0:
        out.append((depth, str(props.get("label", "")), str(props.get("type", "standard")),
                    bool(props.get("enabled", True)), int(ident)))
    for child in children:
        entries(child, depth + 1, out)
    return out


def layout():
    _, root = menu().GetLayout(0, -1, dbus.Array([], signature="s"), dbus_interface=MENU)
    return entries(root, 0, [])


if command == "activate":
    item.Activate(0, 0, dbus_interface=ITEM)
elif command == "tip":
    _, _, title, text = item.Get(ITEM, "ToolTip", dbus_interface=dbus.PROPERTIES_IFACE)
    print(title)
    print(text)
elif command == "layout":
    for depth, label, kind, enabled, _ in layout():
        print("%d|%s|%s|%s" % (depth, label, kind, "on" if enabled else "off"))
elif command == "click":
    wanted = sys.argv[2]
    for _, label, _, _, ident in layout():
        if label == wanted:
            menu().Event(ident, "clicked", dbus.Int32(0, variant_level=1), dbus.UInt32(0),
                         dbus_interface=MENU)
            break
    else:
        sys.exit(4)
