#!/usr/bin/env bash
# Measures how well "zembench-report --against" tells two builds apart on
# this machine: A/A (the Release build against itself) with the machine as
# it is and with busy loops on half of its CPUs, in both pairing modes, and
# A/B (the Release build against one built at -O0).  For every comparison it
# prints the wall time, the verdicts, how many 95 % intervals miss 1, and
# each series' interval half-width in percent.  Nothing here is a test:
# the figures depend on the machine and its load.
#
#   scripts/bench_compare.sh            # three repeats of each
#   REPEATS=1 scripts/bench_compare.sh  # quicker
set -euo pipefail
cd "$(dirname "$0")/.."
repeats=${REPEATS:-3}
out=build/bench-compare
mkdir -p "$out"

cmake --preset release >/dev/null
cmake --build --preset release --target zembench-report >/dev/null
cmake -S . -B build/bench-o0 -G Ninja -DCMAKE_BUILD_TYPE=None -DCMAKE_CXX_FLAGS=-O0 \
      -DZEMBENCH_TESTS=OFF -DZEMBENCH_BENCHMARKS=OFF >/dev/null
cmake --build build/bench-o0 --target zembench-report >/dev/null
release=build/release/report/zembench-report
o0=build/bench-o0/report/zembench-report

# One comparison: its CSV export summarised in one line, then the
# half-widths per series.
compare() {
  local label=$1 other=$2
  shift 2
  local csv="$out/$label.csv" start end
  start=$(date +%s.%N)
  "$release" --against "$other" --export-csv "$csv" "$@" >"$out/$label.txt"
  end=$(date +%s.%N)
  awk -F, -v label="$label" -v start="$start" -v end="$end" '
    NR == 1 || $1 == "geomean" { if ($1 == "geomean") g = sprintf("%.3f [%.3f, %.3f]", $6, $7, $8); next }
    {
      n++; verdict[$10]++
      if ($7 > 1 || $8 < 1) miss++
      half = 50 * ($8 - $7) / $6
      widths = widths sprintf(" %s%s:%.2f", $1, $2, half)
      if (half > widest) widest = half
    }
    END {
      printf "%-22s %5.1f s  faster %d slower %d same %d  miss 1: %d  widest %.2f %%  geomean %s\n",
             label, end - start, verdict["faster"], verdict["slower"], verdict["no difference"],
             miss, widest, g
      printf "%22s half-widths %%:%s\n", "", widths
    }' "$csv"
}

# Busy loops on half of the CPUs, ended by their process ids.
busy=()
start_load() {
  local n=$(( $(nproc) / 2 ))
  for ((i = 0; i < n; i++)); do
    sh -c 'while :; do :; done' &
    busy+=($!)
  done
  sleep 2
}
stop_load() {
  for pid in "${busy[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait "${busy[@]}" 2>/dev/null || true
  busy=()
}
trap stop_load EXIT

echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"
for ((r = 1; r <= repeats; r++)); do
  compare "aa-alternated-$r" "$release"
  compare "aa-duet-$r" "$release" --duet
done
start_load
echo "with $(( $(nproc) / 2 )) busy loops: load $(cut -d' ' -f1-3 /proc/loadavg)"
for ((r = 1; r <= repeats; r++)); do
  compare "aa-loaded-alt-$r" "$release"
  compare "aa-loaded-duet-$r" "$release" --duet
done
stop_load
for ((r = 1; r <= repeats; r++)); do
  compare "ab-o0-$r" "$o0"
done
