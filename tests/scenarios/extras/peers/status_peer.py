#!/usr/bin/env python3
"""A loopback web server whose answer the test changes while it runs.

    status_peer.py STATUS_FILE [PORT]

Every request, whatever its path, is answered with the status line held in STATUS_FILE at that
moment ("500 Internal Server Error", "200 OK"), read afresh for each request, and a small page.
Prints "PORT <n>" once it listens (PORT 0 or none picks a free port) and "REQUEST <path> <code>"
for each request answered.
"""
import os
import socketserver
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "common", "peers"))
from peer_http import read_request, say  # noqa: E402

STATUS_FILE = sys.argv[1]
PORT = int(sys.argv[2]) if len(sys.argv) > 2 else 0


class Handler(socketserver.StreamRequestHandler):
    def handle(self):
        path = read_request(self.rfile)
        if path is None:
            return
        with open(STATUS_FILE, encoding="latin-1") as f:
            status = f.read().strip()
        body = ("<html><body>%s</body></html>" % status).encode("latin-1")
        head = "HTTP/1.1 %s\r\nContent-Type: text/html\r\nContent-Length: %d\r\nConnection: close\r\n\r\n" % (
            status, len(body))
        self.wfile.write(head.encode("latin-1") + body)
        say("REQUEST %s %s" % (path, status.split()[0]))


class Server(socketserver.ThreadingTCPServer):
    allow_reuse_address = True
    daemon_threads = True


with Server(("127.0.0.1", PORT), Handler) as server:
    say("PORT %d" % server.server_address[1])
    server.serve_forever()
