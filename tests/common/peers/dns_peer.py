#!/usr/bin/env python3
"""A DNS server on 127.0.0.1 port 53 that does what the network's resolver does when it is in trouble.

    dns_peer.py MODE

MODE  drop      reads every query and never answers (the resolver is down or unreachable)
      servfail  answers every query with SERVFAIL (the resolver fails for now)
      refused   answers every query with REFUSED (the resolver will not serve us)
      nxdomain  answers every query with NXDOMAIN (the name does not exist: the definite answer)

Prints "READY" once it listens and "QUERY <name>" for every query.
"""
import socket
import sys

RCODES = {"servfail": 2, "nxdomain": 3, "refused": 5}


def question_name(packet):
    labels, i = [], 12
    while i < len(packet) and packet[i] != 0:
        n = packet[i]
        labels.append(packet[i + 1:i + 1 + n].decode("ascii", "replace"))
        i += 1 + n
    return ".".join(labels), i + 5  # past the zero label, the type and the class


def main():
    mode = sys.argv[1]
    sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    sock.bind(("127.0.0.1", 53))
    print("READY", flush=True)
    while True:
        packet, peer = sock.recvfrom(4096)
        if len(packet) < 12:
            continue
        name, end = question_name(packet)
        print("QUERY " + name, flush=True)
        if mode == "drop":
            continue
        flags = 0x8000 | (packet[2] & 0x01) << 8 | 0x0080 | RCODES[mode]  # QR, RD copied, RA, rcode
        header = packet[0:2] + flags.to_bytes(2, "big") + b"\x00\x01\x00\x00\x00\x00\x00\x00"
        sock.sendto(header + packet[12:end], peer)


if __name__ == "__main__":
    main()
