#!/usr/bin/env bash
# kestrel on generated USERS.IDX files, side by side with the floor of its
# work: cksum of the same input (reading and hashing it), then a file of the
# index's size written and flushed to disk, the least a durable index costs.
# Warm cache; each run times kestrel and the floor one after the other, on
# the same cores, and the figure is the median of the pairwise ratios.
# The timing is done from outside (bench/timed_pairs.py): each program is
# started directly, pinned, and timed from its start to its end, kestrel
# with its progress lines going to a fresh log file. The machine's load is
# printed with the figures: the machine may be shared.
#
#   1,000,000 users (39 MB): on every core, pinned to two cores and to one
#   10,000,000 users (390 MB): on every core, with the peak RSS
#
# Goal: at 1,000,000 users the median ratio at or below 1.5 on every core,
# on two cores and on one; a peak RSS below 8 MB at any input size, shown at
# 10,000,000 users.
#
# usage: bench/kestrel.sh <bin directory>
# KESTREL_BENCH_USERS, KESTREL_BENCH_BIG_USERS, KESTREL_BENCH_RUNS and
# KESTREL_BENCH_BIG_RUNS change the sizes and the runs; KESTREL_BENCH_ONE_CORE
# (0) and KESTREL_BENCH_TWO_CORES (0,1) the cores pinned to, for a machine
# whose first cores are busy with other work.
set -euo pipefail

bin=${1:?usage: $0 <bin directory>}
kestrel="$bin/kestrel"
users=${KESTREL_BENCH_USERS:-1000000}
big_users=${KESTREL_BENCH_BIG_USERS:-10000000}
runs=${KESTREL_BENCH_RUNS:-9}
big_runs=${KESTREL_BENCH_BIG_RUNS:-3}
one_core=${KESTREL_BENCH_ONE_CORE:-0}
two_cores=${KESTREL_BENCH_TWO_CORES:-0,1}
[ -x "$kestrel" ] || { echo "no kestrel in $bin" >&2; exit 1; }
"$(dirname "$0")/../tools/ensure-deps" bench

# Beside the build by default, on a disk, so that the flushes are real.
work=$(mktemp -d "${KESTREL_BENCH_DIR:-$bin/..}/kestrel-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT

# Telegard records: length byte, 36 name bytes, 2 more. Names of every shape
# the indexer meets: mixed case, blanks around them, accented letters.
generate() {  # <users> <file>
  perl -e '
    use strict;
    srand(19940101);
    my @first = qw(joe ann Bob CAROL dave eve Frank gina HANS ines jan kurt lena Mike nora otto);
    my @last = ("user", "smith", "Jones", "MILLER", "brown", "o\x27neil", "m\x81ller", "ren\x82",
                "garc\xa1a", "l\x84ng");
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
  ' "$1" > "$2"
}

median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# Prints one line of paired timings and leaves the median ratio in $ratio.
# The first pair warms the cache and is not counted.
ratio=
compare() {  # <label> <dir> <users> <cores> <runs>
  local label=$1 dir=$2 n=$3 cores=$4 count=$5
  local index_bytes=$((n * 8))
  local pairs kestrel_times=() floor_times=() ratios=() k f r
  pairs=$(python3 "$(dirname "$0")/timed_pairs.py" "$kestrel" "$dir" "$index_bytes" "$cores" \
    $((count + 1)) | tail -n +2)
  local size
  size=$(stat -c %s "$dir/gate/USERSIDX.BBS")
  [ "$size" -eq "$index_bytes" ] || { echo "index has $size bytes, not $index_bytes" >&2; exit 1; }
  while read -r k f r; do
    kestrel_times+=("$k"); floor_times+=("$f"); ratios+=("$r")
  done <<< "$pairs"
  ratio=$(median "${ratios[@]}")
  printf '  %-22s kestrel %.1f ms  floor %.1f ms  ratio median %.3f   (%s)\n' "$label" \
    "$(median "${kestrel_times[@]}")" "$(median "${floor_times[@]}")" "$ratio" \
    "$(printf '%.2f ' "${ratios[@]}")"
  echo "  $(uptime)"
}

peak_rss() {  # <dir>: the largest of three runs, in KB
  local peak=0 kb
  for _ in 1 2 3; do
    /usr/bin/time -f %M -o "$1/rss" "$kestrel" "$1/tg" "$1/gate" > /dev/null
    kb=$(tail -n 1 "$1/rss")
    [ "$kb" -gt "$peak" ] && peak=$kb
  done
  echo "$peak"
}

small="$work/small" big="$work/big"
mkdir -p "$small/tg" "$small/gate" "$big/tg" "$big/gate"
generate "$users" "$small/tg/USERS.IDX"

cores=$(nproc)
echo "kestrel: $users users ($(stat -c %s "$small/tg/USERS.IDX") bytes in, $((users * 8)) bytes out), $runs paired runs each"
compare "every core ($cores)" "$small" "$users" "" "$runs"
every_core_ratio=$ratio
two_core_ratio=
if [ "$cores" -ge 2 ]; then
  compare "two cores ($two_cores)" "$small" "$users" "$two_cores" "$runs"
  two_core_ratio=$ratio
fi
compare "one core ($one_core)" "$small" "$users" "$one_core" "$runs"
one_core_ratio=$ratio
echo "  peak RSS               $(peak_rss "$small") KB"
# The longest progress lines there are: every name 36 glyphs of three bytes.
perl -e 'my $r = pack("C a36 v", 36, "\xDB" x 36, 0) x 1000; print $r for 1 .. $ARGV[0] / 1000' \
  "$users" > "$small/tg/USERS.IDX"
echo "  peak RSS, longest lines $(peak_rss "$small") KB"
rm -rf "$small"

generate "$big_users" "$big/tg/USERS.IDX"
echo "kestrel: $big_users users ($(stat -c %s "$big/tg/USERS.IDX") bytes in, $((big_users * 8)) bytes out), $big_runs paired runs"
compare "every core ($cores)" "$big" "$big_users" "" "$big_runs"
big_peak_kb=$(peak_rss "$big")
echo "  peak RSS               $big_peak_kb KB"

# One verdict per core count, then the whole goal.
meets() { awk -v v="$1" -v limit="$2" 'BEGIN { print (v <= limit) ? "meets" : "misses" }'; }
every_core_verdict=$(meets "$every_core_ratio" 1.5)
two_core_verdict="not measured on one core"
[ -n "$two_core_ratio" ] && two_core_verdict=$(meets "$two_core_ratio" 1.5)
one_core_verdict=$(meets "$one_core_ratio" 1.5)
rss_verdict=$(awk -v m="$big_peak_kb" 'BEGIN { print (m < 8192) ? "meets" : "misses" }')
verdict=meets
case "$every_core_verdict $two_core_verdict $one_core_verdict $rss_verdict" in *misses*) verdict=misses ;; esac
echo "goal (ratio <= 1.5 at $users users on every core, two cores and one core; peak RSS < 8192 KB at $big_users users): $verdict"
echo "  every core $every_core_ratio $every_core_verdict; two cores ${two_core_ratio:--} $two_core_verdict; one core $one_core_ratio $one_core_verdict; peak RSS $big_peak_kb KB $rss_verdict"
