#!/usr/bin/env python3
"""A real SMTP server (aiosmtpd) on loopback that keeps every message it accepts.

    smtp_peer.py HOST PORT FOLDER [DATA_DELAY_SECONDS]

Each accepted message is written to FOLDER as <n>.eml (the bytes as received) with <n>.rcpt (one
recipient a line) beside it; "READY" is printed once the server listens, and after each message
"ACCEPTED <n> <seconds since the epoch>" (taken just before the server's answer to the data) and
"MESSAGE <n>". DATA_DELAY_SECONDS holds back the answer to the end of each message's data.
"""
import asyncio
import os
import sys
import time

from aiosmtpd.controller import Controller

HOST, PORT, FOLDER = sys.argv[1], int(sys.argv[2]), sys.argv[3]
DELAY = float(sys.argv[4]) if len(sys.argv) > 4 else 0.0


class Keeper:
    def __init__(self):
        self.count = 0

    async def handle_DATA(self, server, session, envelope):
        if DELAY:
            await asyncio.sleep(DELAY)
        self.count += 1
        n = self.count
        with open(os.path.join(FOLDER, "%d.rcpt" % n), "w") as f:
            f.write("\n".join(envelope.rcpt_tos) + "\n")
        data = envelope.original_content or envelope.content
        tmp = os.path.join(FOLDER, "%d.tmp" % n)
        with open(tmp, "wb") as f:
            f.write(data)
        os.rename(tmp, os.path.join(FOLDER, "%d.eml" % n))
        print("ACCEPTED %d %.6f" % (n, time.time()), flush=True)
        print("MESSAGE %d" % n, flush=True)
        return "250 OK"


controller = Controller(Keeper(), hostname=HOST, port=PORT)
controller.start()
print("READY", flush=True)
try:
    while True:
        time.sleep(3600)
finally:
    controller.stop()
