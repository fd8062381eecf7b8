#!/usr/bin/env python3
"""A loopback web server for the check-cycle tests.

    http_peer.py MODE [PORT [CERT KEY | INTERVAL]]

MODE  ok       answers every request: / 200 with a small page, /big 200 with a page of 1 MiB,
               /redirect 302, /missing 404, /error 500
      hang     accepts connections, reads the request and never answers
      endless  sends a status line and headers, then body bytes without end
      close    accepts connections and closes them without a word
      tls      as ok, over TLS with the certificate and key in the files CERT and KEY
      trickle  sends a status line and a header line that never ends, one byte a second
      interim  sends interim answers ("100 Continue") without end, one every INTERVAL seconds
               (0.25 unless given), and never the real one
      flood    sends interim answers without end, as fast as the client takes them

Prints "PORT <n>" once it listens (PORT 0 or none picks a free port), "REQUEST <path>" for each
request and, in the modes that never finish their answer, "CLOSED <bytes sent>" when the client
has gone away.
"""
import itertools
import socket
import socketserver
import ssl
import sys
import time

from peer_http import read_request, say

MODE = sys.argv[1]
PORT = int(sys.argv[2]) if len(sys.argv) > 2 else 0
INTERVAL = float(sys.argv[3]) if MODE == "interim" and len(sys.argv) > 3 else 0.25

# A page of 1 MiB, for the figures of a large page.
BIG = b"<html><body>" + b"x" * (1024 * 1024 - 26) + b"</body></html>"

PAGES = {
    "/": (200, "OK"),
    "/redirect": (302, "Found"),
    "/missing": (404, "Not Found"),
    "/error": (500, "Internal Server Error"),
}


class Handler(socketserver.StreamRequestHandler):
    def handle(self):
        if MODE == "close":
            return
        path = read_request(self.rfile)
        if path is None:
            return
        say("REQUEST " + path)
        if MODE == "hang":
            while self.rfile.read(1):
                pass
            say("CLOSED 0")
            return
        if MODE in ("trickle", "interim", "flood"):
            self.send_without_end()
            return
        if MODE == "endless":
            self.wfile.write(b"HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n"
                             b"Connection: close\r\n\r\n")
            chunk = b"x" * 65536
            sent = 0
            try:
                while True:
                    self.wfile.write(chunk)
                    sent += len(chunk)
            except OSError:
                say("CLOSED %d" % sent)
            return
        self.answer(path)

    def send_without_end(self):
        if MODE == "trickle":
            pieces = (bytes([b]) for b in itertools.chain(b"HTTP/1.1 200 OK\r\nX-Trickle: ",
                                                          itertools.repeat(ord("x"))))
            pause = 1.0
        else:
            pieces = itertools.repeat(b"HTTP/1.1 100 Continue\r\n\r\n" * (64 if MODE == "flood" else 1))
            pause = 0.0 if MODE == "flood" else INTERVAL
        sent = 0
        try:
            for piece in pieces:
                self.wfile.write(piece)
                self.wfile.flush()
                sent += len(piece)
                if pause:
                    time.sleep(pause)
        except OSError:
            say("CLOSED %d" % sent)

    def answer(self, path):
        code, reason = PAGES.get(path, (404, "Not Found"))
        body = ("<html><body>%d %s</body></html>" % (code, reason)).encode()
        if path == "/big":
            code, reason, body = 200, "OK", BIG
        head = "HTTP/1.1 %d %s\r\nContent-Type: text/html\r\nContent-Length: %d\r\n" % (code, reason, len(body))
        if code == 302:
            head += "Location: /\r\n"
        self.wfile.write((head + "Connection: close\r\n\r\n").encode() + body)


class Server(socketserver.ThreadingTCPServer):
    allow_reuse_address = True
    daemon_threads = True


with Server(("127.0.0.1", PORT), Handler) as server:
    if MODE == "tls":
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(sys.argv[3], sys.argv[4])
        server.socket = context.wrap_socket(server.socket, server_side=True)
    say("PORT %d" % server.server_address[1])
    server.serve_forever()
