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

# Files that are no point table are refused before anything else.
mkdir "$work/folder"
head -c 70000 /dev/zero | tr '\0' '#' >"$work/huge.txt"
for bad in /dev/zero "$work/folder" "$work/huge.txt"; do
  timeout 10 "$rxcal" calibrate --device "$device" "$bad" >/dev/null 2>"$work/err"
  rc=$?
  [ $rc -eq 2 ] && grep -qE "not a regular file|too large" "$work/err" && ok "refused: $bad" \
    || fail "refused: $bad: status $rc, errors [$(cat "$work/err")]"
done

# A board that is not yet calibrated answers register 00 with 129 while active.
still_active() { [ "$(rx read 00 1 2>/dev/null)" = "129" ]; }
# A record database whose record pages are damaged stops the run before the
# board is touched, even though its first page reads.
RX500_HOME="$work/damaged" "$rxcal" calibrate --device "$work/nothing" "$work/table.txt" >/dev/null 2>&1
damaged="$work/damaged/rx40m/RX500.dll"
if [ -s "$damaged" ]; then
  size=$(stat -c %s "$damaged")
  printf '%*s' 512 '' | tr ' ' '\132' | dd of="$damaged" bs=1 seek=$((size - 512)) conv=notrunc 2>/dev/null
  control "log clear"
  RX500_HOME="$work/damaged" "$rxcal" calibrate --device "$device" "$work/table.txt" >/dev/null 2>"$work/err"
  rc=$?
  control "log"
  [ $rc -eq 1 ] && grep -q "cannot be opened" "$work/err" && ! grep -q "SEND_ACT" <(tail -5 "$work/sim.out") \
    && ok "damaged record database stops the run before the board" \
    || fail "damaged record database: status $rc, errors [$(cat "$work/err")]"
else
  fail "record database created for the damage test"
fi
folder_mode=$(stat -c %a "$work/damaged/rx40m")
[ "$folder_mode" = 700 ] && ok "program folder is its owner's only" || fail "program folder mode $folder_mode"

# A short reply to a group of the full read: nothing is written or burned.
control "fault short always at C4"
"$rxcal" calibrate --device "$device" "$work/table.txt" >/dev/null 2>"$work/err"
rc=$?
control "fault clear"
[ $rc -eq 1 ] && grep -q "could not be read" "$work/err" && ! grep -q "数据保存完毕" "$work/err" && still_active \
  && ok "short group reply fails the run" || fail "short group reply: status $rc, errors [$(cat "$work/err")]"

# A refused coefficient write: the failure says nothing was burned.
control "fault refuse AF 1"
"$rxcal" calibrate --device "$device" "$work/table.txt" >/dev/null 2>"$work/err"
rc=$?
control "fault clear"
[ $rc -eq 1 ] && grep -q "系数写入失败" "$work/err" && tail -1 "$work/err" | grep -q "nothing was burned" && still_active \
  && ok "refused coefficient write fails without a burn" \
  || fail "refused coefficient write: status $rc, errors [$(cat "$work/err")]"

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
[ "$(stat -c %a "$db")" = 600 ] && ok "record database is its owner's only" || fail "record database mode $(stat -c %a "$db")"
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
