#!/usr/bin/env python3
"""A small web site on loopback for the installed-program flow.

Writes the port it listens on to the file named by its first argument, and one line per request
("<path> <user agent>") to the file named by its second.
"""
import http.server
import sys

PAGE = b"<!doctype html><html><head><title>Watched site</title></head><body><p>up</p></body></html>"


class Handler(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        with open(sys.argv[2], "a", encoding="utf-8") as log:
            log.write(f"{self.path} {self.headers.get('User-Agent', '')}\n")
        self.send_response(200)
        self.send_header("Content-Type", "text/html")
        self.send_header("Content-Length", str(len(PAGE)))
        self.end_headers()
        self.wfile.write(PAGE)

    def log_message(self, *args):
        pass


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
with open(sys.argv[1] + ".part", "w", encoding="utf-8") as f:
    f.write(str(server.server_port))
import os  # noqa: E402  (the port file appears whole)

os.rename(sys.argv[1] + ".part", sys.argv[1])
server.serve_forever()
