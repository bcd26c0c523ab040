#!/usr/bin/env bash
# scripts/start.sh in a copy of the tree whose setup, build tool and
# program stand in for the real ones: the program runs in the caller's
# directory with the caller's arguments, and the build's progress goes to
# standard error, so that the program's standard output (a transcript
# piped to a file or to tee) holds the program's bytes alone.
set -euo pipefail
source_dir="$(cd "$(dirname "$0")/../.." && pwd)"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

tree="$scratch/tree"
mkdir -p "$tree/scripts" "$tree/build/release/editions" "$scratch/bin" "$scratch/caller"
cp "$source_dir/scripts/start.sh" "$tree/scripts/start.sh"
printf '#!/bin/sh\necho "setup: checking"\n' > "$tree/scripts/setup.sh"
printf '#!/bin/sh\necho "[1/1] Building CXX object"\n' > "$scratch/bin/cmake"
printf '#!/bin/sh\necho "program in $(pwd) with $*"\n' > "$tree/build/release/editions/zembench1"
chmod +x "$tree/scripts/setup.sh" "$scratch/bin/cmake" "$tree/build/release/editions/zembench1"

cd "$scratch/caller"
PATH="$scratch/bin:$PATH" "$tree/scripts/start.sh" --one two > "$scratch/out" 2> "$scratch/err"

expected="program in $scratch/caller with --one two"
if [ "$(cat "$scratch/out")" != "$expected" ]; then
  echo "standard output is not the program's alone:" >&2
  cat "$scratch/out" >&2
  exit 1
fi
if ! grep -q 'Building' "$scratch/err"; then
  echo "the build's progress is not on standard error:" >&2
  cat "$scratch/err" >&2
  exit 1
fi
echo "start.sh: the program's output alone, in the caller's directory"
