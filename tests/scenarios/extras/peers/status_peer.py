#!/usr/bin/env python3
"""A loopback web server whose answer the test changes while it runs.

    status_peer.py STATUS_FILE [PORT]

Every request, whatever its path, is answered with the status line held in STATUS_FILE at that
moment ("500 Internal Server Error", "200 OK"), read afresh for each request, and a small page.
Prints "PORT <n>" once it listens (PORT 0 or none picks a free port) and "REQUEST <path> <code>"
for each request answered.
"""
import socketserver
import sys

STATUS_FILE = sys.argv[1]
PORT = int(sys.argv[2]) if len(sys.argv) > 2 else 0


def say(line):
    sys.stdout.write(line + "\n")
    sys.stdout.flush()


class Handler(socketserver.StreamRequestHandler):
    def handle(self):
        first = self.rfile.readline(65536)
        if not first:
            return
        while True:
            line = self.rfile.readline(65536)
            if not line or line in (b"\r\n", b"\n"):
                break
        parts = first.split()
        path = parts[1].decode("latin-1") if len(parts) > 1 else "/"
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
