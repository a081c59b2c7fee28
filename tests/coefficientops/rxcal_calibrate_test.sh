#!/usr/bin/env bash
# A production run without the window: vx17sim on a pseudo-terminal, readings
# collected with rxcal's register commands, a saved point table, and
# "rxcal calibrate" finishing the board.
set -uo pipefail
sim_bin="$1"
rxcal="$2"

work="$(mktemp -d)"
export RX500_RUNTIME_DIR="$work/run" RX500_PORTS="$work/ports.conf" RX500_HOME="$work/home"
mkfifo "$work/control"
exec 3<>"$work/control"
"$sim_bin" --seed 3 <&3 >"$work/sim.out" 2>"$work/sim.err" &
sim=$!
trap 'kill $sim 2>/dev/null; rm -rf "$work"' EXIT

for _ in $(seq 50); do [ -s "$work/sim.out" ] && break; sleep 0.1; done
device="$(head -1 "$work/sim.out")"
failures=0

fail() { echo "FAIL $1"; failures=$((failures + 1)); }
ok() { echo "ok   $1"; }
control() { echo "$1" >&3; sleep 0.2; }
rx() { "$rxcal" "$1" --device "$device" "${@:2}"; }
# The last answer of the simulator to a bench command.
sim_answer() { control "$1"; tail -1 "$work/sim.out"; }

"$rxcal" calibrate --help | grep -q "row TEMP" && ok "help documents the file" || fail "help documents the file"

# The output stage without errors of its own, so the output shows the calibration alone.
control "stage current 0 0"
rx send AVS_MA1 >/dev/null && rx send "SEND_ACT!" >/dev/null || fail "power and activation"
# Step 6 for collection: raw results, corrections off, gain 96 at 10 Hz.
for w in "30 0" "A4 0xB9" "A5 1" "A9 0 0" "C9 0 0 0 0" "CD 0" "B9 0 0 0" "BC 1 0 0" "D7 0" "30 3"; do
  rx write $w >/dev/null || fail "write $w"
done

readings=""
for p in 0 0.333333 0.666667 1; do
  control "pressure $p"
  sleep 0.4
  read -r b0 b1 b2 < <(rx read 06 3)
  v=$(( (b0 << 16) | (b1 << 8) | b2 ))
  (( v >= 0x800000 )) && v=$(( v - 0x1000000 ))
  readings+=" $v"
done
printf 'target current\nrange 4 20\nrow 25%s\n' "$readings" >"$work/table.txt"

printf 'target current\nrange 4 20\nrow 25 1 2 3 4 5\n' >"$work/bad.txt"
"$rxcal" calibrate --device "$device" "$work/bad.txt" >/dev/null 2>"$work/err"
[ $? -eq 2 ] && grep -q "line 3" "$work/err" && ok "bad table refused with its line" || fail "bad table refused with its line"

out="$("$rxcal" calibrate --device "$device" "$work/table.txt" 2>"$work/err")"
rc=$?
if [ $rc -eq 0 ] && grep -qE $'^ChipID\t[0-9A-F]{8}$' <<<"$out" && grep -q "数据保存完毕" "$work/err"; then
  ok "calibrate from the saved table"
else
  fail "calibrate from the saved table: status $rc, output [$out], errors [$(cat "$work/err")]"
fi
db="$work/home/rx40m/RX500.dll"
[ -s "$db" ] && [ "$(head -c 15 "$db")" != "SQLite format 3" ] \
  && ok "calibration record in the encrypted database" || fail "calibration record in the encrypted database"
rx read 00 1 >/dev/null 2>&1 && fail "chip released after the burn" || ok "chip released after the burn"

# Power cycle: the burned coefficients drive the output.
rx send POWER_OFF! >/dev/null
rx send AVS_MA1 >/dev/null
control "pressure 0.5"
sleep 0.5
answer="$(sim_answer output)"
ma="$(awk '{print $2}' <<<"$answer")"
awk -v m="$ma" 'BEGIN { d = m - 12; if (d < 0) d = -d; exit !(d < 0.008) }' \
  && ok "output at half pressure after power-up ($ma mA)" || fail "output at half pressure after power-up: $answer"

if [ "$failures" -ne 0 ]; then
  echo "$failures failed"
  exit 1
fi
echo "all calibrate checks passed"
