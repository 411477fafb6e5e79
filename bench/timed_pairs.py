#!/usr/bin/env python3
"""Times kestrel and the floor of its work from outside, in pairs, as a
person with a stopwatch on each command would: each program is started
directly (no shell, no taskset, no timing commands in between), pinned to
the cores asked for before it starts, and timed from its start to its end.

  kestrel   its progress lines to a fresh file, as a run from cron or a BBS
            event writes them to a log
  floor     cksum of the input, then dd of the index's size into a fresh
            file with conv=fsync: reading and hashing the input, then
            writing the index and flushing it to disk

Nothing that one command leaves to the system (kestrel's detached freeing
of the replaced index, the removal of the last log or floor file) is timed
with the next: the files are removed and the system left to settle between
the timed commands.

usage: timed_pairs.py <kestrel> <dir with tg/ and gate/> <index bytes>
                      <cores, e.g. 0 or 0,1; "" for all> <runs>
Prints "<kestrel ms> <floor ms> <ratio>" per pair, one line each.
"""

import os
import shutil
import sys
import time

SETTLE_S = 0.2


def cores_of(text):
    if not text:
        return None
    cores = set()
    for part in text.split(","):
        first, _, last = part.partition("-")
        cores.update(range(int(first), int(last or first) + 1))
    return cores


def timed(argv, stdout, cores):
    """Milliseconds from the start of argv to its end."""
    pid = os.fork()
    start = time.perf_counter_ns()
    if pid == 0:
        try:
            if cores is not None:
                os.sched_setaffinity(0, cores)
            out = os.open(stdout, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644)
            os.dup2(out, 1)
            os.execv(argv[0], argv)
        finally:
            os._exit(127)
    _, status = os.waitpid(pid, 0)
    elapsed = (time.perf_counter_ns() - start) / 1e6
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit("%s failed: %s" % (argv[0], status))
    return elapsed


def remove(path):
    try:
        os.remove(path)
    except FileNotFoundError:
        pass


def main():
    kestrel, work, index_bytes, cores_text, runs = sys.argv[1:6]
    cores = cores_of(cores_text)
    log, floor_file = work + "/kestrel.out", work + "/floor.bin"
    kestrel_run = [kestrel, work + "/tg", work + "/gate"]
    cksum_run = [shutil.which("cksum"), work + "/tg/USERS.IDX"]
    dd_run = [shutil.which("dd"), "if=/dev/zero", "of=" + floor_file, "bs=" + index_bytes, "count=1",
              "conv=fsync", "status=none"]
    for _ in range(int(runs)):
        remove(log)
        time.sleep(SETTLE_S)
        k = timed(kestrel_run, log, cores)
        remove(floor_file)
        time.sleep(SETTLE_S)
        f = timed(cksum_run, "/dev/null", cores) + timed(dd_run, "/dev/null", cores)
        print("%.3f %.3f %.4f" % (k, f, k / f), flush=True)
    remove(log)
    remove(floor_file)


if __name__ == "__main__":
    main()
