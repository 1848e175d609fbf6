#!/usr/bin/env python3
"""A Python host that forks with the library loaded and its worker running, as multiprocessing does by default on
Linux: pool workers forked while another thread of the parent is inside GetReport, and a plain os.fork child that
closes the monitor and leaves through the exit handlers. Every child must get answers of its own (the report's title
line repeats the request's unique argument), over a connection of its own, at once; the parent goes on working.

    fork_host.py --lib liborbelin.so.7 --relayhub relayhub
"""

import argparse
import ctypes
import multiprocessing
import os
import sys
import threading

import orbelin as orb
from relayhub import RelayHub

lib = None
config = None


def message(tag):
    """A report whose answer carries `tag`: rkSendMessage stores the message and repeats it in its title."""
    r = lib.report(config, 18, [orb.text(b"Bar2"), orb.char_ptr(tag)])
    title = r.text.split(b"\n")[0]
    ok = (r.code, r.reason, r.raised, title) == (0, "", False, b"rkSendMessage\tBar2\t" + tag)
    return ok, "%r -> %r" % (tag, r)


def child_reports(n):
    """In a pool worker: a few reports of its own."""
    problems = []
    for i in range(5):
        ok, what = message(b"pid %d job %d call %d" % (os.getpid(), n, i))
        if not ok:
            problems.append(what)
    return problems


def main():
    global lib, config
    parser = argparse.ArgumentParser()
    parser.add_argument("--lib", required=True)
    parser.add_argument("--relayhub", required=True)
    a = parser.parse_args()
    hub = RelayHub(a.relayhub)
    config = hub.config("bar.ini", "Bar2")
    lib = orb.Library(a.lib)
    failures = []

    def check(ok, what):
        if not ok:
            failures.append(what)
            print("FAILED:", what, flush=True)

    check(*message(b"parent before forking"))  # the worker runs and the connection is kept

    # A parent thread keeps calling while the pool forks: each fork waits for the call in progress.
    stop = threading.Event()
    background = []

    def keep_calling():
        n = 0
        while not stop.is_set():
            ok, what = message(b"parent thread call %d" % n)
            if not ok:
                background.append(what)
            n += 1

    caller = threading.Thread(target=keep_calling)
    caller.start()
    with multiprocessing.get_context("fork").Pool(3) as pool:
        for problems in pool.map(child_reports, range(12)):
            for p in problems:
                check(False, "pool worker: " + p)
    stop.set()
    caller.join()
    for p in background:
        check(False, "parent thread: " + p)

    # A plain child that closes the monitor and leaves through the C library's exit, whose handlers unload the
    # library in it (Python's own would also clean up the server's folder, which the parent still uses).
    pid = os.fork()
    if pid == 0:
        ok, what = message(b"plain child")
        lib.CloseMonitor()
        r = lib.report(config, 19)
        closed = r.code == 1 and r.reason == "the monitor is closed"
        if not ok or not closed:
            print("FAILED in the child:", what, r, flush=True)
        ctypes.CDLL(None).exit(0 if ok and closed else 1)
    _, status = os.waitpid(pid, 0)
    check(os.WIFEXITED(status) and os.WEXITSTATUS(status) == 0, "the plain child ended with status %d" % status)

    # The parent's own monitor is untouched by its children's.
    check(*message(b"parent after the children"))
    if hub.stop() != 0:
        check(False, "relayhub did not stop cleanly")
    hub.folder.cleanup()
    print("%d checks failed" % len(failures) if failures else "all checks passed", flush=True)
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
