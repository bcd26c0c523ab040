#!/usr/bin/env bash
# Checks that every target links what its files include: a file's include
# of a project header ("folder/name.h") must name a header of the file's own
# target or of a target that its target links directly in CMake.  Folders
# without a CMake target of their own belong to the target that lists their
# sources; a *_test.cpp belongs to its folder's test program, which links
# what zembench_layer_tests names and the test double, and so do the
# includes of a *_test_support.h (which other tests include as a header of
# its folder).  The programs in tests/ stand above every layer and are not
# checked.
#
#   check_layers.sh [ROOT]   check the tree at ROOT (default: this one)
#   check_layers.sh --self-test
#                            plant an upward include in a copy of the tree
#                            for each layer and check that it is refused
#
# Prints each include that breaks the rule with its file, and exits with 1
# when there is one.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)

# The layer folders: the tree's top folders that hold a CMakeLists.txt,
# tests/ and build/ aside.
layer_folders() {
  local root=$1 dir
  for dir in "$root"/*/; do
    dir=${dir%/}
    dir=${dir#"$root"/}
    case $dir in tests | build | scripts | docs | packaging) continue ;; esac
    [ -f "$root/$dir/CMakeLists.txt" ] && echo "$dir"
  done
}

# Reads every CMakeLists.txt of the layers and prints facts, one a line:
#   owner DIR TARGET      the sources of DIR (no *_test.cpp) make TARGET
#   file PATH TARGET      the source file PATH makes the program TARGET
#   tests DIR TARGET      the *_test.cpp files of DIR make TARGET
#   programs DIR TARGET   DIR holds the program TARGET, and no library
#   link TARGET LINKED    TARGET links LINKED directly (and itself)
cmake_facts() {
  local root=$1 folder list
  for folder in $(layer_folders "$root"); do
    while IFS= read -r list; do
      list=${list#"$root"/}
      awk -v dir="$(dirname "$list")" '
        { sub(/#.*/, ""); text = text " " $0 }
        END {
          while (match(text, /[A-Za-z_]+\([^)]*\)/)) {
            call = substr(text, RSTART, RLENGTH)
            text = substr(text, RSTART + RLENGTH)
            name = substr(call, 1, index(call, "(") - 1)
            gsub(/[()]/, " ", call)
            n = split(call, w, /[ \t]+/)
            # w[1] is the command, w[2] the target.
            if (name == "add_library") {
              sources = 0
              for (i = 3; i <= n; i++) {
                if (w[i] ~ /\.cpp$/) {
                  d = w[i]; sub(/\/?[^\/]*$/, "", d)
                  print "owner", (d == "" ? dir : dir "/" d), w[2]
                  sources++
                }
              }
              # A library of headers alone is its folder.
              if (sources == 0) print "owner", dir, w[2]
              print "link", w[2], w[2]
            } else if (name == "add_executable") {
              for (i = 3; i <= n; i++) {
                if (w[i] ~ /\.cpp$/) {
                  f = w[i]; gsub(/\$\{[A-Za-z_]+\}/, "*", f)
                  print "file", dir "/" f, w[2]
                }
              }
              print "programs", dir, w[2]
              print "link", w[2], w[2]
            } else if (name == "target_link_libraries") {
              for (i = 3; i <= n; i++) if (w[i] ~ /^zembench_/) print "link", w[2], w[i]
            } else if (name == "zembench_layer_tests") {
              print "tests", dir, w[2]
              for (i = 3; i <= n; i++) if (w[i] ~ /^zembench_/) print "link", w[2], w[i]
              print "link", w[2], "zembench_fake"
            }
          }
        }' "$root/$list"
    done < <(find "$root/$folder" -name CMakeLists.txt | sort)
  done
}

