#!/usr/bin/env bash
# Measures what zembench-report spends besides measuring: the wall time of
# a whole report over the time its runs measured (the sum of every series'
# runs times their mean, from the CSV export).  1.00 would be a report that
# does nothing but run the kernels; the rest is start-up, warm-up runs, the
# checks between runs, the statistics and the output.  Nothing here is a
# test: the figures depend on the machine and its load, which is printed.
#
#   scripts/report_overhead.sh            # five repeats of each
#   REPEATS=1 scripts/report_overhead.sh  # quicker
set -euo pipefail
cd "$(dirname "$0")/.."
repeats=${REPEATS:-5}
out=build/report-overhead
mkdir -p "$out"

cmake --preset release >/dev/null
cmake --build --preset release --target zembench-report >/dev/null
report=build/release/report/zembench-report

# One report: its wall time over its measured time.
ratio() {
  local csv="$out/run.csv" start end
  start=$(date +%s.%N)
  "$report" --export-csv "$csv" "$@" >/dev/null
  end=$(date +%s.%N)
  awk -F, -v start="$start" -v end="$end" '
    NR > 1 { measured += $4 * $5 }
    END { printf "%.3f %.3f %.3f\n", end - start, measured, (end - start) / measured }' "$csv"
}

# The default route measures in blocks over fresh worker processes; the
# interleaved route in the report's own process.
for args in "--kernels I --edition 1 --runs 20000" "" \
  "--interleave --kernels I --runs 20000" "--interleave"; do
  echo "zembench-report $args (load $(cut -d' ' -f1 /proc/loadavg), $(nproc) CPUs)"
  for ((i = 0; i < repeats; i++)); do
    # shellcheck disable=SC2086
    ratio $args
  done | sort -k3 -n | awk '
    { line[NR] = $0; printf "  wall %.2f s, measured %.2f s, wall / measured %.3f\n", $1, $2, $3 }
    END { split(line[int((NR + 1) / 2)], m, " "); printf "  median wall / measured %.3f\n", m[3] }'
done
