"""The private desktop the script tests start the monitor in: its own folders, X server, session bus,
accessibility bus and compositor, each ended (with everything it started) when the test ends.

Every wait is bounded; a peer that does not come up fails the test with what it said.
"""
import os
import shutil
import signal
import socket
import subprocess
import tempfile
import time


class Failed(Exception):
    pass


def wait_for(what, check, seconds=15.0, step=0.05):
    """Polls `check` until it gives something true, at most `seconds`; the value it gave."""
    deadline = time.monotonic() + seconds
    while True:
        value = check()
        if value:
            return value
        if time.monotonic() > deadline:
            raise Failed(f"gave up waiting for {what} after {seconds:g} s")
        time.sleep(step)


def refusing_address():
    """A loopback address with nothing listening: a check of it finds the server down."""
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        port = s.getsockname()[1]
    return f"http://127.0.0.1:{port}/"


class Session:
    """A sandbox of folders, and the peers started in it; `close()` ends them all and removes it."""

    def __init__(self, bin_dir):
        self.bin_dir = bin_dir
        self.root = tempfile.mkdtemp(prefix="tavisent-a11y-")
        self.procs = []
        self.env = {
            "PATH": "/usr/bin:/bin",
            "HOME": self.path("home"),
            "XDG_CONFIG_HOME": self.path("config"),
            "XDG_STATE_HOME": self.path("state"),
            "XDG_CACHE_HOME": self.path("cache"),
            "XDG_DATA_HOME": self.path("data"),
            "XDG_RUNTIME_DIR": self.path("runtime"),
            "GSETTINGS_BACKEND": "memory",
            "NO_AT_BRIDGE": "0",
            "LANG": "C.UTF-8",
        }
        for folder in ("home", "config", "state", "cache", "data", "runtime", "program"):
            os.makedirs(self.path(folder), mode=0o700, exist_ok=True)
        # The program's own folder: the monitor, its components and its parts, as installed beside it.
        for name in os.listdir(bin_dir):
            if name == "Tavisent" or name.endswith((".dll", ".ocx", ".so")):
                shutil.copy2(os.path.join(bin_dir, name), self.path("program"))

    def path(self, *parts):
        return os.path.join(self.root, *parts)

    def start(self, argv, env=None, **kw):
        """Starts a peer in a process group of its own, so what it starts ends with it."""
        p = subprocess.Popen(argv, env={**self.env, **(env or {})}, start_new_session=True, **kw)
        self.procs.append(p)
        return p

    def end(self, p, seconds=5.0):
        if p.poll() is None:
            try:
                os.killpg(p.pid, signal.SIGTERM)
            except ProcessLookupError:
                pass
            try:
                p.wait(seconds)
            except subprocess.TimeoutExpired:
                os.killpg(p.pid, signal.SIGKILL)
                p.wait(seconds)
        # Whatever the peer left in its group goes too.
        try:
            os.killpg(p.pid, signal.SIGKILL)
        except (ProcessLookupError, PermissionError):
            pass

    def close(self):
        for p in reversed(self.procs):
            self.end(p)
        shutil.rmtree(self.root, ignore_errors=True)

    # ---- the peers ----

    def x_server(self):
        """Xvfb on a display number it chooses itself; started again when another server took the
        number meanwhile."""
        for _ in range(3):
            p = self._x_server()
            try:
                wait_for("the X server", lambda: p.poll() is not None or subprocess.run(
                    ["xdpyinfo"], env=self.env, capture_output=True, timeout=5).returncode == 0, seconds=10)
            except Failed:
                pass
            if p.poll() is None and subprocess.run(["xdpyinfo"], env=self.env, capture_output=True,
                                                   timeout=5).returncode == 0:
                return p
            self.end(p)
        raise Failed("Xvfb did not start")

    def _x_server(self):
        read, write = os.pipe()
        p = self.start(["Xvfb", "-displayfd", str(write), "-nolisten", "tcp", "-screen", "0", "1280x1024x24"],
                       pass_fds=(write,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write)
        number = b""
        deadline = time.monotonic() + 15
        while not number.endswith(b"\n"):
            if time.monotonic() > deadline or p.poll() is not None:
                raise Failed("Xvfb did not start")
            chunk = os.read(read, 16)
            if not chunk:
                raise Failed("Xvfb did not say its display")
            number += chunk
        os.close(read)
        self.env["DISPLAY"] = ":" + number.decode().strip()
        return p

    def session_bus(self):
        """A session bus of the test's own; nothing reaches the caller's."""
        address = "unix:path=" + self.path("runtime", "bus")
        p = self.start(["dbus-daemon", "--session", "--nofork", "--address=" + address],
                       stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        wait_for("the session bus", lambda: os.path.exists(self.path("runtime", "bus")) or p.poll() is not None)
        if p.poll() is not None:
            raise Failed("dbus-daemon: " + p.stderr.read().decode())
        self.env["DBUS_SESSION_BUS_ADDRESS"] = address
        return p

    def accessibility_bus(self):
        """at-spi's bus launcher on the session bus: it starts the accessibility bus and the registry."""
        p = self.start(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"],
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

        def answering():
            r = subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus", "/org/a11y/bus",
                                "org.a11y.Bus.GetAddress"], env=self.env, capture_output=True, timeout=5)
            return r.returncode == 0 and b"unix:" in r.stdout
        wait_for("the accessibility bus", answering)
        return p

    def monitor(self, env=None, args=()):
        """The monitor from the sandbox's program folder, read by screen readers."""
        return self.start([self.path("program", "Tavisent"), *args],
                          env={"QT_ACCESSIBILITY": "1", "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1", **(env or {})},
                          stdout=subprocess.PIPE, stderr=subprocess.STDOUT)

    def settings(self, text):
        os.makedirs(self.path("config", "Tavisent"), exist_ok=True)
        with open(self.path("config", "Tavisent", "Tavisent.ini"), "w", encoding="utf-8") as f:
            f.write(text)

    def read_settings(self):
        with open(self.path("config", "Tavisent", "Tavisent.ini"), encoding="utf-8") as f:
            return f.read()
