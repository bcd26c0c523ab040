#!/bin/sh
# What a benchmark run costs the program on a real terminal, as a person
# starts it: the program runs in a tmux pane of the given size
# (TERM=tmux-256color, LANG=C.UTF-8, no picture hold), and the kernel's
# letter and Enter are typed into the pane RUNS times, each after a pause
# longer than a frame interval and the run before; then A.  The
# difference in the process's CPU time (user and system, as bash's `times`
# gives it for its finished child) between that and a start with no run,
# over RUNS, is the CPU time of one run: the kernel, the shell's lines
# around it and the frames on the terminal.
#
# usage: tests/bench/terminal_cost.sh PROGRAM KEY [COLUMNS ROWS [RUNS [ROUNDS]]]
#   e.g. tests/bench/terminal_cost.sh build/release/editions/zembench1 g 200 60
# Prints one line per round: the milliseconds of CPU per run.
set -eu
program=$(realpath "$1")
key=$2
columns=${3:-80}
rows=${4:-25}
runs=${5:-100}
rounds=${6:-3}
for tool in tmux bash; do
  command -v "$tool" >/dev/null || { echo "terminal_cost.sh: $tool is not installed" >&2; exit 1; }
done
server="zembench-cost-$$"
work=$(mktemp -d)
trap 'tmux -L "$server" kill-server 2>/dev/null || true; rm -rf "$work"' EXIT

# The CPU seconds of one start of the program with `count` runs of the key.
cpu_seconds() {
  count=$1
  rm -f "$work/time" "$work/done"
  tmux -L "$server" new-session -d -s cost -x "$columns" -y "$rows" \
    "cd '$work' && TERM=tmux-256color LANG=C.UTF-8 ZEMBENCH_PICTURE_MS=0 bash -c \"'$program'; times >'$work/time'\"; touch '$work/done'"
  sleep 0.3
  i=0
  while [ "$i" -lt "$count" ]; do
    tmux -L "$server" send-keys -t cost "$key" Enter
    sleep 0.05
    i=$((i + 1))
  done
  tmux -L "$server" send-keys -t cost a Enter
  while [ ! -e "$work/done" ]; do sleep 0.05; done
  # The second line of `times`: the children's user and system time, as
  # 0m0.123s each.
  awk 'NR == 2 {
    total = 0
    for (i = 1; i <= 2; ++i) { split($i, part, /[ms]/); total += part[1] * 60 + part[2] }
    print total
  }' "$work/time"
}

round=0
while [ "$round" -lt "$rounds" ]; do
  with=$(cpu_seconds "$runs")
  without=$(cpu_seconds 0)
  echo "$with $without $runs" | awk '{ printf "%.3f ms of CPU per run (%d runs: %.3f s, none: %.3f s)\n", ($1 - $2) * 1000 / $3, $3, $1, $2 }'
  round=$((round + 1))
done
