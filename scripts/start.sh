#!/usr/bin/env bash
# Sets up a fresh machine, builds the release programs and starts edition 1.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release
exec build/release/editions/zembench1 "$@"
