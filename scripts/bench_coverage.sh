#!/usr/bin/env bash
# Measures how often the default "--against" interval holds a long-run
# truth, for two build pairs that differ for real: g++ -O2 against g++ -O3
# (the Release build) and clang++ against g++, both Release.  For each pair
# it alternates truth sessions (a fixed 40 pairs of blocks, no rounds added)
# with default sessions; the truth is the median of the truth sessions'
# pairs of blocks pooled, and a default session's interval holds it or not.
# It prints per series the truth, how many default intervals held it, their
# median half-width and how far the default sessions' ratios spread, and in
# all the share of series-sessions whose interval held the truth.  Nothing
# here is a test: the figures depend on the machine and its load.
#
#   scripts/bench_coverage.sh              # ten sessions of each kind per pair
#   SESSIONS=4 scripts/bench_coverage.sh   # quicker
set -euo pipefail
cd "$(dirname "$0")/.."
sessions=${SESSIONS:-10}
jobs=${JOBS:-6}
out=build/bench-coverage
mkdir -p "$out"

cmake --preset release >/dev/null
cmake --build --preset release --target zembench-report --parallel "$jobs" >/dev/null
cmake -S . -B build/bench-o2 -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" -DZEMBENCH_TESTS=OFF -DZEMBENCH_BENCHMARKS=OFF \
      >/dev/null
cmake --build build/bench-o2 --target zembench-report --parallel "$jobs" >/dev/null
cmake -S . -B build/bench-clang -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=clang++ \
      -DZEMBENCH_TESTS=OFF -DZEMBENCH_BENCHMARKS=OFF >/dev/null
cmake --build build/bench-clang --target zembench-report --parallel "$jobs" >/dev/null
gcc_o3=build/release/report/zembench-report
gcc_o2=build/bench-o2/report/zembench-report
clang=build/bench-clang/report/zembench-report

# The log ratios of a truth session's pairs of blocks, one line per pair:
# "series log-ratio".  Each series' times hold its blocks one after the
# other, all of one size, in round order on both sides.
pairs_of() {
  awk -v blocks=40 '
    function median(first, count,    i, j, v, n) {
      n = 0
      for (i = first; i < first + count; i++) s[++n] = t[i]
      for (i = 2; i <= n; i++) {
        v = s[i]
        for (j = i - 1; j >= 1 && s[j] > v; j--) s[j + 1] = s[j]
        s[j + 1] = v
      }
      return n % 2 ? s[(n + 1) / 2] : (s[n / 2] + s[n / 2 + 1]) / 2
    }
    /^  "old": \{/ { side = "old" }
    /^  "new": \{/ { side = "new" }
    /"command": "/ { match($0, /"command": "[^"]*"/); name = substr($0, RSTART + 12, RLENGTH - 13) }
    /^ *"times": \[/ && side != "" {
      line = $0
      sub(/^ *"times": \[/, "", line); sub(/\].*$/, "", line)
      n = split(line, t, /, */)
      size = int(n / blocks)
      for (b = 0; b < blocks; b++) m[side, name, b] = median(b * size + 1, size)
      if (side == "new") {
        for (b = 0; b < blocks; b++) printf "%s %.9f\n", name, log(m["new", name, b] / m["old", name, b])
      }
    }' "$1" | sed 's/ edition /_/'
}

# One build pair: sessions of each kind alternated, then the summary.
measure_pair() {
  local label=$1 newer=$2 older=$3 i start end
  rm -f "$out/$label-pairs.txt"
  for ((i = 1; i <= sessions; i++)); do
    "$newer" --against "$older" --blocks 40 --time-budget 0 \
      --export-json "$out/$label-truth-$i.json" >/dev/null
    pairs_of "$out/$label-truth-$i.json" >>"$out/$label-pairs.txt"
    start=$(date +%s.%N)
    "$newer" --against "$older" --export-csv "$out/$label-default-$i.csv" >"$out/$label-default-$i.txt"
    end=$(date +%s.%N)
    echo "$end - $start" | bc >"$out/$label-default-$i.seconds"
  done
  summarise_pair "$label"
}

# The truth of a build pair from its pooled pairs, and how often the
# default sessions' intervals held it.
summarise_pair() {
  local label=$1
  echo "== $label: $sessions default sessions against the pooled pairs of $sessions truth sessions" \
       "(load now $(cut -d' ' -f1-3 /proc/loadavg))"
  echo "   default sessions took $(sort -n "$out/$label"-default-*.seconds | head -1) to" \
       "$(sort -n "$out/$label"-default-*.seconds | tail -1) s"
  # Truth per series: the median of its pooled log ratios.
  sort -k1,1 -k2,2g "$out/$label-pairs.txt" | awk '
    { v[$1, ++n[$1]] = $2 }
    END {
      for (k in n) {
        c = n[k]
        mid = c % 2 ? v[k, (c + 1) / 2] : (v[k, c / 2] + v[k, c / 2 + 1]) / 2
        printf "%s %.9f %d\n", k, exp(mid), c
      }
    }' | sort >"$out/$label-truth.txt"
  awk -F, -v label="$label" '
    FNR == NR { split($0, f, " "); truth[f[1]] = f[2]; next }
    FNR == 1 || $1 == "geomean" { next }
    {
      k = $1 "_" $2
      if (!(k in truth)) next
      all++; rows[k]++
      if ($7 <= truth[k] && truth[k] <= $8) { held++; hits[k]++ }
      half[k, rows[k]] = 50 * ($8 - $7) / $6
      r = log($6); sum[k] += r; sq[k] += r * r
      if (!(k in order)) order[k] = ++n
    }
    END {
      for (k in order) name[order[k]] = k
      printf "   %-6s %-9s %-8s %-14s %s\n", "series", "truth", "held", "half-width", "spread of the ratios (sd)"
      for (i = 1; i <= n; i++) {
        k = name[i]; c = rows[k]
        for (a = 1; a <= c; a++) w[a] = half[k, a]
        for (a = 2; a <= c; a++) { x = w[a]; for (b = a - 1; b >= 1 && w[b] > x; b--) w[b + 1] = w[b]; w[b + 1] = x }
        med = c % 2 ? w[(c + 1) / 2] : (w[c / 2] + w[c / 2 + 1]) / 2
        mean = sum[k] / c; var = c > 1 ? (sq[k] - c * mean * mean) / (c - 1) : 0
        printf "   %-6s %-9.4f %2d of %-3d %6.2f %%       %.2f %%\n", k, truth[k], hits[k], c, med, 100 * sqrt(var > 0 ? var : 0)
      }
      printf "   %s: the interval held the truth in %d of %d series-sessions (%.1f %%)\n", label, held, all, all ? 100 * held / all : 0
    }' "$out/$label-truth.txt" "$out/$label"-default-*.csv
}

echo "load before: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) CPUs"
measure_pair o2-against-o3 "$gcc_o2" "$gcc_o3"
measure_pair clang-against-gcc "$clang" "$gcc_o3"
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
