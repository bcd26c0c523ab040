#!/usr/bin/env bash
# Builds and runs every test: g++ and clang++ with warnings as errors, the
# computation kernels on their double-precision path, the whole suite under
# AddressSanitizer and UndefinedBehaviorSanitizer, and short libFuzzer runs;
# the g++ build is also packaged and the package checked by lintian, and
# the includes of every folder are checked against its target's links.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh test

# Every target links what its files include; and the check refuses an
# include it should refuse.
scripts/check_layers.sh
scripts/check_layers.sh --self-test

jobs=$(nproc)
step() {
  local preset=$1
  echo "=== $preset"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  ctest --preset "$preset" -j "$jobs"
}

step ci-gcc
# The package of the g++ build, checked the way Debian checks packages: no
# errors and no warnings.
echo "=== package"
(cd build/ci-gcc && rm -rf package && cpack -G DEB -B package >/dev/null)
lintian --fail-on error,warning build/ci-gcc/package/zembench_*.deb
step ci-clang
step ci-double
step sanitize
step fuzz
echo "all test runs passed"
