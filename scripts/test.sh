#!/usr/bin/env bash
# Builds and runs every test: g++ and clang++ with warnings as errors, the
# computation kernels on their double-precision path, the whole suite under
# AddressSanitizer and UndefinedBehaviorSanitizer, and short libFuzzer runs.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh

jobs=$(nproc)
step() {
  local preset=$1
  shift
  echo "=== $preset"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  ctest --test-dir "build/$preset" --output-on-failure -j "$jobs" "$@"
}

step ci-gcc
step ci-clang
step ci-double -L unit
step sanitize
step fuzz -L fuzz
echo "all test runs passed"
