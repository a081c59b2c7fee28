#!/usr/bin/env bash
# vx17sim on a pseudo-terminal, driven by rxcal as a bench script would.
set -uo pipefail
sim_bin="$1"
rxcal="$2"

work="$(mktemp -d)"
export RX500_RUNTIME_DIR="$work/run" RX500_PORTS="$work/ports.conf"
mkfifo "$work/control"
exec 3<>"$work/control"
"$sim_bin" --claim 15 --pace <&3 >"$work/sim.out" 2>"$work/sim.err" &
sim=$!
trap 'kill $sim 2>/dev/null; rm -rf "$work"' EXIT

for _ in $(seq 50); do [ -s "$work/sim.out" ] && break; sleep 0.1; done
device="$(head -1 "$work/sim.out")"
failures=0

# expect NAME EXPECTED_STATUS EXPECTED_STDOUT [STDERR_PATTERN] -- rxcal ARGS...
expect() {
  local name="$1" status="$2" want="$3" errpat="$4"
  shift 5
  local out err rc
  out="$("$rxcal" "$@" 2>"$work/err")"
  rc=$?
  err="$(cat "$work/err")"
  if [ "$rc" != "$status" ] || [ "$out" != "$want" ] || { [ -n "$errpat" ] && ! grep -q -- "$errpat" <<<"$err"; }; then
    echo "FAIL $name: status $rc (want $status), output [$out] (want [$want]), errors [$err]"
    failures=$((failures + 1))
  else
    echo "ok   $name"
  fi
}

control() {
  echo "$1" >&3
  sleep 0.2
}

expect "version by device" 0 "VX17V1.04" "" -- send --device "$device" VER
expect "version by claimed port" 0 "VX17V1.04" "" -- send --port 15 VER
expect "other program's profile" 0 "VX17V1.04" "" -- --profile rx9kw send --port 15 VER
expect "stored target point" 0 "20.000" "" -- send --device "$device" AJZH
expect "unknown command" 1 "Err" "" -- send --device "$device" NOSUCH
expect "usage error" 2 "" "" -- send --device "$device"

control "fault noreply"
expect "no reply" 1 "Err" "通信超时！" -- send --device "$device" --timeout 300 VER
control "fault badcheck"
expect "wrong check digits" 1 "Err" "" -- send --device "$device" VER
control "fault trailing"
expect "bytes after the closing mark" 1 "Err" "通信超时！" -- send --device "$device" VER
control "fault split 4 30"
expect "reply in chunks" 0 "VX17V1.04" "" -- send --device "$device" VER
control "fault late 250"
expect "late reply inside the time-out" 0 "VX17V1.04" "" -- send --device "$device" --timeout 400 VER
control "fault nobrace 2"
expect "missing start mark resent" 0 "VX17V1.04" "接受数据不符合规范。" -- send --device "$device" VER
control "fault nobrace always"
expect "missing start mark every time" 0 "" "接受数据不符合规范。" -- send --device "$device" VER
control "fault clear"
expect "dash form in parameter letters" 0 "4.500" "" -- cmd --device "$device" VJZH
expect "register relay with the board unpowered" 1 "Err" "" -- cmd --device "$device" OWIR-00-00
expect "current-loop output" 0 "OK" "" -- send --device "$device" AVS_MA1
expect "activation" 0 "OK" "" -- send --device "$device" "SEND_ACT!"
expect "chip answers 129 at register 0" 0 "129" "" -- cmd --device "$device" OWIR-00-00
expect "register read" 0 "129" "" -- read --device "$device" 00 1
"$rxcal" dump --device "$device" >"$work/dump" 2>/dev/null && grep -q "^00D0" "$work/dump" \
  && echo "ok   full read table" || { echo "FAIL full read table"; failures=$((failures + 1)); }
expect "register write" 0 "OK" "" -- write --device "$device" 30 0
control "burn stuck"
expect "burn that never finishes" 1 "" "" -- burn --device "$device"
control "burn ok"
expect "power cycle" 0 "OK" "" -- send --device "$device" AVS_MA1
expect "activation again" 0 "OK" "" -- send --device "$device" "SEND_ACT!"
expect "burn" 0 "" "" -- burn --device "$device"
expect "released after the burn" 1 "Err" "" -- read --device "$device" 00 1
expect "port search finds the claim" 0 "COM015	$device" "" -- connect

# A simulated RX-40M board on a second simulator.
"$sim_bin" --board rx40m </dev/null >"$work/board.out" 2>/dev/null &
board_sim=$!
trap 'kill $sim $board_sim 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq 50); do [ -s "$work/board.out" ] && break; sleep 0.1; done
board_device="$(head -1 "$work/board.out")"
expect "board power" 0 "OK" "" -- send --device "$board_device" AVS_MA1
expect "board product type after activation" 0 "40" "" -- board-read --device "$board_device" --activate 0 U8
expect "board typed write" 0 "OK" "" -- board-write --device "$board_device" 40 -2 U16
expect "board typed read back" 0 "65534" "" -- board-read --device "$board_device" 40 U16+
expect "board other program's byte order" 0 "65279" "" -- --profile rx9kw board-read --device "$board_device" 40 U16+

grep -q "VJZH" <<<"$(echo log >&3; sleep 0.3; cat "$work/sim.out")" || { echo "FAIL simulator log"; failures=$((failures + 1)); }

if [ "$failures" -ne 0 ]; then
  echo "$failures failed"
  exit 1
fi
echo "all black-box checks passed"
