#!/usr/bin/env python3
"""A listener on 127.0.0.1 whose accept queue is full: it never accepts, and the kernel drops every
further connection attempt unanswered, as with a server machine that is switched off.

    dropping_listener.py

Prints "PORT <n>" once the queue is full, then waits until it is killed.
"""
import select
import socket
import time

listener = socket.socket()
listener.bind(("127.0.0.1", 0))
listener.listen(0)
port = listener.getsockname()[1]
fillers = []
while True:
    filler = socket.socket()
    filler.setblocking(False)
    try:
        filler.connect(("127.0.0.1", port))
    except BlockingIOError:
        pass
    _, writable, _ = select.select([], [filler], [], 0.5)
    if writable and filler.getsockopt(socket.SOL_SOCKET, socket.SO_ERROR) == 0:
        fillers.append(filler)
        continue
    filler.close()  # left unanswered: the queue is full
    break
print("PORT %d" % port, flush=True)
while True:
    time.sleep(3600)
