#!/usr/bin/env bash
# Builds and runs every test: g++ and clang++ with warnings as errors, the
# computation kernels on their double-precision path, the whole suite under
# AddressSanitizer and UndefinedBehaviorSanitizer, and short libFuzzer runs.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh test

jobs=$(nproc)
step() {
  local preset=$1
  echo "=== $preset"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  ctest --preset "$preset" -j "$jobs"
}

step ci-gcc
step ci-clang
step ci-double
step sanitize
step fuzz
echo "all test runs passed"
