#!/bin/sh
# A list screen of 50 entries in an 80x25 pseudo-terminal (TERM=xterm-256color):
# the bytes written to the terminal for one Down, one PgDn and one End,
# against the cells those keys change, and the time from Enter on the menu
# item until the list is complete and quiet.
# Goals: bytes within 1.5x of the changed cells for each key; the list
# quiet within 10 ms of Enter.
#   bench/norvcfg_lists.sh <bin directory> [runs]
set -eu
"$(dirname "$0")/../tools/ensure-deps" bench
python3 - "$0" "$@" <<'PY'
import os, statistics, sys, time
sys.path.insert(0, os.path.dirname(os.path.abspath(sys.argv[1])))
import tty_measure

# 50 restricted sites of different names and flags, so that every row of
# the list differs from its neighbours.
record = tty_measure.blank_record()
for i in range(50):
    name = ("SITE%02d." % (i + 1) + "EXAMPLE" * (i % 4 + 1))[:35].encode()
    at = 8478 + i * 38
    record[at] = len(name)
    record[at + 1:at + 1 + len(name)] = name
    record[at + 36] = i % 4 + 1      # flag group A to D
    record[at + 37] = 1 << (i % 8)   # flag 1 to 8
record[10378] = 50
work, runs = tty_measure.norvcfg_work(sys.argv[1:], record, default_runs=7)

DOWN, PGDN, END, HOME = b"\x1bOB", b"\x1b[6~", b"\x1bOF", b"\x1bOH"
WIDTH = 62 - 18 - 1  # the list's interior: columns 19 to 61
ROWS = 20 - 5 - 1 - 2  # rows 6 to 19, less a margin row above and below
# From the first item: Down and PgDn move the bar from one row to another
# (PgDn goes 11 items down, onto the last visible row); End shows the last
# page, so every visible row changes.
keys = {"Down": (DOWN, 2), "PgDn": (PGDN, 2), "End": (END, ROWS)}

latencies, sizes = [], {name: [] for name in keys}
for _ in range(runs):
    s = tty_measure.Session([os.path.join(work, "norvcfg")], work, tty_measure.terminal_env())
    s.burst()              # the main screen and the information box
    s.burst(timeout=6)     # the menu once the box has closed
    for _ in range(4):     # to "Restricted sites"
        s.send(DOWN)
        s.burst(timeout=5)
    sent = time.monotonic()
    s.send(b"\r")
    _, quiet = s.burst(timeout=5)
    latencies.append((s.start + quiet - sent) * 1000)
    for name, (key, _) in keys.items():
        s.send(key)
        data, _ = s.burst(timeout=5)
        sizes[name].append(len(data))
        s.send(HOME)
        s.burst(timeout=5)
    s.close()

med = statistics.median
print(f"norvcfg: restricted sites list of 50 entries, {runs} runs, median")
print(f"  list complete and quiet after Enter: {med(latencies):6.1f} ms   "
      f"({' '.join(f'{x:.1f}' for x in latencies)})")
ok = med(latencies) <= 10
for name, (_, rows) in keys.items():
    floor = rows * WIDTH
    got = med(sizes[name])
    ok = ok and got <= 1.5 * floor
    print(f"  {name:5} {got:6.0f} bytes for {rows:2} rows of {WIDTH} cells ({floor:4} cells):"
          f" {got / floor:5.2f}x")
print(f"  goal (every key within 1.5x, quiet within 10 ms): {'meets' if ok else 'misses'}")
PY
