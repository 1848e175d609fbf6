#!/usr/bin/env python3
"""A Python host that breaks the rule of one call at a time: 8 threads ask for reports against 3 configuration files
at once for a few seconds. The library runs overlapping calls one after another, so every answer must belong to its
own request (the report's title line repeats the request's kind and arguments, one of which is unique per call) and
every log line to its own configuration file's station. Leaves without CloseMonitor and without unloading the
library, with the worker still running.

    threads_host.py --lib liborbelin.so.7 --relayhub relayhub [--seconds 3]
"""

import argparse
import os
import sys
import threading
import time

import orbelin as orb
from relayhub import RelayHub

THREADS = 8
STATIONS = ["Bar1", "Bar2", "Hall"]


def requests(thread, n):
    """The n-th request of a thread: kind, arguments and the title line its answer must start with."""
    unique = b"thread %d call %d" % (thread, n)
    choice = (thread + n) % 4
    if choice == 0:
        return 18, [orb.text(b"Bar%d" % thread), orb.short_text(unique)], b"rkSendMessage\tBar%d\t%s" % (thread, unique)
    if choice == 1:
        return 2, [orb.integer(1 + n % 3)], b"rkOrders\t%d" % (1 + n % 3)
    if choice == 2:
        return 22, [orb.int64(1 + n % 3)], b"rkHallTblPosBinArray\t%d" % (1 + n % 3)
    return 9, [orb.integer(1 + thread)], b"rkOrder\t%d" % (1 + thread)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--lib", required=True)
    parser.add_argument("--relayhub", required=True)
    parser.add_argument("--seconds", type=float, default=3)
    a = parser.parse_args()
    errors = []
    # The hub is stopped however this ends: left running, it would hold the test driver's output open.
    with RelayHub(a.relayhub) as hub:
        configs = [hub.config(s + ".ini", s) for s in STATIONS]
        lib = orb.Library(a.lib)
        calls = [0] * len(configs)
        counted = threading.Lock()
        end = time.monotonic() + a.seconds

        def run(thread):
            n = 0
            while time.monotonic() < end and len(errors) < 10:
                which = (thread * 7 + n) % len(configs)
                kind, values, title = requests(thread, n)
                r = lib.report(configs[which], kind, values)
                lines = r.text.split(b"\n")
                if r.reason or r.raised or lines[0] != title:
                    errors.append("thread %d call %d: %r for %r" % (thread, n, r, title))
                elif kind == 22 and r.code != len(lines) - 3:
                    errors.append("thread %d call %d: code %d for %d tables" % (thread, n, r.code, len(lines) - 3))
                elif kind != 22 and r.code != 0:
                    errors.append("thread %d call %d: code %d" % (thread, n, r.code))
                with counted:
                    calls[which] += 1
                n += 1

        threads = [threading.Thread(target=run, args=(t,)) for t in range(THREADS)]
        for t in threads:
            t.start()
        for t in threads:
            t.join()
        for e in errors:
            print("FAILED:", e)

        # Each call's two trace lines went to its own file, with its own context's station; the first call of each
        # file added the two lines of its connect step.
        for station, config, count in zip(STATIONS, configs, calls):
            lines = open(os.path.splitext(config)[0] + ".log", "rb").read().decode("latin-1").splitlines()
            foreign = [line for line in lines if "RPCGetMonReport" in line and (": %s " % station) not in line]
            if foreign or len(lines) != 2 * count + 2 or count == 0:
                errors.append("%s: %d calls, %d log lines, %d of other stations" % (station, count, len(lines),
                                                                                    len(foreign)))
                print("FAILED:", errors[-1])
        print("%d calls" % sum(calls), flush=True)
        if hub.stop() != 0:
            errors.append("relayhub did not stop cleanly")
    print("%d checks failed" % len(errors) if errors else "all checks passed", flush=True)
    sys.exit(1 if errors else 0)


if __name__ == "__main__":
    main()
