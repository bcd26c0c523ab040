#!/usr/bin/env bash
# Measures how well zembench-report tells two builds apart on this machine,
# by both routes a user has: "--against" (both builds in one session) and
# saved exports compared later with "--compare".  A/A (the Release build
# against itself) and A/B (the Release build against one built at -O0),
# each with the machine as it is and with busy loops on half of its CPUs.
# For every comparison it prints the wall time, the verdicts, how many
# 95 % intervals miss 1, and each series' interval half-width in percent;
# for four plain sessions back to back, how far each kernel's edition
# ratio moved between them.  Nothing here is a test: the figures depend on
# the machine and its load.
#
#   scripts/bench_compare.sh            # three repeats of each
#   REPEATS=1 scripts/bench_compare.sh  # quicker
#   STATIC_REPORT=OFF scripts/bench_compare.sh  # both builds linked dynamically
set -euo pipefail
cd "$(dirname "$0")/.."
repeats=${REPEATS:-3}
static_report=${STATIC_REPORT:-ON}
out=build/bench-compare
mkdir -p "$out"

# The dynamically linked builds get folders of their own, so that the
# release build stays as its preset makes it.
if [[ $static_report == ON ]]; then
  cmake --preset release -DZEMBENCH_STATIC_REPORT=ON >/dev/null
  cmake --build --preset release --target zembench-report --parallel "${JOBS:-6}" >/dev/null
  release=build/release/report/zembench-report
  o0_dir=build/bench-o0
else
  cmake -S . -B build/release-dynamic -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=g++ \
        -DZEMBENCH_STATIC_CURSES=ON -DZEMBENCH_STATIC_REPORT=OFF -DZEMBENCH_TESTS=OFF \
        -DZEMBENCH_BENCHMARKS=OFF >/dev/null
  cmake --build build/release-dynamic --target zembench-report --parallel "${JOBS:-6}" >/dev/null
  release=build/release-dynamic/report/zembench-report
  o0_dir=build/bench-o0-dynamic
fi
cmake -S . -B "$o0_dir" -G Ninja -DCMAKE_BUILD_TYPE=None -DCMAKE_CXX_FLAGS=-O0 \
      -DZEMBENCH_STATIC_REPORT="$static_report" -DZEMBENCH_TESTS=OFF -DZEMBENCH_BENCHMARKS=OFF \
      >/dev/null
cmake --build "$o0_dir" --target zembench-report --parallel "${JOBS:-6}" >/dev/null
o0=$o0_dir/report/zembench-report

