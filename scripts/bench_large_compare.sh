#!/usr/bin/env bash
# Measures the time and the peak memory of "zembench-report --compare" of
# two large saved exports: twelve series of RUNS run times each (200 000 by
# default, what "--runs 200000" saves), the second export a few percent
# slower in some series.  The exports are made up by awk from a fixed seed,
# so that every run of this script compares the same figures.  Nothing here
# is a test: the time depends on the machine and its load.
#
#   scripts/bench_large_compare.sh              # 200 000 runs per series
#   RUNS=10000 scripts/bench_large_compare.sh   # smaller
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${RUNS:-200000}
out=build/bench-large-compare
mkdir -p "$out"

cmake --preset release >/dev/null
cmake --build --preset release --target zembench-report >/dev/null
report=build/release/report/zembench-report

# One export: per kernel and edition RUNS times around a base of tens of
# microseconds, with a slow share of processes; FACTOR scales edition 2
# of T and I.
make_export() {
  local file=$1 seed=$2 factor=$3
  awk -v runs="$runs" -v seed="$seed" -v factor="$factor" 'BEGIN {
    srand(seed)
    printf "{\n  \"schema\": \"zembench-report/2\",\n"
    printf "  \"context\": {\"version\": \"1.0.0\", \"compiler\": \"made up\", \"warmup\": 1},\n"
    printf "  \"results\": ["
    split("I R T X G F", kernels, " ")
    first = 1
    for (k = 1; k <= 6; ++k) for (e = 1; e <= 2; ++e) {
      base = (10 + 7 * k) * e * 1e-6
      if (e == 2 && (kernels[k] == "T" || kernels[k] == "I")) base *= factor
      printf "%s\n    {\"kernel\": \"%s\", \"edition\": %d, \"times\": [", first ? "" : ",", kernels[k], e
      first = 0
      for (i = 0; i < runs; ++i) {
        t = base * (1 + 0.05 * rand()) * (rand() < 0.25 ? 1.4 : 1)
        printf "%s%.6e", i ? ", " : "", t
      }
      printf "]}"
    }
    printf "\n  ]\n}\n"
  }' > "$file"
}

make_export "$out/old.json" 1 1.00
make_export "$out/new.json" 2 1.03
ls -l "$out/old.json" "$out/new.json"
/usr/bin/time -f "elapsed %e s, peak memory %M KiB" \
  "$report" --compare "$out/old.json" "$out/new.json" > "$out/compare.txt"
sed -n '/series/,/geometric/p' "$out/compare.txt"
