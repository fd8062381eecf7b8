#!/usr/bin/env python3
"""Pages for the page-check tests, over plain HTTP or TLS, on loopback.

    page_server.py [--tls CERT KEY] [--delay SECONDS]

Prints "PORT <n>" once it listens. The pages:
  /contains   200, says "Welcome to the shop"
  /dberror    200, says "Error establishing a database connection"
  /regex      200, says "Order #12345 shipped"
  /latin1     200, ISO-8859-1 text "Caf\\xe9 ouvert" with its charset declared
  /gzip       200, "Welcome to the shop" gzip-compressed, whatever the client asked for
  /chunked    200, chunked, "Welcome to the shop" split across chunks
  /big        200, 12 MiB of filler with "Welcome to the shop" only after the first 11 MiB
  /onemib     200, 1 MiB of filler with "Welcome to the shop" at the end
  /tenmib     200, 10 MiB of filler with "Welcome to the shop" at the end
  /empty      200, no body
  /error500   500, says "Welcome to the shop" on its error page
  /to/<code>?<location>   a redirect with that status to the location, relative or absolute
  /hops/<n>   n redirects in a row (relative), then /contains
  /loop       a redirect to itself
  /deflate-raw, /deflate-zlib   "Welcome to the shop" under Content-Encoding: deflate, without and
              with zlib's header
  /br         Content-Encoding: br, bytes no one asked for
  /short      Content-Length 5053, only the first 53 bytes, then the connection closes
  /chunk-cut  chunked, "Welcome to the shop" in its chunks, then the connection closes before the
              last chunk
  /bom16      UTF-16LE with a byte-order mark, no charset declared
  /meta-latin1, /meta-equiv   ISO-8859-1 "Caf\xe9 ouvert", declared only in <meta charset> or
              <meta http-equiv="Content-Type">
Every answer waits --delay seconds first (0 unless given).
"""
import gzip
import os
import zlib
import socketserver
import ssl
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "common", "peers"))
from peer_http import read_request, say  # noqa: E402

WELCOME = b"<html><body><p>Welcome to the shop</p></body></html>\n"
_raw = zlib.compressobj(wbits=-15)
RAW_DEFLATE = _raw.compress(WELCOME) + _raw.flush()
FILLER_LINE = b"<p>" + b"lorem ipsum dolor sit amet " * 3 + b"</p>\n"


def filler(size, tail):
    body = bytearray()
    while len(body) < size - len(tail):
        body += FILLER_LINE
    return bytes(body[: size - len(tail)]) + tail


PAGES = {
    "/contains": (200, {"Content-Type": "text/html"}, WELCOME),
    "/dberror": (200, {"Content-Type": "text/html"},
                 b"<html><body><h1>Error establishing a database connection</h1></body></html>\n"),
    "/regex": (200, {"Content-Type": "text/plain"}, b"Order #12345 shipped\n"),
    "/latin1": (200, {"Content-Type": "text/html; charset=iso-8859-1"},
                b"<html><body>Caf\xe9 ouvert</body></html>\n"),
    "/gzip": (200, {"Content-Type": "text/html", "Content-Encoding": "gzip"}, gzip.compress(WELCOME)),
    "/empty": (200, {"Content-Type": "text/html"}, b""),
    "/error500": (500, {"Content-Type": "text/html"}, WELCOME),
    "/deflate-raw": (200, {"Content-Type": "text/html", "Content-Encoding": "deflate"}, RAW_DEFLATE),
    "/deflate-zlib": (200, {"Content-Type": "text/html", "Content-Encoding": "deflate"}, zlib.compress(WELCOME)),
    "/br": (200, {"Content-Type": "text/html", "Content-Encoding": "br"}, b"\x1b\x35\x00\xf8\x25" * 20),
    "/bom16": (200, {"Content-Type": "text/html"},
               b"\xff\xfe" + "<html><body><p>Welcome to the shop</p></body></html>\n".encode("utf-16-le")),
    "/meta-latin1": (200, {"Content-Type": "text/html"},
                     b'<html><head><meta charset="iso-8859-1"></head><body>Caf\xe9 ouvert</body></html>\n'),
    "/meta-equiv": (200, {"Content-Type": "text/html"},
                    b'<html><head><meta http-equiv="Content-Type" content="text/html; charset=iso-8859-1">'
                    b"</head><body>Caf\xe9 ouvert</body></html>\n"),
}
LAZY = {
    "/big": lambda: filler(12 * 1024 * 1024, WELCOME),
    "/onemib": lambda: filler(1024 * 1024, WELCOME),
    "/tenmib": lambda: filler(10 * 1024 * 1024, WELCOME),
}
CACHE = {}
DELAY = 0.0


