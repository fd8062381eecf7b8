#!/usr/bin/env python3
"""Tavisent --check beside check_http and curl -sL on the same loopback pages.

    bench/headless/run_check_bench.py BIN_DIR [ROUNDS]

Starts the page server of the page-check tests, then times, interleaved, ROUNDS runs (50 unless given)
of each pair, wall clock from the process's start to its end:
  - Tavisent --check on /contains (no rule) beside check_http -H 127.0.0.1 -p PORT -u /contains;
  - Tavisent --check with a content rule on /to/301?/contains (one redirect followed) beside
    curl -sL on the same address.
Prints the medians and their ratios.
"""
import os
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SERVER = os.path.join(HERE, "..", "..", "tests", "monitor", "job", "peers", "page_server.py")
CHECK_HTTP = "/usr/lib/nagios/plugins/check_http"


def timed(argv):
    start = time.perf_counter()
    subprocess.run(argv, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)
    return (time.perf_counter() - start) * 1000.0


def settings(folder, name, address, rule):
    path = os.path.join(folder, name)
    with open(path, "w", encoding="utf-8") as f:
        f.write("[Settings]\nWebSite=%s\n[Options]\n%s\n" % (address, rule))
    return path


def main():
    bin_dir = sys.argv[1]
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 50
    tavisent = os.path.join(bin_dir, "Tavisent")
    server = subprocess.Popen([sys.executable, SERVER], stdout=subprocess.PIPE, text=True)
    try:
        port = server.stdout.readline().split()[1]
        base = "http://127.0.0.1:%s" % port
        with tempfile.TemporaryDirectory() as folder:
            plain = settings(folder, "plain.ini", base + "/contains", "")
            moved = settings(folder, "moved.ini", base + "/to/301?/contains", "MustContain=Welcome")
            pairs = {
                "plain page: Tavisent --check vs check_http": (
                    [tavisent, "--check", "--settings", plain],
                    [CHECK_HTTP, "-H", "127.0.0.1", "-p", port, "-u", "/contains"]),
                "one redirect, content rule: Tavisent --check vs curl -sL": (
                    [tavisent, "--check", "--settings", moved],
                    ["curl", "-sL", "-o", "/dev/null", base + "/to/301?/contains"]),
            }
            for name, (ours, theirs) in pairs.items():
                timed(ours)
                timed(theirs)
                a, b = [], []
                for _ in range(rounds):
                    a.append(timed(ours))
                    b.append(timed(theirs))
                ma, mb = statistics.median(a), statistics.median(b)
                print("%s: %.1f ms vs %.1f ms, ratio %.2f (median of %d, interleaved)" % (name, ma, mb, ma / mb, rounds))
    finally:
        server.kill()
        server.wait()


main()
