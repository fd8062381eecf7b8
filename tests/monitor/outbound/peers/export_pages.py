#!/usr/bin/env python3
"""Pages for the export tests, on loopback, answered as an ordinary web server would.

    export_pages.py

Prints "PORT <n>" once it listens, and "REQUEST <path> <accept-encoding>" for each request. The pages:
  /welcome         200, "Welcome to the shop"
  /dberror         200, "Error establishing a database connection"
  /order           200, "Order #12345 shipped"
  /upper           200, "WELCOME TO THE SHOP"
  /gzip            200, "Welcome to the shop", gzip-compressed when the client asks for gzip
  /gzip-always     200, "Welcome to the shop", gzip-compressed whatever the client asked for
  /moved           301 to /welcome, with a little page of its own
  /moved-to-error  302 to /dberror
  /a%20b           200, "Welcome to the shop" (a path with an escaped blank)
  /missing         404
  /error500        500, "Welcome to the shop" on its error page
  /slow            200, "Welcome to the shop" after 1.5 s
"""
import gzip
import socketserver
import sys
import time

WELCOME = b"<html><body><p>Welcome to the shop</p></body></html>\n"
MOVED = b"<html><body>Moved</body></html>\n"
PAGES = {
    "/welcome": (200, "OK", {}, WELCOME),
    "/dberror": (200, "OK", {}, b"<html><body><h1>Error establishing a database connection</h1></body></html>\n"),
    "/order": (200, "OK", {}, b"Order #12345 shipped\n"),
    "/upper": (200, "OK", {}, b"<html><body>WELCOME TO THE SHOP</body></html>\n"),
    "/moved": (301, "Moved Permanently", {"Location": "/welcome"}, MOVED),
    "/moved-to-error": (302, "Found", {"Location": "/dberror"}, MOVED),
    "/a%20b": (200, "OK", {}, WELCOME),
    "/error500": (500, "Internal Server Error", {}, WELCOME),
    "/slow": (200, "OK", {}, WELCOME),
}


def say(line):
    sys.stdout.write(line + "\n")
    sys.stdout.flush()


class Handler(socketserver.StreamRequestHandler):
    def handle(self):
        first = self.rfile.readline(65536)
        if not first:
            return
        fields = {}
        while True:
            line = self.rfile.readline(65536)
            if not line or line in (b"\r\n", b"\n"):
                break
            name, _, value = line.decode("latin-1").partition(":")
            fields[name.strip().lower()] = value.strip()
        parts = first.split()
        path = parts[1].decode("latin-1") if len(parts) > 1 else "/"
        accept = fields.get("accept-encoding", "")
        say("REQUEST %s %s" % (path, accept or "-"))
        code, reason, head, body = PAGES.get(path, (404, "Not Found", {}, b"not here\n"))
        head = dict(head)
        if path == "/slow":
            time.sleep(1.5)
        if path == "/gzip-always":
            code, reason, body = 200, "OK", gzip.compress(WELCOME)
            head["Content-Encoding"] = "gzip"
        if path == "/gzip":
            code, reason, body = 200, "OK", WELCOME
            if "gzip" in accept:
                head["Content-Encoding"] = "gzip"
                body = gzip.compress(WELCOME)
        out = "HTTP/1.1 %d %s\r\nContent-Type: text/html\r\nContent-Length: %d\r\n" % (code, reason, len(body))
        for k, v in head.items():
            out += "%s: %s\r\n" % (k, v)
        try:
            self.wfile.write((out + "Connection: close\r\n\r\n").encode() + body)
        except OSError:
            pass


class Server(socketserver.ThreadingTCPServer):
    allow_reuse_address = True
    daemon_threads = True


with Server(("127.0.0.1", 0), Handler) as server:
    say("PORT %d" % server.server_address[1])
    server.serve_forever()
