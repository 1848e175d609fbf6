#!/usr/bin/env python3
"""A Python host of liborbelin: loads the library with ctypes, asks the demo central server for every report kind it
serves, with the arguments made by the library's helpers, checks what comes back (results, failures, a raised
error, a call the kernel refuses), releases every text and array, closes the monitor and leaves the process with the
library still loaded, as every ctypes host does. Then runs orbelin-report, a host that also exits without unloading
the library, on its normal and its error paths.

    report_host.py --lib liborbelin.so.7 --relayhub relayhub --report-tool orbelin-report
"""

import argparse
import os
import subprocess
import sys

import orbelin as orb
from relayhub import RelayHub, child_environment

failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAILED:", what, flush=True)


# The kinds the server serves, with their arguments (tools/relayhub/REPORTS.md), written with different helpers;
# each answer's title line repeats the kind's name and its arguments.
SERVED = {
    0: [], 1: [orb.integer(1)], 2: [orb.int64(1)], 3: [orb.integer(1)], 4: [orb.integer(1)], 5: [orb.integer(1)],
    6: [orb.integer(1)], 7: [orb.integer(1)], 8: [], 9: [orb.integer(1)], 10: [orb.integer(1)],
    11: [orb.integer(1)], 12: [orb.integer(1)], 13: [], 15: [orb.integer(1)], 16: [], 17: [orb.integer(1)],
    18: [orb.short_text(b"Bar2"), orb.char_ptr(b"Table 5 waits")], 19: [], 20: [orb.integer(1), orb.integer(2)],
    21: [orb.integer(1)], 22: [orb.int64(2)], 23: [orb.integer(1)],
}
HALL_PLAN = 14


def title_of(name, values):
    return "\t".join([name] + [v.decode() if isinstance(v, bytes) else str(v) for _, v in values]).encode()


def reports(lib, config, folder):
    for kind in range(24):
        name = lib.OrbReportKindName(kind).decode()
        check(lib.OrbReportKindByName(name.encode()) == kind, "kind %d is named %s both ways" % (kind, name))
        if kind == HALL_PLAN:
            # Plan 1 drawn into <folder><configuration name><number>.bmp and .jpg; the text names the JPEG.
            pictures = os.path.join(folder, "pics") + os.sep
            os.makedirs(pictures, exist_ok=True)
            r = lib.report(config, kind, [orb.integer(1), orb.integer(7), orb.text(pictures.encode())])
            check((r.code, r.text, r.reason) == (0, b"bar7.jpg", ""), "the hall plan is drawn: %r" % r)
            for name, signature in (("bar7.bmp", b"BM"), ("bar7.jpg", b"\xff\xd8\xff")):
                path = os.path.join(pictures, name)
                written = open(path, "rb").read() if os.path.exists(path) else b""
                check(written.startswith(signature) and len(written) > 1000, "%s is written: %d bytes" %
                      (name, len(written)))
            # As a host on the terminals writes paths: '\' between folders, names in the code page (Windows-1251).
            # The files land under the file system's names, UTF-8 with '/'.
            hall = "\u0437\u0430\u043b"  # "зал"
            os.makedirs(os.path.join(folder, hall), exist_ok=True)
            as_written = (folder + "\\" + hall + "\\").encode("cp1251")
            config_as_written = config.replace("/", "\\").encode("cp1251")
            r = lib.report(config_as_written, kind, [orb.integer(2), orb.integer(8), orb.text(as_written)])
            check((r.code, r.text, r.reason) == (0, b"bar8.jpg", ""), "a path written with '\\': %r" % r)
            for name in ("bar8.bmp", "bar8.jpg"):
                check(os.path.exists(os.path.join(folder, hall, name)), "%s lies in the folder %s" % (name, hall))
            continue
        values = SERVED[kind]
        r = lib.report(config, kind, values)
        lines = r.text.split(b"\n")
        check(r.reason == "" and not r.raised, "%s went through: %r" % (name, r))
        check(lines[0] == title_of(name, values), "%s answers its own request: %r" % (name, lines[0]))
        check(r.text.endswith(b"\n") and len(lines) >= 3, "%s has a title and a header line" % name)
        expected = len(lines) - 3 if kind == 22 else 0  # kind 22: the table count, from the second value
        check(r.code == expected, "%s answers code %d: %r" % (name, expected, r))
        check(expected > 0 or kind != 22, "hall plan 2 has tables")


