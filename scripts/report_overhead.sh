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
#   BEFORE=/path/to/zembench-report scripts/report_overhead.sh
#                                         # each repeat also with that build,
#                                         # the two in turn
#   ONLY=plain scripts/report_overhead.sh # without the --interleave reports
set -euo pipefail
cd "$(dirname "$0")/.."
repeats=${REPEATS:-5}
before=${BEFORE:-}
out=build/report-overhead
mkdir -p "$out"

cmake --preset release >/dev/null
cmake --build --preset release --target zembench-report >/dev/null
report=build/release/report/zembench-report
if [[ -n $before && ! -x $before ]]; then
  echo "BEFORE='$before' is no program" >&2
  exit 2
fi

# One report: its wall time over its measured time.
ratio() {
  local program=$1 csv="$out/run.csv" start end
  shift
  start=$(date +%s.%N)
  "$program" --export-csv "$csv" "$@" >/dev/null
  end=$(date +%s.%N)
  awk -F, -v start="$start" -v end="$end" '
    NR > 1 { measured += $4 * $5 }
    END { printf "%.3f %.3f %.3f\n", end - start, measured, (end - start) / measured }' "$csv"
}

summary() {
  sort -k3 -n | awk -v label="$1" '
    { line[NR] = $0; printf "  %swall %.2f s, measured %.2f s, wall / measured %.3f\n", label, $1, $2, $3 }
    END { split(line[int((NR + 1) / 2)], m, " "); printf "  %smedian wall / measured %.3f\n", label, m[3] }'
}

# The default route measures in blocks over fresh worker processes; the
# interleaved route in the report's own process.
all_args=("--kernels I --edition 1 --runs 20000" "")
[[ ${ONLY:-} == plain ]] || all_args+=("--interleave --kernels I --runs 20000" "--interleave")
for args in "${all_args[@]}"; do
  echo "zembench-report $args (load $(cut -d' ' -f1 /proc/loadavg), $(nproc) CPUs)"
  : >"$out/this.txt"
  : >"$out/before.txt"
  for ((i = 0; i < repeats; i++)); do
    # shellcheck disable=SC2086
    ratio "$report" $args >>"$out/this.txt"
    # shellcheck disable=SC2086
    [[ -z $before ]] || ratio "$before" $args >>"$out/before.txt"
  done
  summary "" <"$out/this.txt"
  [[ -z $before ]] || summary "before: " <"$out/before.txt"
  echo "  (load $(cut -d' ' -f1 /proc/loadavg) at the end)"
done
