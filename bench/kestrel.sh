#!/usr/bin/env bash
# kestrel on a generated USERS.IDX of 1,000,000 users (39 MB), side by side
# with the floor of its work: cksum of the same input (reading and hashing
# it), then an 8,000,000-byte file written and flushed to disk, the least a
# durable index costs. Warm cache; each run times kestrel and the floor one
# after the other, and the figure is the median of the pairwise ratios.
# Goal: kestrel within 1.5x of the floor, peak RSS below 8 MB.
#
# usage: bench/kestrel.sh <bin directory>
# KESTREL_BENCH_USERS and KESTREL_BENCH_RUNS change the size and the runs.
set -euo pipefail

bin=${1:?usage: $0 <bin directory>}
kestrel="$bin/kestrel"
users=${KESTREL_BENCH_USERS:-1000000}
runs=${KESTREL_BENCH_RUNS:-9}
[ -x "$kestrel" ] || { echo "no kestrel in $bin" >&2; exit 1; }

if [ ! -x /usr/bin/time ]; then
  if [ "$(id -u)" -eq 0 ]; then
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq time >/dev/null
  else
    echo "/usr/bin/time is missing (Debian package time)" >&2
    exit 1
  fi
fi

# Beside the build by default, on a disk, so that the flushes are real.
work=$(mktemp -d "${KESTREL_BENCH_DIR:-$bin/..}/kestrel-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir "$work/tg" "$work/gate"

# Telegard records: length byte, 36 name bytes, 2 more. Names of every shape
# the indexer meets: mixed case, blanks around them, accented letters.
perl -e '
  use strict;
  srand(19940101);
  my @first = qw(joe ann Bob CAROL dave eve Frank gina HANS ines jan kurt lena Mike nora otto);
  my @last = qw(user smith Jones MILLER brown "o\x27neil" m\x81ller ren\x82 garc\xa1a l\x84ng);
  my $n = shift;
  my $out = "";
  for my $i (1 .. $n) {
    my $name = $first[rand @first] . " " . $last[rand @last];
    $name = " $name" if rand() < 0.1;
    $name .= "  " if rand() < 0.1;
    $name .= " " . int(rand(100000)) if rand() < 0.5;
    $name = substr($name, 0, 36);
    $out .= pack("C a36 v", length($name), $name, $i & 0xFFFF);
    if (length($out) > 1 << 20) { print $out; $out = ""; }
  }
  print $out;
' "$users" > "$work/tg/USERS.IDX"

now() { echo "$EPOCHREALTIME"; }
elapsed() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.4f", b - a }'; }

run_kestrel() { "$kestrel" "$work/tg" "$work/gate" > "$work/kestrel.out"; }
run_floor() {
  cksum "$work/tg/USERS.IDX" > /dev/null
  dd if=/dev/zero of="$work/floor.bin" bs=8000000 count=1 conv=fsync status=none
}

# Warm the cache and check the product once.
run_kestrel
run_floor
index_size=$(stat -c %s "$work/gate/USERSIDX.BBS")
[ "$index_size" -eq $((users * 8)) ] || { echo "index has $index_size bytes, not $((users * 8))" >&2; exit 1; }

kestrel_times=() floor_times=() ratios=()
for _ in $(seq "$runs"); do
  # The shell's truncation of the last run's log is no part of the run.
  rm -f "$work/kestrel.out"
  t0=$(now); run_kestrel; t1=$(now); run_floor; t2=$(now)
  k=$(elapsed "$t0" "$t1"); f=$(elapsed "$t1" "$t2")
  kestrel_times+=("$k"); floor_times+=("$f")
  ratios+=("$(awk -v k="$k" -v f="$f" 'BEGIN { printf "%.3f", k / f }')")
done

median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

peak_kb=0
for _ in 1 2 3; do
  /usr/bin/time -f %M -o "$work/rss" "$kestrel" "$work/tg" "$work/gate" > /dev/null
  kb=$(tail -n 1 "$work/rss")
  [ "$kb" -gt "$peak_kb" ] && peak_kb=$kb
done

ratio=$(median "${ratios[@]}")
echo "kestrel: $users users ($(stat -c %s "$work/tg/USERS.IDX") bytes in, $index_size bytes out), $runs paired runs"
echo "  kestrel          median $(median "${kestrel_times[@]}") s   (${kestrel_times[*]})"
echo "  cksum + dd fsync median $(median "${floor_times[@]}") s   (${floor_times[*]})"
echo "  ratio            median $ratio   (${ratios[*]})"
echo "  peak RSS         $peak_kb KB"
verdict=$(awk -v r="$ratio" -v m="$peak_kb" 'BEGIN { print (r <= 1.5 && m < 8192) ? "meets" : "misses" }')
echo "  goal (ratio <= 1.5, peak < 8192 KB): $verdict"
