#!/usr/bin/env bash
# Installs on Debian what the command at hand needs, where it is missing:
#   setup.sh play     building and running the three programs (the default)
#   setup.sh package  the same, and making and checking their Debian package
#   setup.sh test     everything the test command builds and runs
# Needs root (or sudo) only when something has to be installed.
set -euo pipefail

play=(cmake ninja-build g++ libncurses-dev)
case "${1:-play}" in
  play) packages=("${play[@]}") ;;
  package) packages=("${play[@]}" dpkg-dev file lintian) ;;
  test)
    packages=("${play[@]}" clang libgtest-dev libgmock-dev libbenchmark-dev libclang-rt-14-dev
              tmux screen util-linux dpkg-dev file lintian)
    ;;
  *)
    echo "Usage: setup.sh [play | package | test]" >&2
    exit 2
    ;;
esac

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "setup: installing ${missing[*]}" >&2
if [ "$(id -u)" -eq 0 ]; then
  sudo=()
elif command -v sudo >/dev/null 2>&1; then
  sudo=(sudo)
else
  echo "setup: these packages are missing and there is no root access: ${missing[*]}" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -q
"${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
