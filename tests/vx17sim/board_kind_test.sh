#!/usr/bin/env bash
# vx17sim --board rx9k: the bench chooses a pressure or a temperature board,
# and a state file keeps the choice for the next run.
set -uo pipefail
sim_bin="$1"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export RX500_RUNTIME_DIR="$work/run"
failures=0

# run STATE_FILE COMMANDS...: the replies to the commands, the device path dropped.
run() {
  local state="$1"
  shift
  printf '%s\n' "$@" quit | timeout 20 "$sim_bin" --board rx9k --state "$state" 2>"$work/err" | tail -n +2
}

check() {
  if [ "$2" != "$3" ]; then
    echo "FAIL $1: [$2] (want [$3]); errors [$(cat "$work/err")]"
    failures=$((failures + 1))
  else
    echo "ok   $1"
  fi
}

check "factory pressure board" "$(run "$work/state" board-kind)" "pressure board saved (type byte 15)"
check "temperature board chosen" "$(run "$work/state" 'board-kind temperature')" \
  "temperature board saved (type byte 16)"
check "kept by the state file" "$(run "$work/state" board-kind)" "temperature board saved (type byte 16)"
check "type byte 31" "$(run "$work/state" 'board-type 31' board-kind)" \
  "product type 31 saved (no power)
temperature board saved (type byte 31)"
check "bad kind" "$(run "$work/other" 'board-kind humidity' | cut -c1-18)" "usage: board-kind "

[ "$failures" = 0 ]
