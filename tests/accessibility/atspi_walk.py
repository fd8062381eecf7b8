#!/usr/bin/python3
"""The monitor as a screen reader reads it: under an X server of its own, with at-spi's accessibility
bus on a private session bus, each window (main, the hover menu, Alert Options, Load Times, About)
is walked through AT-SPI, the way Orca walks it. Every control the keyboard reaches has a name and a
role from the table; the monitor's state going down is an event on the bus.

Usage: atspi_walk.py <folder of the built programs>
"""
import os
import sys
import time

from peers import Failed, Session, refusing_address, wait_for

# The main window's controls the keyboard reaches, as (role, name); a combo box is named by the
# caption that labels it (AT-SPI's "labelled by"), its typing box by the same caption.
MAIN_WINDOW = sorted([
    ("text", "Web Address (URL)"),
    ("text", "Check WebServer every"),
    ("combo box", "Check Performance every"),
    ("text", "Check Performance every"),
    ("check box", "Sound Alert"),
    ("check box", "Window On Top"),
    ("check box", "Send alert message over the network"),
    ("text", "Computer Name"),
    ("push button", "Add to list"),
    ("push button", "Remove from list"),
    ("list", "Computer list"),
    ("check box", "Send Email Alert"),
    ("text", "Mail Server"),
    ("text", "E-Mail Addresses"),
    ("push button", "Add to list"),
    ("push button", "Remove from list"),
    ("list", "E-Mail address list"),
    ("text", "Sender"),
    ("push button", "Start"),
    ("push button", "Stop"),
])

HOVER_MENU = ["Open Log", "Delete Log", "Create Log", "Performance", "Delete P/Log", "About", "Exit"]

# The roles a control the keyboard reaches may have in the other windows: controls, a list's or a
# combo box's entries, a figure one can select and copy (a label), and a scrolled area or the chart
# (Qt's "filler", named for what it shows).
CONTROL_ROLES = {"text", "password text", "check box", "push button", "combo box", "list", "list item",
                 "spin button", "radio button", "menu item", "label", "filler"}


def main(bin_dir):
    session = Session(bin_dir)
    try:
        session.x_server()
        session.session_bus()
        session.accessibility_bus()
        os.environ.update(session.env)
        # pyatspi finds the accessibility bus through the session bus when it is first imported.
        import pyatspi  # noqa: E402
        from gi.repository import GLib  # noqa: E402
        # On a machine shared with other X servers the display chosen is now and then lost before
        # the monitor connects; the monitor is then started once more on a display of its own.
        try:
            walk(session, pyatspi, GLib)
        except Failed as e:
            if "could not connect to display" not in str(e):
                raise
            print("the X server went away before the monitor connected; once more", flush=True)
            session.end(session.procs[0])
            session.procs.pop(0)
            session.x_server()
            walk(session, pyatspi, GLib)
    finally:
        session.close()


