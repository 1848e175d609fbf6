#!/usr/bin/env python3
"""Runs the Windows C host (win32_host.exe) under Wine against the native demo central server on 127.0.0.1: the
server starts here with a fresh database, the host loads Orbelin.dll by its path, and the pictures of kind 14 go to
a folder that the host names with a trailing backslash. The host must end by itself, promptly, however it leaves
(close, free, exit).
    wine_host.py --host win32_host.exe --dll Orbelin.dll --relayhub relayhub --mode close|free|exit
"""
import argparse
import os
import subprocess
import sys

from relayhub import RelayHub, child_environment

# Far above what the host needs (a second or two); only a hang reaches it.
HOST_SECONDS = 120


def windows_path(path):
    """The path as a Windows program under Wine names it: drive Z: is the Unix root."""
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--host", required=True)
    parser.add_argument("--dll", required=True)
    parser.add_argument("--relayhub", required=True)
    parser.add_argument("--emulator", required=True)
    parser.add_argument("--mode", required=True, choices=["close", "free", "exit"])
    args = parser.parse_args()

    with RelayHub(args.relayhub) as hub:
        config = hub.config("bar.ini", "Bar2")
        pictures = os.path.join(hub.dir, "pics")
        os.makedirs(pictures)
        command = [args.emulator, args.host, windows_path(args.dll), windows_path(config),
                   windows_path(pictures) + "\\", args.mode]
        try:
            run = subprocess.run(command, env=child_environment(), timeout=HOST_SECONDS, stdin=subprocess.DEVNULL,
                                 stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        except subprocess.TimeoutExpired:
            print("FAILED: the host did not end within %d s (%s)" % (HOST_SECONDS, args.mode))
            return 1
        sys.stdout.write(run.stdout.decode(errors="replace"))
        written = sorted(os.listdir(pictures))
        log = os.path.join(hub.dir, "bar.log")
        failures = []
        if run.returncode != 0:
            failures.append("the host ended with status %d" % run.returncode)
        if written != ["bar7.bmp", "bar7.jpg"]:
            failures.append("the pictures folder holds %s" % written)
        if not os.path.exists(log):
            failures.append("no log beside the configuration file")
        for f in failures:
            print("FAILED:", f)
        return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
