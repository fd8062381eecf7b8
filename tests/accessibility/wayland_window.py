#!/usr/bin/python3
"""The window under a Wayland compositor of the test's own (weston's headless back end, in a private
runtime folder), with Qt's Wayland plugin: it maps, its app id is the desktop entry's name, "Window On
Top" is greyed and says why (read through AT-SPI on a private bus), a saved "on top" does not take the
window down and up again, and the place saved at close is the one loaded. What the client says to
the compositor is read from Wayland's own client log (WAYLAND_DEBUG=1).

Usage: wayland_window.py <folder of the built programs> <the desktop entry>
"""
import os
import re
import subprocess
import sys

from peers import Failed, Session, refusing_address, wait_for

# Far off any screen: on X11 the window is brought onto the screen and that place saved; here the
# compositor places it, and the place the user had stays as it was.
# The site refuses and the alert shows its local message, which asks for the window on top and then
# not: the window stays the one toplevel it was.
SAVED = "[Window]\nX=90000\nY=45000\n\n[Settings]\nAppOnTop={on_top}\nDisplayMessage=1\nWebSite={site}\n"


def compositor(session):
    socket = "tavisent-weston"
    p = session.start(["weston", "--backend=headless-backend.so", "--socket=" + socket, "--idle-time=0",
                       "--width=1280", "--height=1024"],
                      stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    wait_for("weston's socket", lambda: os.path.exists(session.path("runtime", socket)) or p.poll() is not None)
    if p.poll() is not None:
        raise Failed("weston: " + p.stderr.read().decode(errors="replace"))
    session.env.pop("DISPLAY", None)
    session.env["WAYLAND_DISPLAY"] = socket
    return p


def run_once(session, pyatspi, on_top, failures, app_id):
    session.settings(SAVED.format(on_top=on_top, site=refusing_address()))
    log_path = session.path("client-%s.log" % on_top)
    with open(log_path, "wb") as log:
        monitor = session.start([session.path("program", "Tavisent")],
                                env={"QT_QPA_PLATFORM": "wayland", "WAYLAND_DEBUG": "1", "QT_ACCESSIBILITY": "1",
                                     "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1"},
                                stdout=log, stderr=subprocess.STDOUT)

    def client_log():
        with open(log_path, encoding="utf-8", errors="replace") as f:
            return f.read()

    # It maps: the toplevel's first configure acknowledged and a buffer attached to its surface.
    def mapped():
        text = client_log()
        if monitor.poll() is not None:
            raise Failed("the monitor ended under weston:\n" + text[-3000:])
        return "ack_configure" in text and re.search(r"wl_surface@\d+\.attach\(wl_buffer@\d+", text)
    wait_for("the window to map under weston", mapped, seconds=30)

    text = client_log()
    ids = re.findall(r'xdg_toplevel@\d+\.set_app_id\("([^"]*)"\)', text)
    if ids != [app_id]:
        failures.append(f"on top {on_top}: the app ids set are {ids}, not ['{app_id}']")

    # "Window On Top", as a screen reader reads it: greyed, and its tip says why.
    desktop = pyatspi.Registry.getDesktop(0)

    def control(role, name):
        for i in range(desktop.childCount):
            a = desktop.getChildAtIndex(i)
            if a is None or a.name != "Tavisent":
                continue
            stack = [a]
            while stack:
                n = stack.pop()
                for j in range(n.childCount):
                    c = n.getChildAtIndex(j)
                    if c is None:
                        continue
                    if c.getRoleName() == role and c.name == name:
                        return c
                    stack.append(c)
        return None
    box = wait_for("'Window On Top' on the accessibility bus", lambda: control("check box", "Window On Top"),
                   seconds=20)
    state = box.getState()
    if state.contains(pyatspi.STATE_ENABLED) or state.contains(pyatspi.STATE_SENSITIVE):
        failures.append(f"on top {on_top}: 'Window On Top' can be ticked under Wayland")
    if "Wayland" not in (box.description or ""):
        failures.append(f"on top {on_top}: its tip is '{box.description}'")
    if state.contains(pyatspi.STATE_CHECKED) != (on_top == 1):
        failures.append(f"on top {on_top}: the box does not show the saved choice")

    main_toplevel = re.search(r"get_toplevel\(new id xdg_toplevel@(\d+)\)", client_log()).group(1)
    control("push button", "Start").queryAction().doAction(0)
    # The local message comes up as a toplevel of its own; OK closes it.
    ok = wait_for("the alert's local message", lambda: control("push button", "OK"), seconds=20)
    ok.queryAction().doAction(0)
    wait_for("the local message to go", lambda: control("push button", "OK") is None, seconds=10)
    if re.search(rf"xdg_toplevel@{main_toplevel}\.destroy\(", client_log()):
        failures.append(f"on top {on_top}: the alert's 'on top' took the window down")

    session.end(monitor, seconds=15)
    if monitor.returncode not in (0, -15):
        failures.append(f"on top {on_top}: the monitor ended with {monitor.returncode}")
    text = client_log()
    # A flag change would have taken the toplevel down and made a new one.
    made = re.findall(r"get_toplevel\(new id xdg_toplevel@(\d+)\)", text)
    if made.count(main_toplevel) != 1 or len(made) != 2:
        failures.append(f"on top {on_top}: toplevels made {made}; the window's is {main_toplevel}")
    offered = "xdg_activation_v1" in text
    print(f"on top {on_top}: mapped, app id {ids}; the compositor "
          f"{'offers' if offered else 'does not offer'} xdg-activation", flush=True)

    saved = session.read_settings()
    for key, value in (("X", "90000"), ("Y", "45000")):
        if not re.search(rf"^{key}={value}$", saved, re.M):
            failures.append(f"on top {on_top}: the saved place changed: {saved}")


def main(bin_dir, desktop_entry):
    # The compositor matches a window to its desktop entry by the entry's file name.
    app_id = os.path.basename(desktop_entry)[: -len(".desktop")]
    session = Session(bin_dir)
    try:
        session.session_bus()
        session.accessibility_bus()
        compositor(session)
        os.environ.update(session.env)
        import pyatspi  # noqa: E402  (finds the accessibility bus through the session bus)
        failures = []
        for on_top in (0, 1):
            run_once(session, pyatspi, on_top, failures, app_id)
        if failures:
            raise Failed("\n".join(failures))
        print("the window maps under Wayland as its desktop entry, with the limits said", flush=True)
    finally:
        session.close()


if __name__ == "__main__":
    try:
        main(sys.argv[1], sys.argv[2])
    except Failed as e:
        print("FAILED: " + str(e), flush=True)
        sys.exit(1)