check_tree() {
  local root=$1
  local -A owner=() program=() tests=() links=()
  local kind a b
  while read -r kind a b; do
    case $kind in
      owner) owner[$a]=$b ;;
      programs) [ -n "${owner[$a]:-}" ] || owner[$a]=$b ;;
      file) program[$a]=$b ;;
      tests) tests[$a]=$b ;;
      link) links[$a]+=" $b " ;;
    esac
  done < <(cmake_facts "$root")

  # Each sets `found`, without a subshell: they run once for every file
  # and every include.
  # The target of a folder: its own, or that of the nearest folder above
  # it that has one.
  folder_target() {
    local dir=$1
    found=
    while [ -n "$dir" ] && [ "$dir" != . ]; do
      if [ -n "${owner[$dir]:-}" ]; then
        found=${owner[$dir]}
        return
      fi
      [ "$dir" = "${dir%/*}" ] && return
      dir=${dir%/*}
    done
  }
  # The test program of a folder: that of the nearest folder with one.
  test_target() {
    local dir=$1
    found=
    while [ -n "$dir" ]; do
      if [ -n "${tests[$dir]:-}" ]; then
        found=${tests[$dir]}
        return
      fi
      [ "$dir" = "${dir%/*}" ] && return
      dir=${dir%/*}
    done
  }
  file_target() {
    local file=$1 pattern
    for pattern in "${!program[@]}"; do
      # shellcheck disable=SC2053
      if [[ $file == $pattern ]]; then
        found=${program[$pattern]}
        return
      fi
    done
    case $file in
      *_test.cpp | *_test_support.h) test_target "${file%/*}" ;;
      *) folder_target "${file%/*}" ;;
    esac
  }

  local tops failures=0 file included current='' target='' found top
  tops=" $(layer_folders "$root" | tr '\n' ' ') tests "
  # One line per file ("FILE<tab>"), then one per project include of it
  # ("FILE<tab>INCLUDED").
  # shellcheck disable=SC2016
  while IFS=$'\t' read -r file included; do
    file=${file#"$root"/}
    if [ "$file" != "$current" ]; then
      current=$file
      file_target "$file"
      target=$found
      [ -n "$target" ] || {
        echo "$file: belongs to no CMake target" >&2
        failures=$((failures + 1))
      }
    fi
    if [ -z "$target" ] || [ -z "$included" ]; then continue; fi
    top=${included%%/*}
    [[ $tops == *" $top "* ]] || continue
    folder_target "${included%/*}"
    if [ -z "$found" ]; then
      echo "$file: includes \"$included\", which belongs to no CMake target" >&2
      failures=$((failures + 1))
    elif [[ ${links[$target]:-} != *" $found "* ]]; then
      echo "$file: includes \"$included\" of $found, which $target does not link" >&2
      failures=$((failures + 1))
    fi
  done < <(for folder in $(layer_folders "$root"); do
    find "$root/$folder" \( -name '*.h' -o -name '*.cpp' \) | sort
  done | xargs awk '
    FNR == 1 { print FILENAME "\t" }
    /^[ \t]*#[ \t]*include[ \t]*"/ {
      line = $0
      sub(/^[^"]*"/, "", line)
      sub(/".*/, "", line)
      print FILENAME "\t" line
    }')
  if [ "$failures" -gt 0 ]; then
    echo "check_layers: $failures include(s) of a target that is not linked" >&2
    return 1
  fi
}

# In a copy of the tree's CMake files and sources, one file of each folder
# in turn includes a header of a layer above it (the report's, or for the
# report's folders the editions'); each must be refused, naming the file
# and the include.
self_test() {
  local scratch
  scratch=$(mktemp -d)
  # shellcheck disable=SC2064
  trap "rm -rf '$scratch'" EXIT
  local copy=$scratch/tree
  mkdir -p "$copy"
  # shellcheck disable=SC2046
  (cd "$here" && find $(layer_folders "$here") \( -name CMakeLists.txt -o -name '*.h' \
    -o -name '*.cpp' \) -exec cp --parents {} "$copy" \;)
  if ! check_tree "$copy" 2>"$scratch/clean"; then
    cat "$scratch/clean" >&2
    echo "check_layers self-test: the unchanged copy is refused" >&2
    return 1
  fi
  local failed=0 planted=0 dir victim header
  while IFS= read -r dir; do
    victim=$( (find "$dir" -maxdepth 1 -name '*.cpp' ! -name '*_test.cpp' | sort
      find "$dir" -maxdepth 1 -name '*.h' ! -name '*_test_support.h' | sort) | sed -n 1p)
    [ -n "$victim" ] || continue
    header=report/app.h
    case ${dir#"$copy"/} in report | report/*) header=editions/edition_main.h ;; esac
    cp "$victim" "$scratch/saved"
    printf '#include "%s"\n' "$header" >>"$victim"
    planted=$((planted + 1))
    if check_tree "$copy" 2>"$scratch/out"; then
      echo "check_layers self-test: ${victim#"$copy"/} including $header was not refused" >&2
      failed=1
    elif ! grep -q "^${victim#"$copy"/}: includes \"$header\"" "$scratch/out"; then
      echo "check_layers self-test: the refusal does not name the file and the include:" >&2
      cat "$scratch/out" >&2
      failed=1
    fi
    cp "$scratch/saved" "$victim"
  done < <(find "$copy" -mindepth 1 -type d | sort)
  [ "$failed" -eq 0 ] && echo "check_layers self-test: all $planted planted includes were refused"
  return "$failed"
}

case "${1:-}" in
  --self-test) self_test ;;
  -h | --help) sed -n '2,/^set -euo/p' "$0" | sed '$d' | sed 's/^# \{0,1\}//' ;;
  *) check_tree "${1:-$here}" ;;
esac
