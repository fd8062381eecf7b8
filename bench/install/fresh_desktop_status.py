#!/usr/bin/env python3
"""Writes a dpkg status file for the packages apt would put on a fresh machine.

Usage: fresh_desktop_status.py <simulated-install.txt> <status-out>
The first file holds apt-get -s's "Inst <name> (<version> ...)" lines; each named version's record
from `apt-cache dumpavail` goes into the status file marked installed, so apt's own resolver can then
tell what a further install would add to that machine.
"""
import subprocess
import sys

wanted = {}
with open(sys.argv[1], encoding="utf-8") as f:
    for line in f:
        parts = line.split()
        if len(parts) >= 3 and parts[0] == "Inst":
            wanted[parts[1]] = parts[2].lstrip("(")

avail = subprocess.run(["apt-cache", "dumpavail"], capture_output=True, text=True, check=True).stdout
keep = ("Package", "Architecture", "Version", "Multi-Arch", "Provides", "Depends", "Pre-Depends",
        "Conflicts", "Breaks", "Replaces", "Essential", "Priority", "Section")
written = set()
with open(sys.argv[2], "w", encoding="utf-8") as out:
    for stanza in avail.split("\n\n"):
        fields, current = {}, None
        for line in stanza.splitlines():
            if line[:1] in (" ", "\t") and current:
                fields[current] += "\n" + line
            elif ":" in line:
                current, value = line.split(":", 1)
                fields[current] = value.strip()
        name = fields.get("Package")
        if name in wanted and fields.get("Version") == wanted[name] and name not in written:
            written.add(name)
            out.write(f"Package: {name}\nStatus: install ok installed\n")
            for key in keep[1:]:
                if key in fields:
                    out.write(f"{key}: {fields[key]}\n")
            out.write("\n")
print(f"{len(written)} of {len(wanted)} packages marked installed", file=sys.stderr)
