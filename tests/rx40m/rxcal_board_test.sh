#!/usr/bin/env bash
# rxcal's board commands against vx17sim with an RX-40M board, as a bench
# script runs them; the board's saved data outlives a restart of the simulator.
set -uo pipefail
sim_bin="$1"
rxcal="$2"

work="$(mktemp -d)"
sim=""
trap '[ -n "$sim" ] && kill $sim 2>/dev/null; rm -rf "$work"' EXIT

start_sim() {
  rm -f "$work/sim.out"
  "$sim_bin" --board rx40m --state "$work/state" </dev/null >"$work/sim.out" 2>"$work/sim.err" &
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
"$rxcal" --profile rx40m --device "$device" board read-all >"$work/table" 2>"$work/err"
check "read-all succeeds" "[ $? = 0 ]"
check "read-all shows the product type" "grep -qP '^0\t产品类型\t40$' '$work/table'"
check "read-all shows the gain with four decimals" "grep -qP '^60\t增益系数\t\d\.\d{4}$' '$work/table'"
check "read-all lists every item" "[ \$(wc -l <'$work/table') = 28 ]"

sed -i -E 's/^(44\t[^\t]*\t).*/\1123/' "$work/table"
"$rxcal" --profile rx40m --device "$device" board write-all "$work/table" 2>"$work/err"
check "write-all succeeds" "[ $? = 0 ]"

printf '40\tDA_L\tErr\n' >"$work/bad"
"$rxcal" --profile rx40m --device "$device" board write-all "$work/bad" 2>"$work/err"
check "write-all refuses an item without a number" "[ $? = 1 ] && grep -q 'DA_L(40)' '$work/err'"

"$rxcal" --profile rx40m --device "$device" board dac-cal >"$work/dac" 2>"$work/err"
check "dac-cal succeeds" "[ $? = 0 ]"
check "dac-cal prints the readings and codes" "grep -qP '^DA_H\t\d+$' '$work/dac' && [ \$(wc -l <'$work/dac') = 4 ]"

"$rxcal" --profile rx40m --device "$device" board output 20 >"$work/out" 2>"$work/err"
check "output 20 drives the 20 mA code" "[ $? = 0 ] && grep -qP '^DA_H\t\d+$' '$work/out'"

"$rxcal" --profile rx9kw --device "$device" board read-all >/dev/null 2>"$work/err"
check "the RX-9K window's read-all gets no answer from an RX-40M board" "[ $? = 1 ]"
"$rxcal" --profile rx40m --device "$device" board output 12 >/dev/null 2>"$work/err"
check "output takes 4 or 20" "[ $? = 2 ]"

stop_sim
start_sim
"$rxcal" --profile rx40m --device "$device" board read-all >"$work/again" 2>"$work/err"
check "the written item survives a restart of the simulator" "grep -qP '^44\t变送零点\t123$' '$work/again'"
stop_sim

[ "$failures" = 0 ]
