#!/usr/bin/env bash
# Sets up a fresh machine, builds the three programs of the release build
# and starts edition 1 in the directory this script was called from, where
# its file benchmark writes its test file.
set -euo pipefail
source_dir="$(cd "$(dirname "$0")/.." && pwd)"
(
  cd "$source_dir"
  scripts/setup.sh play
  cmake --preset release >/dev/null
  cmake --build --preset programs
)
exec "$source_dir/build/release/editions/zembench1" "$@"
