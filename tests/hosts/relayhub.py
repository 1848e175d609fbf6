"""The demo central server as a child process of a test host, with a fresh database in a temporary folder."""

import os
import signal
import subprocess
import tempfile
import time


def child_environment():
    """The environment for a child program: without the sanitizer runtime that may be preloaded into this
    interpreter, since a sanitized program carries its own."""
    env = dict(os.environ)
    env.pop("LD_PRELOAD", None)
    return env


class RelayHub:
    def __init__(self, binary):
        self.folder = tempfile.TemporaryDirectory(prefix="orbelin_host_")
        self.dir = self.folder.name
        port_file = os.path.join(self.dir, "relayhub.port")
        self.stderr = open(os.path.join(self.dir, "relayhub.stderr"), "wb")
        self.process = subprocess.Popen(
            [binary, "--host", "127.0.0.1", "--port", "0", "--port-file", port_file,
             "--db", os.path.join(self.dir, "relayhub.db")], stderr=self.stderr, env=child_environment())
        # A generous bound for a fresh database to be made; only a broken server reaches it.
        deadline = time.monotonic() + 60
        while time.monotonic() < deadline:
            if self.process.poll() is not None:
                raise RuntimeError("relayhub ended at start with status %d" % self.process.returncode)
            try:
                with open(port_file) as f:
                    content = f.read()
                if content.endswith("\n"):
                    self.port = int(content)
                    return
            except FileNotFoundError:
                pass
            time.sleep(0.01)
        raise RuntimeError("relayhub wrote no port file")

    def config(self, name, station):
        """A configuration file in the server's folder naming it as RELAYHUB; its path."""
        path = os.path.join(self.dir, name)
        with open(path, "w") as f:
            f.write("[Config]\nStation=%s\nServer=RELAYHUB\n[Norvane]\nRELAYHUB=127.0.0.1:%d\n" % (station, self.port))
        return path

    def stop(self):
        """SIGTERM and wait (a server that does not end in time is killed); the exit status."""
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
            try:
                self.process.wait(timeout=60)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        self.stderr.close()
        return self.process.returncode

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.stop()
        self.folder.cleanup()