# One comparison's CSV export summarised in one line, then the half-widths
# per series.
summarise() {
  local label=$1 csv=$2 seconds=$3
  awk -F, -v label="$label" -v seconds="$seconds" '
    NR == 1 || $1 == "geomean" { if ($1 == "geomean") g = sprintf("%.3f [%.3f, %.3f]", $6, $7, $8); next }
    {
      n++; verdict[$10]++
      # "faster, within threshold" is quoted in the CSV, and its comma splits it.
      if ($10 ~ /^"(faster|slower)$/) within++
      if ($7 > 1 || $8 < 1) miss++
      half = 50 * ($8 - $7) / $6
      widths = widths sprintf(" %s%s:%.2f", $1, $2, half)
      if (half > widest) widest = half
      if ($10 == "faster" || $10 == "slower") called = called " " $1 $2
    }
    END {
      printf "%-22s %5.1f s  faster %d slower %d within %d drift? %d same %d  miss 1: %d  widest %.2f %%  geomean %s\n",
             label, seconds, verdict["faster"], verdict["slower"], within, verdict["drift?"],
             verdict["no difference"], miss, widest, g
      printf "%22s half-widths %%:%s\n", "", widths
      if (called != "") printf "%22s called:%s\n", "", called
    }' "$csv"
}

# Both builds in one session: this build (new) against another (old).
compare() {
  local label=$1 other=$2
  shift 2
  local start end
  start=$(date +%s.%N)
  "$release" --against "$other" --export-csv "$out/$label.csv" "$@" >"$out/$label.txt"
  end=$(date +%s.%N)
  summarise "$label" "$out/$label.csv" "$(echo "$end - $start" | bc)"
}

# A plain session of one build saved as an export, its wall time noted.
save() {
  local program=$1 json=$2 start end
  start=$(date +%s.%N)
  "$program" --export-json "$json" >"${json%.json}.txt"
  end=$(date +%s.%N)
  echo "$end - $start" | bc >"${json%.json}.seconds"
}

# Two saved exports compared later, as a user with a history does.
compare_saved() {
  local label=$1 older=$2 newer=$3
  "$release" --compare "$older" "$newer" --export-csv "$out/$label.csv" >"$out/$label.txt"
  summarise "$label" "$out/$label.csv" "$(cat "${newer%.json}.seconds")"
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

echo "zembench-report linked $([[ $static_report == ON ]] && echo "as a static PIE where it links" || echo dynamically)"
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "== --against, the machine as it is"
for ((r = 1; r <= repeats; r++)); do
  compare "aa-alternated-$r" "$release"
  compare "aa-duet-$r" "$release" --duet
done
for ((r = 1; r <= repeats; r++)); do
  compare "ab-o0-$r" "$o0"
done

echo "== saved exports, the machine as it is (load $(cut -d' ' -f1 /proc/loadavg))"
# The first four sessions run back to back: their edition ratios are
# compared below.
for ((r = 1; r <= repeats; r++)); do
  save "$release" "$out/plain-a$r.json"
  save "$release" "$out/plain-b$r.json"
  compare_saved "saved-aa-$r" "$out/plain-a$r.json" "$out/plain-b$r.json"
done
save "$o0" "$out/plain-o0.json"
compare_saved "saved-ab-o0" "$out/plain-o0.json" "$out/plain-a1.json"

echo "== four plain sessions back to back: each kernel's edition 2 / edition 1"
sessions=("$out/plain-a1.json" "$out/plain-b1.json")
[[ -f "$out/plain-a2.json" ]] && sessions+=("$out/plain-a2.json" "$out/plain-b2.json")
awk '
  FNR == 1 { in_ratios = 0 }
  /"ratios"/ { in_ratios = 1 }
  in_ratios && /"kernel"/ {
    match($0, /"kernel": "[A-Z]"/); k = substr($0, RSTART + 11, 1)
    match($0, /"ratio": [0-9.e+-]+/); v = substr($0, RSTART + 9, RLENGTH - 9) + 0
    line[k] = line[k] sprintf(" %.3f", v)
    if (!(k in low) || v < low[k]) low[k] = v
    if (!(k in high) || v > high[k]) high[k] = v
    if (!(k in seen)) { seen[k] = 1; order[++n] = k }
  }
  END { for (i = 1; i <= n; i++) { k = order[i]; printf "  %s:%s  spread %.3f-fold\n", k, line[k], high[k] / low[k] } }
' "${sessions[@]}"

start_load
echo "== with $(( $(nproc) / 2 )) busy loops: load $(cut -d' ' -f1-3 /proc/loadavg)"
for ((r = 1; r <= repeats; r++)); do
  compare "aa-loaded-alt-$r" "$release"
  compare "aa-loaded-duet-$r" "$release" --duet
done
compare "ab-loaded-o0" "$o0"
stop_load

echo "== saved exports made back to back, the second of each pair with the busy loops"
for ((r = 1; r <= repeats; r++)); do
  save "$release" "$out/idle-a$r.json"
  start_load
  save "$release" "$out/loaded-b$r.json"
  stop_load
  compare_saved "saved-aa-loaded-$r" "$out/idle-a$r.json" "$out/loaded-b$r.json"
done
save "$release" "$out/idle-release.json"
start_load
save "$o0" "$out/loaded-o0.json"
stop_load
compare_saved "saved-ab-loaded-o0" "$out/loaded-o0.json" "$out/idle-release.json"
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
