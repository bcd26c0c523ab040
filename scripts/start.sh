#!/usr/bin/env bash
# Sets up a fresh machine, builds edition 1 of the release build (alone, so
# that the menu comes soon on a small machine) and starts it in the
# directory this script was called from, where its file benchmark writes
# its test file.  What the setup and the build print goes to standard
# error: standard output is the program's, also when it goes to a file.
set -euo pipefail
source_dir="$(cd "$(dirname "$0")/.." && pwd)"
(
  cd "$source_dir"
  scripts/setup.sh play
  cmake --preset release >/dev/null
  cmake --build --preset edition1
) >&2
exec "$source_dir/build/release/editions/zembench1" "$@"
