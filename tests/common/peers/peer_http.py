"""What the loopback web servers of the tests share: their lines to the test, and the request read.

A server in another folder imports it after putting this folder on sys.path.
"""
import sys


def say(line):
    sys.stdout.write(line + "\n")
    sys.stdout.flush()


def read_request(rfile):
    """Reads a request's line and header; its path ("/" when it names none), None on a closed connection."""
    first = rfile.readline(65536)
    if not first:
        return None
    while True:
        line = rfile.readline(65536)
        if not line or line in (b"\r\n", b"\n"):
            break
    parts = first.split()
    return parts[1].decode("latin-1") if len(parts) > 1 else "/"
