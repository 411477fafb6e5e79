#!/bin/sh
# norvcfg beside dialog --menu with the same eight items, in the same 80x25
# pseudo-terminal with TERM=xterm-256color: bytes written to the terminal for
# one Down in the main menu, time until the first screen is complete and
# quiet, and norvcfg's peak RSS.
#   bench/norvcfg.sh <bin directory> [runs]
set -eu
"$(dirname "$0")/../tools/ensure-deps" bench
python3 - "$0" "$@" <<'PY'
import os, statistics, sys
sys.path.insert(0, os.path.dirname(os.path.abspath(sys.argv[1])))
import tty_measure

# An existing configuration (revision 2510), so that the first screen is the
# main screen with the information box and leaving asks nothing.
work, runs = tty_measure.norvcfg_work(sys.argv[1:], tty_measure.blank_record(), default_runs=5)

items = ["General information", "File and path configuration", "System options",
         "Infobot reponse system", "Restricted sites", "Advanced setup options",
         "Information", "Quit"]
dialog = ["dialog", "--no-tags", "--menu", "Norvane Setup 3.0", "14", "40", "8"]
for n, text in enumerate(items, 1):
    dialog += [str(n), text]

DOWNS = 6
results = {"norvcfg": {"first": [], "down": []}, "dialog": {"first": [], "down": []}}
for _ in range(runs):
    first, sizes = tty_measure.measure([os.path.join(work, "norvcfg")], work, DOWNS, 1000)
    results["norvcfg"]["first"].append(first)
    results["norvcfg"]["down"] += sizes
    first, sizes = tty_measure.measure(dialog, work, DOWNS)
    results["dialog"]["first"].append(first)
    results["dialog"]["down"] += sizes

# Peak RSS of a whole run: start, wait for the menu, Down, Esc.
rss_file = os.path.join(work, "rss")
s = tty_measure.Session(["/usr/bin/time", "-f", "%M", "-o", rss_file,
                         os.path.join(work, "norvcfg")], work, tty_measure.terminal_env())
s.burst(); s.burst(timeout=6)
s.send(b"\x1b[B"); s.burst(timeout=5)
s.send(b"\x1b"); s.burst(timeout=5)
s.close()
peak_kb = int(open(rss_file).read().split()[-1])

two_rows = 2 * 33  # the menu's interior is 33 columns wide
med = lambda xs: statistics.median(xs)
nf, df = med(results["norvcfg"]["first"]) * 1000, med(results["dialog"]["first"]) * 1000
nd, dd = med(results["norvcfg"]["down"]), med(results["dialog"]["down"])
print(f"{'':34}{'norvcfg':>10}{'dialog':>10}")
print(f"{'first quiet screen (ms, median)':34}{nf:10.1f}{df:10.1f}")
print(f"{'bytes per Down (median)':34}{nd:10.0f}{dd:10.0f}")
print(f"{'  ratio to the two rows (66 cells)':34}{nd / two_rows:10.2f}{dd / two_rows:10.2f}")
print(f"{'peak RSS (KB)':34}{peak_kb:10d}")
goals = [("bytes per Down <= dialog", nd <= dd),
         ("bytes per Down <= 1.5 x two rows", nd <= 1.5 * two_rows),
         ("first quiet screen <= dialog", nf <= df),
         ("peak RSS < 8 MB", peak_kb < 8192)]
for name, ok in goals:
    print(f"  {'met ' if ok else 'MISSED'}  {name}")
PY
