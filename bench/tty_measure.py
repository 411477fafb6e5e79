#!/usr/bin/env python3
"""Runs a full-screen program in an 80x25 pseudo-terminal and measures what
the operator's terminal receives: the time until the first screen is
complete and quiet, and the bytes written for a key. Used by norvcfg.sh and
norvcfg_lists.sh, which also take their scratch directory from here."""

import atexit
import fcntl
import os
import pty
import select
import shutil
import signal
import struct
import sys
import tempfile
import termios
import time

QUIET_MS = 250  # a gap this long ends a burst of output

RECORD_SIZE = 24891
REVISION_AT = 23892  # the record's revision, a little-endian word


def terminal_env():
    """The environment of a program under test: a UTF-8 xterm."""
    return dict(os.environ, TERM="xterm-256color", LANG="C.UTF-8", LC_ALL="C.UTF-8")


def blank_record():
    """A configuration record of the current revision (2510), all else zero."""
    record = bytearray(RECORD_SIZE)
    record[REVISION_AT:REVISION_AT + 2] = (2510).to_bytes(2, "little")
    return record


def norvcfg_work(args, record, default_runs):
    """From a benchmark's script and arguments (<bin directory> [runs]): a
    scratch directory holding norvcfg, NORVCFG.HLP and record as
    NORVANE.CFG, removed when the benchmark ends, and the number of runs."""
    if not 2 <= len(args) <= 3:
        sys.exit("usage: %s <bin directory> [runs]" % args[0])
    work = tempfile.mkdtemp()
    atexit.register(shutil.rmtree, work, True)
    for name in ("norvcfg", "NORVCFG.HLP"):
        shutil.copy2(os.path.join(args[1], name), work)
    with open(os.path.join(work, "NORVANE.CFG"), "wb") as out:
        out.write(record)
    return work, int(args[2]) if len(args) == 3 else default_runs


class Session:
    def __init__(self, argv, cwd, env):
        self.start = time.monotonic()
        pid, fd = pty.fork()
        if pid == 0:
            os.chdir(cwd)
            os.execvpe(argv[0], argv, env)
        self.pid, self.fd = pid, fd
        fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
        self.log = bytearray()

    def burst(self, timeout=10.0, quiet_ms=QUIET_MS):
        """Reads until output has been quiet for quiet_ms; returns (bytes,
        seconds from start to the last byte of the burst)."""
        got = bytearray()
        last = None
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            wait = quiet_ms / 1000.0 if got else max(0.0, deadline - time.monotonic())
            ready, _, _ = select.select([self.fd], [], [], wait)
            if not ready:
                if got:
                    break
                continue
            try:
                chunk = os.read(self.fd, 65536)
            except OSError:
                break
            if not chunk:
                break
            got += chunk
            last = time.monotonic()
        self.log += got
        return bytes(got), (last - self.start) if last else None

    def send(self, data):
        os.write(self.fd, data)

    def close(self):
        try:
            os.kill(self.pid, signal.SIGTERM)
        except ProcessLookupError:
            pass
        try:
            while True:
                if not os.read(self.fd, 65536):
                    break
        except OSError:
            pass
        os.waitpid(self.pid, 0)
        os.close(self.fd)


def measure(argv, cwd, downs, first_wait_ms=0):
    """First quiet screen (seconds) and the bytes of each Down."""
    s = Session(argv, cwd, terminal_env())
    _, first_quiet = s.burst()
    if first_wait_ms:
        s.burst(timeout=first_wait_ms / 1000.0 + 5)  # a later screen (norvcfg's menu)
    sizes = []
    for _ in range(downs):
        s.send(b"\x1bOB")
        data, _ = s.burst(timeout=5)
        sizes.append(len(data))
    s.close()
    return first_quiet, sizes


if __name__ == "__main__":
    import json
    cwd = sys.argv[1]
    downs = int(sys.argv[2])
    first_wait_ms = int(sys.argv[3])
    argv = sys.argv[4:]
    first, sizes = measure(argv, cwd, downs, first_wait_ms)
    print(json.dumps({"first_quiet": first, "down_bytes": sizes}))