def walk(session, pyatspi, GLib):
    monitor = session.monitor(env={"QT_QPA_PLATFORM": "xcb"})
    desktop = pyatspi.Registry.getDesktop(0)

    def app():
        for i in range(desktop.childCount):
            a = desktop.getChildAtIndex(i)
            if a is not None and a.name == "Tavisent":
                return a
        if monitor.poll() is not None:
            raise Failed("the monitor ended: " + monitor.stdout.read().decode(errors="replace"))
        return None

    def window(title_part):
        a = app()
        if a is None:
            return None
        for i in range(a.childCount):
            w = a.getChildAtIndex(i)
            # The main window by its caption whole (the About box's holds the name too), the others by part.
            name = (w.name or "") if w is not None else ""
            found = name.strip() == "Tavisent" if title_part == "Tavisent" else title_part in name
            if found and w.getState().contains(pyatspi.STATE_SHOWING):
                return w
        return None

    def descendants(node):
        out = []
        for i in range(node.childCount):
            c = node.getChildAtIndex(i)
            if c is None:
                continue
            out.append(c)
            out.extend(descendants(c))
        return out

    def said_name(node):
        """What a reader says for the control: the caption that labels it, else its own name (a combo
        box's own name is its value)."""
        for r in node.getRelationSet():
            if r.getRelationType() == pyatspi.RELATION_LABELLED_BY and r.getNTargets() > 0:
                return r.getTarget(0).name
        return node.name or ""

    def reachable(w):
        found = []
        for c in descendants(w):
            s = c.getState()
            if s.contains(pyatspi.STATE_FOCUSABLE) and s.contains(pyatspi.STATE_SHOWING):
                found.append(c)
        return found

    def press(node):
        act = node.queryAction()
        for i in range(act.nActions):
            if act.getName(i) in ("Press", "press", "click", "Click"):
                act.doAction(i)
                return
        raise Failed(f"{node.getRoleName()} '{node.name}' offers no press: "
                     + ", ".join(act.getName(i) for i in range(act.nActions)))

    def find(node, role, name):
        for c in descendants(node):
            if c.getRoleName() == role and said_name(c) == name:
                return c
        return None

    failures = []

    def check_window(label, w, table=None):
        if w.getRoleName() not in ("frame", "dialog", "window"):
            failures.append(f"{label}: the window is heard as a '{w.getRoleName()}'")
        controls = reachable(w)
        if not controls:
            failures.append(f"{label}: no control the keyboard reaches")
        got = sorted((c.getRoleName(), said_name(c)) for c in controls)
        if table is not None:
            # A list's entries are reached with the arrows, each read by its text.
            got = [(role, name) for role, name in got if role != "list item"]
        for role, name in got:
            if not name.strip():
                failures.append(f"{label}: a {role} without a name")
            if table is None and role not in CONTROL_ROLES:
                failures.append(f"{label}: '{name}' has the role '{role}'")
        if table is not None and got != table:
            failures.append(f"{label}: the controls read {got}, not {table}")
        print(f"{label}: {len(controls)} controls read", flush=True)

    main_window = wait_for("the main window on the accessibility bus", lambda: window("Tavisent"), seconds=30)
    check_window("main window", main_window, MAIN_WINDOW)

    # The status bar's panels say what they hold.
    panels = [c.name for c in descendants(main_window) if (c.name or "").startswith("State: ")]
    if panels != ["State: Not activated"]:
        failures.append(f"the state panel reads {panels}")

    # The hover menu: a button (Qt's menu button) whose press drops its entries down, each a menu item.
    title = find(main_window, "push button", "File")
    if title is None:
        failures.append("the hover menu's title is not there as a menu button")
    else:
        press(title)
        def shown_entries():
            return [c.name for c in descendants(main_window)
                    if c.getRoleName() == "menu item" and c.getState().contains(pyatspi.STATE_SHOWING)]
        try:
            wait_for("the hover menu's entries", lambda: all(e in shown_entries() for e in HOVER_MENU), seconds=10)
        except Failed:
            failures.append(f"the hover menu shows {shown_entries()}, not {HOVER_MENU}")

        # About, from its entry: the box's controls too.
        about_entry = find(main_window, "menu item", "About")
        press(about_entry)
        about = wait_for("the About box", lambda: window("About"), seconds=10)
        check_window("About", about)
        press(find(about, "push button", "OK"))
        wait_for("the main window back", lambda: window("Tavisent"), seconds=10)
        main_window = window("Tavisent")

    # Load Times and Alert Options come from the window's own menu, opened on a click of its free
    # surface (the X server's place of the window: no window manager here). A popped-up menu is not among
    # the application's windows on the bus; a reader meets it as its entries take the focus, and so
    # does this walk.
    context = GLib.MainContext.default()
    focused_items = []

    def on_focus(event):
        try:
            if event.detail1 == 1 and event.source.getRoleName() == "menu item":
                focused_items.append(event.source)
        except GLib.GError:
            pass  # an object gone by the time its event is read

    def pump():
        while context.pending():
            context.iteration(False)

    pyatspi.Registry.registerEventListener(on_focus, "object:state-changed:focused")
    for entry, title_part in (("Alert Options...", "Alert Options"), ("Load Times...", "Load Times")):
        def x_window():
            # The monitor's one big window; Qt's leader and helper windows are a few pixels.
            r = session_output(session, ["xdotool", "search", "--onlyvisible", "--name", "^[ ]*Tavisent$"], check=False)
            for wid in r.split():
                shape = dict(line.split("=", 1) for line in session_output(
                    session, ["xdotool", "getwindowgeometry", "--shell", wid], check=False).split())
                if int(shape.get("WIDTH", 0)) > 100:
                    return wid, int(shape["WIDTH"]), int(shape["HEIGHT"])
            return None
        x_window, width, height = wait_for("the main window on the X server", x_window, seconds=10)
        focused_items.clear()
        session_run(session, ["xdotool", "mousemove", "--window", x_window, str(width - 4), str(height // 3),
                              "click", "3"])
        # The menu holds the keyboard while it is up: Down marks its first entry, as a reader hears.
        session_run(session, ["xdotool", "key", "Down"])

        # The entry is chosen with Return once it has the focus: the reader's press would run the
        # modal Alert Options inside the call, which answers only once the box is closed.
        def marked():
            pump()
            return focused_items[-1].name if focused_items else None
        for _ in range(8):
            if wait_for("an entry of the window's menu marked", marked, seconds=10) == entry:
                break
            focused_items.clear()
            session_run(session, ["xdotool", "key", "Down"])
        if marked() != entry:
            raise Failed(f"'{entry}' is not in the window's menu")
        session_run(session, ["xdotool", "key", "Return"])
        w = wait_for(f"the {title_part} window", lambda: window(title_part), seconds=20)
        check_window(title_part, w)
        # Alert Options closes with Cancel; Load Times, a plain window, stays until the monitor ends.
        close = find(w, "push button", "Cancel")
        if close is not None:
            press(close)
            wait_for(f"the {title_part} window to close", lambda: window(title_part) is None, seconds=10)

    # The state going down is said on the bus: the state panel's name changes.
    heard = []

    def on_name(event):
        heard.append(str(event.any_data))
        heard.append(event.source.name or "")

    pyatspi.Registry.deregisterEventListener(on_focus, "object:state-changed:focused")
    pyatspi.Registry.registerEventListener(on_name, "object:property-change:accessible-name")
    address = find(main_window, "text", "Web Address (URL)")
    address.queryEditableText().setTextContents(refusing_address())
    press(find(main_window, "push button", "Start"))
    def heard_down():
        pump()
        return "State: Running in alert mode" in heard
    try:
        wait_for("the state's change on the bus", heard_down, seconds=20)
    except Failed:
        failures.append(f"no 'State: Running in alert mode' on the bus; heard {sorted(set(heard))}")
    pyatspi.Registry.deregisterEventListener(on_name, "object:property-change:accessible-name")

    session.end(monitor)
    if failures:
        raise Failed("\n".join(failures))
    print("every window read with names and roles; the state change heard", flush=True)


def session_output(session, argv, check=True):
    import subprocess
    return subprocess.run(argv, env=session.env, check=check, timeout=10, capture_output=True, text=True).stdout


def session_run(session, argv):
    import subprocess
    subprocess.run(argv, env=session.env, check=True, timeout=10)
    time.sleep(0.2)


if __name__ == "__main__":
    try:
        main(sys.argv[1])
    except Failed as e:
        print("FAILED: " + str(e), flush=True)
        sys.exit(1)