def failures_of_the_report_path(lib, config):
    # A failed remote call answers 0 like a success; the reason tells it apart.
    r = lib.report(config, 24)
    check((r.code, r.text, r.reason) == (0, b"", "RPCGetMonReport: unknown report kind 24 (known: 0 to 23)"),
          "an unknown kind fails with the server's text, named once: %r" % r)
    r = lib.report(config, 2)
    check(r.code == 0 and r.text == b"" and "expects 1 argument" in r.reason, "a missing argument: %r" % r)

    # A value the library cannot copy raises before any request is made.
    r = lib.report(config, 2, [orb.integer(1), orb.raw_tag(orb.VK_POINTER)])
    check((r.code, r.text, r.reason, r.raised) == (orb.RESULT_RAISED, b"not implemented.", "not implemented.", True),
          "an untyped pointer raises: %r" % r)

    # The kind and 1048576 host values are one value more than a frame may hold: refused before sending.
    many = lib.OrbNewArgs(1 << 20)
    r = lib.report(config, 2, args=many)
    lib.OrbReleaseArgs(many)
    check((r.code, r.text, r.reason) ==
          (0, b"", "RPCGetMonReport: malformed request: value count 1048577 exceeds the frame"),
          "too many values: %r" % r)

    # Arguments of every helper reach the server; it refuses the types it does not take, and says which.
    r = lib.report(config, 9, [orb.boolean(1)])
    check(r.code == 0 and "must be an integer" in r.reason, "a boolean order id: %r" % r)
    for values in ([orb.extended(2.5)], [orb.currency(123400)], [orb.text(b"x" * 70000)]):
        r = lib.report(config, 9, values)
        check(r.code == 0 and r.text == b"" and r.reason.startswith("RPCGetMonReport: rkOrder"), "%r" % r)


def report_tool(tool, config, folder):
    def run(*args):
        return subprocess.run([tool] + list(args), capture_output=True, timeout=120, env=child_environment())

    done = run(config, "rkOrders", "i:1")
    check(done.returncode == 0 and done.stdout.startswith(b"code: 0\nrkOrders\t1\n"),
          "orbelin-report prints a report: %r" % (done,))
    bad_kind = run(config, "256")
    check(bad_kind.returncode == 2 and b"unknown report kind 256" in bad_kind.stderr,
          "orbelin-report refuses kind 256 with status 2: %r" % (bad_kind,))
    bad_arg = run(config, "rkOrders", "q:1")
    check(bad_arg.returncode == 2, "orbelin-report refuses a bad argument with status 2: %r" % (bad_arg,))
    raised = run(config, "rkOrders", "s:" + "x" * 10, "i:1")
    check(raised.returncode == 0, "a refused report is still a report: %r" % (raised,))
    unreachable = os.path.join(folder, "nobody.ini")
    with open(unreachable, "w") as f:
        f.write("[Config]\nStation=Bar2\n")
    nobody = run(unreachable, "rkCashDate")
    check(nobody.returncode == 0 and nobody.stdout == b"code: 1\n", "no server named: code 1: %r" % (nobody,))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--lib", required=True)
    parser.add_argument("--relayhub", required=True)
    parser.add_argument("--report-tool", required=True)
    a = parser.parse_args()
    with RelayHub(a.relayhub) as hub:
        config = hub.config("bar.ini", "Bar2")
        lib = orb.Library(a.lib)
        lib.InitMonitor()
        reports(lib, config, hub.dir)
        failures_of_the_report_path(lib, config)
        lib.CloseMonitor()
        r = lib.report(config, 0)
        check(r.code == 1 and r.reason.endswith("the monitor is closed"), "after CloseMonitor: %r" % r)
        log = open(os.path.join(hub.dir, "bar.log"), "rb").read()
        check(b"43: Orbelin: RPCGetMonReport rkHallTblPosBinArray: Bar2 after\n" in log, "the log has the trace lines")
        report_tool(a.report_tool, config, hub.dir)
        check(hub.stop() == 0, "relayhub stopped cleanly")
    print("%d checks failed" % len(failures) if failures else "all checks passed", flush=True)
    # Leaves with the library loaded: its unload hook runs after the interpreter's exit handlers.
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
