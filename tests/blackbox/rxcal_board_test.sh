#!/usr/bin/env bash
# rxcal's board commands against vx17sim with the program's board (RX-40M or
# RX-9K), as a bench script runs them; the board's saved data outlives a
# restart of the simulator. Usage: rxcal_board_test.sh VX17SIM RXCAL rx40m|rx9kw
set -uo pipefail
sim_bin="$1"
rxcal="$2"
profile="$3"

# What differs between the two tables: the board, the lines read-all prints
# (patterns) and the item that is changed and written.
case "$profile" in
  rx40m)
    board=rx40m
    rows=28
    shows=('^0\t产品类型\t40$' '^60\t增益系数\t\d\.\d{4}$')
    changed=44 changed_label=变送零点 code_key=40 code_name='DA_L(40)'
    ;;
  rx9kw)
    board=rx9k
    rows=41
    shows=('^0\t产品类型\t0$' '^si\t恒流源值\t\d+$' '^23\t增益系数\t\d\.\d{4}$' '^27\t低限幅\t\d+\.\d{3}$')
    changed=21 changed_label=变送零点 code_key=7 code_name='DA_L(7)'
    ;;
  *) echo "usage: $0 VX17SIM RXCAL rx40m|rx9kw" >&2; exit 2 ;;
esac

work="$(mktemp -d)"
sim=""
trap '[ -n "$sim" ] && kill $sim 2>/dev/null; rm -rf "$work"' EXIT

start_sim() {
  rm -f "$work/sim.out"
  "$sim_bin" --board "$board" --state "$work/state" </dev/null >"$work/sim.out" 2>"$work/sim.err" &
  sim=$!
  for _ in $(seq 50); do [ -s "$work/sim.out" ] && break; sleep 0.1; done
  device="$(head -1 "$work/sim.out")"
}
stop_sim() {
  kill $sim 2>/dev/null
  wait $sim 2>/dev/null
  sim=""
}

failures=0
check() {
  if eval "$2"; then echo "ok   $1"; else echo "FAIL $1"; failures=$((failures + 1)); fi
}

start_sim
"$rxcal" --profile "$profile" --device "$device" board read-all >"$work/table" 2>"$work/err"
check "read-all succeeds" "[ $? = 0 ]"
for pattern in "${shows[@]}"; do
  check "read-all shows $pattern" "grep -qP '$pattern' '$work/table'"
done
check "read-all lists every item" "[ \$(wc -l <'$work/table') = $rows ]"

sed -i -E "s/^($changed\t[^\t]*\t).*/\1123/" "$work/table"
"$rxcal" --profile "$profile" --device "$device" board write-all "$work/table" 2>"$work/err"
check "write-all succeeds" "[ $? = 0 ]"

printf '%s\tDA_L\tErr\n' "$code_key" >"$work/bad"
"$rxcal" --profile "$profile" --device "$device" board write-all "$work/bad" 2>"$work/err"
check "write-all refuses an item without a number" "[ $? = 1 ] && grep -qF '$code_name' '$work/err'"

"$rxcal" --profile "$profile" --device "$device" board dac-cal >"$work/dac" 2>"$work/err"
check "dac-cal succeeds" "[ $? = 0 ]"
check "dac-cal prints the readings and codes" "grep -qP '^DA_H\t\d+$' '$work/dac' && [ \$(wc -l <'$work/dac') = 4 ]"

"$rxcal" --profile "$profile" --device "$device" board output 20 >"$work/out" 2>"$work/err"
check "output 20 drives the 20 mA code" "[ $? = 0 ] && grep -qP '^DA_H\t\d+$' '$work/out'"

"$rxcal" --profile "$profile" --device "$device" board output 12 >/dev/null 2>"$work/err"
check "output takes 4 or 20" "[ $? = 2 ]"

stop_sim
start_sim
"$rxcal" --profile "$profile" --device "$device" board read-all >"$work/again" 2>"$work/err"
check "the written item survives a restart of the simulator" "grep -qP '^$changed\t$changed_label\t123$' '$work/again'"
stop_sim

[ "$failures" = 0 ]
