#!/usr/bin/env python3
"""bench/ui_bench's repaint costs under Wine against the same on Linux, in one run.

  bench/ui_wine_bench.py [--rounds N] [--cpu C]

Runs the Linux program (build/release/bench/ui_repaint_bench) and the Windows one (build/windows/bin/
ui_repaint_bench.exe, under Wine) in turn, N rounds (default 5), each headless and shown on the system's screen:
the Linux program's X11 window and the Windows program's own USER32 window, both on the Xvfb of a Wine session that
the script starts with scripts/wine-session and stops at the end. Every run is pinned to the one processor C
(default 2). The figures are those of ui_bench's 1024x768 form of 200 controls: a repaint of the whole form, and of
one small control in it. Prints each figure's median over the rounds, and Wine's over Linux's.
Build both first: scripts/build and scripts/build --windows.
"""
import argparse
import os
import statistics
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
LINUX = os.path.join(ROOT, "build", "release", "bench", "ui_repaint_bench")
WINDOWS_DIR = os.path.join(ROOT, "build", "windows")
WINDOWS = os.path.join(WINDOWS_DIR, "bin", "ui_repaint_bench.exe")
WINE_RUN = os.path.join(ROOT, "cmake", "wine-run.sh")
SESSION = os.path.join(ROOT, "scripts", "wine-session")


def run(command, cpu, env):
    """One run of the program: its figures, {"full_us": ..., "small_us": ...}."""
    out = subprocess.run(["taskset", "-c", str(cpu)] + command, env=env, check=True, capture_output=True,
                         text=True).stdout
    figures = dict(item.split("=") for item in out.split())
    return {key: float(value) for key, value in figures.items()}


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--cpu", type=int, default=2)
    args = parser.parse_args()
    for program in (LINUX, WINDOWS):
        if not os.access(program, os.R_OK):
            sys.exit("ui_wine_bench: %s is missing (scripts/build and scripts/build --windows make it)" % program)

    wineserver = subprocess.run([SESSION, "start", WINDOWS_DIR], check=True, capture_output=True,
                                text=True).stdout.split()[-1]
    try:
        with open(os.path.join(WINDOWS_DIR, "wine-display")) as f:
            display = f.read().strip()
        env = dict(os.environ, DISPLAY=display, WINEPREFIX=os.path.join(WINDOWS_DIR, "wine-prefix"))
        kinds = [("headless", []), ("shown", ["--screen"])]
        results = {(system, kind): [] for system in ("linux", "wine") for kind, _ in kinds}
        for _ in range(args.rounds):
            for kind, flags in kinds:
                results[("linux", kind)].append(run([LINUX] + flags, args.cpu, env))
                results[("wine", kind)].append(run(["sh", WINE_RUN, WINDOWS] + flags, args.cpu, env))
    finally:
        subprocess.run([SESSION, "stop", WINDOWS_DIR, wineserver], check=False)

    print("%d rounds on processor %d; medians, microseconds per repaint" % (args.rounds, args.cpu))
    print("%-34s %10s %10s %11s" % ("", "linux", "wine", "wine/linux"))
    for kind, _ in kinds:
        for key, label in (("full_us", "the whole form"), ("small_us", "one control")):
            linux = statistics.median(r[key] for r in results[("linux", kind)])
            wine = statistics.median(r[key] for r in results[("wine", kind)])
            print("%-34s %10.1f %10.1f %11.2f" % ("%s, %s" % (label, kind), linux, wine, wine / linux))


if __name__ == "__main__":
    main()
