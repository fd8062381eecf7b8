#!/usr/bin/python3
"""Takes the Secret Service's name on the session bus and never answers a call on it: a secret store
that hangs. Ends by itself once the process that started it has gone."""
import os
import time

import dbus

parent = os.getppid()
bus = dbus.SessionBus()
bus.request_name("org.freedesktop.secrets", dbus.bus.NAME_FLAG_DO_NOT_QUEUE)
print("READY", flush=True)
# No main loop: calls to the name wait unanswered in the connection's queue.
while os.getppid() == parent:
    time.sleep(0.2)
