#!/usr/bin/env bash
# Measures how the report's processes spread with its two links: the Release
# build of zembench-report as a static PIE (build/release) and the same
# build linked dynamically (build/release-dynamic).  Plain sessions of the
# two alternate, 60 blocks each; for every session and series it prints the
# per-process medians' minimum, quartiles and maximum in microseconds and
# whether the report named two speeds among its processes.  Nothing here is
# a test: the figures depend on the machine and its load.
#
#   scripts/bench_layouts.sh               # four sessions of each link
#   SESSIONS=2 scripts/bench_layouts.sh    # quicker
set -euo pipefail
cd "$(dirname "$0")/.."
sessions=${SESSIONS:-4}
jobs=${JOBS:-6}
out=build/bench-layouts
mkdir -p "$out"

cmake --preset release -DZEMBENCH_STATIC_REPORT=ON >/dev/null
cmake --build --preset release --target zembench-report --parallel "$jobs" >/dev/null
cmake -S . -B build/release-dynamic -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=g++ \
      -DZEMBENCH_STATIC_CURSES=ON -DZEMBENCH_STATIC_REPORT=OFF -DZEMBENCH_TESTS=OFF \
      -DZEMBENCH_BENCHMARKS=OFF >/dev/null
cmake --build build/release-dynamic --target zembench-report --parallel "$jobs" >/dev/null
declare -A program=([static-pie]=build/release/report/zembench-report
                    [dynamic]=build/release-dynamic/report/zembench-report)

# One export's series, two lines each: the quartiles of its blocks' medians
# and the report's own naming of two speeds; then how many of the medians
# fall into each step of 5 % of the fastest one, from the fastest up.
spread() {
  awk '
    function flush(    i, j, v, n, bins, b) {
      if (name == "") return
      n = count
      for (i = 2; i <= n; i++) { v = m[i]; for (j = i - 1; j >= 1 && m[j] > v; j--) m[j + 1] = m[j]; m[j + 1] = v }
      printf "  %-12s %8.1f %8.1f %8.1f %8.1f %8.1f  %s\n", name, m[1], m[int(n / 4) + 1],
             m[int(n / 2) + 1], m[int(3 * n / 4) + 1], m[n], speeds
      split("", bins)
      for (i = 1; i <= n; i++) bins[int((m[i] / m[1] - 1) / 0.05)]++
      printf "  %12s   by 5 %% steps:", ""
      for (b = 0; b <= int((m[n] / m[1] - 1) / 0.05); b++) printf " %d", bins[b]
      printf "\n"
      name = ""; count = 0; speeds = ""
    }
    done { next }
    /"command": / { flush(); match($0, /"command": "[^"]*"/); name = substr($0, RSTART + 12, RLENGTH - 13) }
    /"two_speeds": null/ { speeds = "one speed" }
    /"two_speeds": \{/ {
      match($0, /"fast": [0-9.e+-]+/); fast = substr($0, RSTART + 8, RLENGTH - 8) * 1e6
      match($0, /"slow": [0-9.e+-]+/); slow = substr($0, RSTART + 8, RLENGTH - 8) * 1e6
      match($0, /"slow_processes": [0-9]+/); n_slow = substr($0, RSTART + 18, RLENGTH - 18)
      speeds = sprintf("two speeds, %.1f and %.1f, %d slow", fast, slow, n_slow)
    }
    /"ratios"/ { flush(); done = 1; next }
    {
      line = $0
      while (name != "" && match(line, /"process": [0-9]+, "runs": [0-9]+, "median": [0-9.e+-]+/)) {
        block = substr(line, RSTART, RLENGTH); sub(/.*"median": /, "", block)
        m[++count] = block * 1e6
        line = substr(line, RSTART + RLENGTH)
      }
    }
    END { flush() }' "$1"
}

echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"
for ((s = 1; s <= sessions; s++)); do
  for link in dynamic static-pie; do
    json="$out/$link-$s.json"
    "${program[$link]}" --blocks 60 --export-json "$json" >"${json%.json}.txt"
    echo "== $link, session $s (load $(cut -d' ' -f1 /proc/loadavg)):   min       q1   median       q3      max"
    spread "$json"
  done
done
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
