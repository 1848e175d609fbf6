#!/usr/bin/env python3
"""The hall plan as a whole job of a process, side by side in one hyperfine run.

  bench/hallplan_process.py [BUILD_DIR] [--runs N]

Starts relayhub (the demo central server) with a fresh database in a temporary folder (TMPDIR) and times, in turn,
three processes that each make the main hall's picture (1920 x 1080, 10 labels) from nothing:

  ours         orbelin-report: load the library, one rkHallPlan report, draw the labels, write the BMP and the
               JPEG (quality 60), exit
  cjpeg        cjpeg -quality 60 of the plan's stored BMP: libjpeg's own program, JPEG only, no labels
  imagemagick  ImageMagick's convert drawing the same labels in the same font files onto the stored BMP and
               writing the BMP and the JPEG (quality 60)

Goals: ours within 2x cjpeg, and ImageMagick at least 10x slower than ours. Prints the medians and both ratios.
Needs hyperfine, cjpeg (libjpeg-turbo-progs), ImageMagick and fontconfig's fc-match (scripts/setup installs them).
"""
import argparse
import json
import os
import shlex
import shutil
import sqlite3
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# The font table's faces (components/fonttype.cpp) as the library resolves them (platform/gfx/fontresolver.h).
FONT_TABLE = [("Small Fonts", 5), ("Small Fonts", 6), ("Small Fonts", 7), ("MS Sans Serif", 8),
              ("MS Sans Serif", 10), ("MS Sans Serif", 12), ("MS Sans Serif", 14), ("MS Sans Serif", 18),
              ("MS Sans Serif", 24), ("MS Sans Serif", 72), ("Courier New", 10), ("Courier New", 12),
              ("Courier New", 15), ("Courier New", 72)]
FAMILIES = {"MS Sans Serif": "Liberation Sans", "Small Fonts": "DejaVu Sans", "Courier New": "Liberation Mono"}
BUSY = 0x0000FF  # relayhub's colour of a busy table: red, red in the low byte


def require(program):
    path = shutil.which(program) or (program if os.access(program, os.X_OK) else None)
    if not path:
        sys.exit("hallplan_process: %s is missing (scripts/setup installs it)" % program)
    return path


def imagemagick():
    # Debian's own binary by its versioned name, before whatever else "convert" names on the PATH.
    for candidate in ("/usr/bin/convert-im6.q16", "/usr/bin/convert"):
        if os.access(candidate, os.X_OK):
            return candidate
    return require("convert")


def font_file(face):
    return subprocess.run(["fc-match", FAMILIES[face] + ":bold", "-f", "%{file}"], check=True,
                          capture_output=True, text=True).stdout


def start_relayhub(build, work):
    port_file = os.path.join(work, "port")
    hub = subprocess.Popen([os.path.join(build, "tools", "relayhub", "relayhub"), "--host", "127.0.0.1", "--port",
                            "0", "--port-file", port_file, "--db", os.path.join(work, "relayhub.db")],
                           stderr=subprocess.DEVNULL)
    for _ in range(300):
        if os.path.exists(port_file) and open(port_file).read().strip():
            return hub, int(open(port_file).read())
        if hub.poll() is not None:
            sys.exit("hallplan_process: relayhub ended at start")
        time.sleep(0.1)
    hub.terminate()
    sys.exit("hallplan_process: relayhub wrote no port")


def imagemagick_command(convert, database, plan, picture, out):
    """convert drawing the plan's labels as the library draws them: face and size of each kind, bold, the table's
    colour (red while busy), at the label point."""
    db = sqlite3.connect(database)
    rows = db.execute(
        "SELECT label, pos_left, pos_top, font_type, font_color, "
        "  EXISTS(SELECT 1 FROM orders o WHERE o.table_id = t.id AND o.closed_at IS NULL) "
        "FROM hall_tables t WHERE hall_plan_id = ? ORDER BY number", (plan,)).fetchall()
    command = [convert, picture, "-density", "96", "-gravity", "NorthWest"]
    files = {}
    for label, left, top, kind, color, busy in rows:
        face, size = FONT_TABLE[kind] if kind < len(FONT_TABLE) else FONT_TABLE[3]
        files.setdefault(face, font_file(face))
        value = BUSY if busy else color
        rgb = "#%02x%02x%02x" % (value & 255, (value >> 8) & 255, (value >> 16) & 255)
        command += ["-font", files[face], "-pointsize", str(size), "-fill", rgb,
                    "-annotate", "+%d+%d" % (left, top), label]
    return command + ["-write", out + ".bmp", "-quality", "60", out + ".jpg"]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build", nargs="?", default=os.path.join(ROOT, "build", "release"))
    parser.add_argument("--runs", type=int, default=40)
    a = parser.parse_args()
    build = os.path.abspath(a.build)
    report = os.path.join(build, "bin", "orbelin-report")
    hyperfine, cjpeg, convert = require("hyperfine"), require("cjpeg"), imagemagick()
    require("fc-match")

    work = tempfile.mkdtemp(prefix="orbelin-hallplan-process.")
    hub = None
    try:
        hub, port = start_relayhub(build, work)
        config = os.path.join(work, "bar.ini")
        with open(config, "w") as f:
            f.write("[Config]\nStation=Bar2\n[Norvane]\nRELAYHUB=127.0.0.1:%d\n" % port)
        pictures = os.path.join(work, "pics") + "/"
        os.mkdir(pictures)
        database = os.path.join(work, "relayhub.db")
        stored = os.path.join(work, "plan1.bmp")
        with open(stored, "wb") as f:
            f.write(sqlite3.connect(database).execute("SELECT picture FROM hall_plans WHERE id = 1").fetchone()[0])

        commands = {
            "ours": [report, config, "rkHallPlan", "i:1", "i:1", "s:" + pictures],
            "cjpeg": [cjpeg, "-quality", "60", "-outfile", pictures + "cjpeg.jpg", stored],
            "imagemagick": imagemagick_command(convert, database, 1, stored, pictures + "magick"),
        }
        for name, command in commands.items():  # each must work before it is timed
            subprocess.run(command, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        results = os.path.join(work, "hyperfine.json")
        timed = [hyperfine, "-N", "--warmup", "5", "--runs", str(a.runs), "--export-json", results, "--style", "none"]
        for name, command in commands.items():
            timed += ["-n", name, shlex.join(command)]
        subprocess.run(timed, check=True, stdout=subprocess.DEVNULL)
        medians = {r["command"]: r["median"] * 1e3 for r in json.load(open(results))["results"]}
    finally:
        if hub:
            hub.terminate()
            hub.wait()
        shutil.rmtree(work, ignore_errors=True)

    for name, ms in medians.items():
        print("%-12s %8.1f ms (median of %d)" % (name, ms, a.runs))
    over_cjpeg = medians["ours"] / medians["cjpeg"]
    under_magick = medians["imagemagick"] / medians["ours"]
    print("ours / cjpeg        %5.2f  (goal: at most 2)" % over_cjpeg)
    print("imagemagick / ours  %5.2f  (goal: at least 10)" % under_magick)


if __name__ == "__main__":
    main()
