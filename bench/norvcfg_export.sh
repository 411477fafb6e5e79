#!/usr/bin/env bash
# norvcfg --export of a full record beside cat of the same NORVANE.CFG: both
# a process start that reads the record and writes to /dev/null, timed one
# after the other in each run from the start of the process to its end.
# The record has every table full and every text at its capacity, of
# letters, digits, signs and code page 437's upper half. Shown beside it,
# the same record with control bytes in every text, each of them written
# as an escape: the longest document there is.
#
# Goal: for the full record, the median of the pairwise ratios at or below 3
# (an export takes about a process start).
#
# usage: bench/norvcfg_export.sh <bin directory> [runs]
set -euo pipefail

bin=$(cd "${1:?usage: $0 <bin directory> [runs]}" && pwd)
runs=${2:-201}
[ -x "$bin/norvcfg" ] || { echo "no norvcfg in $bin" >&2; exit 1; }
"$(dirname "$0")/../tools/ensure-deps" bench

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$bin/norvcfg" "$work/"

python3 - "$work" "$runs" <<'PY'
import os, random, statistics, subprocess, sys, time

work, runs = sys.argv[1], int(sys.argv[2])
random.seed(1993)
record = bytearray(random.getrandbits(8) for _ in range(24891))
printable = [c for c in range(32, 256) if c != 127]
characters = printable

def text(offset, capacity, count=1, stride=0):
    for i in range(count):
        at = offset + i * stride
        record[at] = capacity
        record[at + 1:at + 1 + capacity] = bytes(random.choice(characters) for _ in range(capacity))

# Texts at their capacity; tables full (entry size, capacity, count byte).
tables = [(530, 81, 5, 935, [(0, 80)]), (936, 24, 10, 1176, [(0, 23)]),
          (1177, 146, 50, 8477, [(0, 35), (36, 35), (72, 72)]), (8478, 38, 50, 10378, [(0, 35)]),
          (10379, 36, 25, 11279, [(0, 35)]), (11280, 36, 10, 11640, [(0, 35)]),
          (11641, 48, 10, 12121, [(0, 23), (24, 23)]), (12122, 21, 25, 12647, [(0, 20)]),
          (12648, 120, 50, 18648, [(0, 35), (37, 80)]), (18649, 72, 15, 19729, [(0, 35), (36, 35)]),
          (19730, 83, 50, 23880, [(0, 8), (9, 72)])]
def fill():
    for offset, capacity in [(52, 23), (76, 23), (100, 23), (124, 43), (168, 25), (194, 80), (275, 80),
                             (356, 80), (437, 80)]:
        text(offset, capacity)
    for start, size, capacity, count_at, texts in tables:
        for field, length in texts:
            text(start + field, length, capacity, size)
        record[count_at] = capacity

null = os.open(os.devnull, os.O_WRONLY)
def timed(argv):
    start = time.perf_counter()
    pid = os.posix_spawnp(argv[0], argv, os.environ, file_actions=[(os.POSIX_SPAWN_DUP2, null, 1)])
    _, status = os.waitpid(pid, 0)
    elapsed = time.perf_counter() - start
    if status != 0:
        sys.exit(f"{argv} failed")
    return elapsed

config = os.path.join(work, "NORVANE.CFG")
norvcfg = [os.path.join(work, "norvcfg"), "--export"]
cat = ["cat", config]

# The median of the pairwise ratios, and the medians of both, for the
# record as it stands in the file.
def measure(name):
    document = subprocess.run(norvcfg, capture_output=True, check=True).stdout
    back = subprocess.run([norvcfg[0], "--import", "-"], input=document, capture_output=True)
    if b"holds these values already" not in back.stdout:
        sys.exit("the export did not import back unchanged: " + back.stdout.decode() + back.stderr.decode())
    for _ in range(10):  # warm the cache and the page tables
        timed(cat), timed(norvcfg)
    pairs = [(timed(cat), timed(norvcfg)) for _ in range(runs)]
    lines = document.count(b"\n")
    print(f"{name}: a document of {len(document)} bytes, {lines} lines")
    print(f"  {'cat NORVANE.CFG (median ms)':36}{statistics.median(c for c, _ in pairs) * 1000:8.3f}")
    print(f"  {'norvcfg --export (median ms)':36}{statistics.median(e for _, e in pairs) * 1000:8.3f}")
    ratio = statistics.median(e / c for c, e in pairs)
    print(f"  {'pairwise ratio (median of ' + str(runs) + ')':36}{ratio:8.2f}")
    return ratio

fill()
open(config, "wb").write(record)
ratio = measure("full record")
characters = list(range(0, 256))
fill()
open(config, "wb").write(record)
measure("full record, control bytes in every text")
print(f"  {'met ' if ratio <= 3 else 'MISSED'}  norvcfg --export of the full record <= 3 x cat")
PY