class Handler(socketserver.StreamRequestHandler):
    def handle(self):
        path = read_request(self.rfile)
        if path is None:
            return
        if DELAY:
            time.sleep(DELAY)
        try:
            if path == "/chunked":
                self.chunked()
                return
            if self.special(path):
                return
            if path in LAZY:
                if path not in CACHE:
                    CACHE[path] = LAZY[path]()
                code, fields, body = 200, {"Content-Type": "text/html"}, CACHE[path]
            else:
                code, fields, body = PAGES.get(path, (404, {"Content-Type": "text/plain"}, b"not here\n"))
            head = "HTTP/1.1 %d %s\r\n" % (code, "OK" if code == 200 else "Error")
            for k, v in fields.items():
                head += "%s: %s\r\n" % (k, v)
            head += "Content-Length: %d\r\nConnection: close\r\n\r\n" % len(body)
            self.wfile.write(head.encode() + body)
        except OSError:
            pass

    def redirect(self, code, location):
        self.wfile.write(b"HTTP/1.1 %d Moved\r\nLocation: %s\r\nContent-Type: text/html\r\n"
                         b"Content-Length: 22\r\nConnection: close\r\n\r\n<p>Moved elsewhere</p>" %
                         (code, location.encode("latin-1")))

    def special(self, path):
        """The pages whose answer is not one fixed body; False for any other path."""
        if path.startswith("/to/"):
            code, _, location = path[4:].partition("?")
            self.redirect(int(code), location)
        elif path.startswith("/hops/"):
            left = int(path[6:])
            self.redirect(302, "/hops/%d" % (left - 1) if left > 1 else "/contains")
        elif path == "/loop":
            self.redirect(301, "/loop")
        elif path == "/short":
            self.wfile.write(b"HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: 5053\r\n"
                             b"Connection: close\r\n\r\n" + (b"<p>Welcome to the shop</p>" + b"x" * 40)[:53])
        elif path == "/chunk-cut":
            self.wfile.write(b"HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nTransfer-Encoding: chunked\r\n"
                             b"Connection: close\r\n\r\n")
            self.wfile.write(b"%x\r\n%s\r\n" % (len(WELCOME), WELCOME))
        else:
            return False
        self.wfile.flush()
        return True

    def chunked(self):
        self.wfile.write(b"HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nTransfer-Encoding: chunked\r\n"
                         b"Connection: close\r\n\r\n")
        for piece in (b"<html><body><p>Welc", b"ome to t", b"he shop</p></body></html>\n"):
            self.wfile.write(b"%x\r\n%s\r\n" % (len(piece), piece))
            self.wfile.flush()
            time.sleep(0.02)
        self.wfile.write(b"0\r\n\r\n")


class Server(socketserver.ThreadingTCPServer):
    allow_reuse_address = True
    daemon_threads = True


args = sys.argv[1:]
tls = None
if "--tls" in args:
    i = args.index("--tls")
    tls = (args[i + 1], args[i + 2])
if "--delay" in args:
    DELAY = float(args[args.index("--delay") + 1])

with Server(("127.0.0.1", 0), Handler) as server:
    if tls:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(tls[0], tls[1])
        server.socket = context.wrap_socket(server.socket, server_side=True)
    say("PORT %d" % server.server_address[1])
    server.serve_forever()
