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

for _ in $(seq 300); do [ -s "$work/sim.out" ] && break; sleep 0.1; done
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

# A bench command, with time for the simulator to take it even on a loaded machine.
control() {
  echo "$1" >&3
  sleep 0.5
}

expect "version by device" 0 "VX17V1.04" "" -- send --device "$device" VER
expect "version by claimed port" 0 "VX17V1.04" "" -- send --port 15 VER
expect "other program's profile" 0 "VX17V1.04" "" -- --profile rx9kw send --port 15 VER
expect "stored target point" 0 "20.000" "" -- send --device "$device" AJZH
expect "unknown command" 1 "Err" "" -- send --device "$device" NOSUCH
expect "usage error" 2 "" "" -- send --device "$device"
# An unset variable in a script must not turn into the port search.
expect "empty device is a usage error" 2 "" "bad option --device" -- send --device "" VER
expect "blank device is a usage error" 2 "" "bad option --device" -- send --device " " VER
expect "empty port is a usage error" 2 "" "bad option --port" -- send --port "" VER
expect "port that is no number" 2 "" "bad option --port" -- send --port 3x VER

# Port-open failures say why.
expect "no such device" 1 "Err" "no such device" -- send --device "$work/ttyUSB9" VER
echo "not a port" >"$work/plain"
expect "a file is not a serial port" 1 "Err" "not a serial port" -- send --device "$work/plain" VER
flock -n -o "$device" sleep 5 &  # -o: flock itself holds the lock, not its command
holder=$!
sleep 1
expect "port held by another program" 1 "Err" "in use by another program" -- send --device "$device" VER
kill $holder 2>/dev/null; wait $holder 2>/dev/null

control "fault noreply"
expect "no reply" 1 "Err" "通信超时！" -- send --device "$device" --timeout 300 VER
control "fault badcheck"
expect "wrong check digits" 1 "Err" "" -- send --device "$device" VER
control "fault trailing"
expect "bytes after the closing mark" 1 "Err" "通信超时！" -- send --device "$device" VER
control "fault split 4 30"
expect "reply in chunks" 0 "VX17V1.04" "" -- send --device "$device" VER
control "fault late 250"
expect "late reply inside the time-out" 0 "VX17V1.04" "" -- send --device "$device" --timeout 700 VER
control "fault late 3000 1"
expect "reply far too late" 1 "Err" "通信超时！" -- send --device "$device" --timeout 300 VER
expect "a used-up late fault holds back no later reply" 0 "VX17V1.04" "" -- send --device "$device" --timeout 700 VER
sleep 3 # the late reply arrives while no exchange waits
control "fault late -5"
control "faults"
[ "$(tail -1 "$work/sim.out")" = "none" ] && echo "ok   negative delay refused" \
  || { echo "FAIL negative delay refused: $(tail -3 "$work/sim.out")"; failures=$((failures + 1)); }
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
control "fault refuse 30 always"
expect "burn whose arming write is refused" 1 "" "烧写失败" -- burn --device "$device"
control "fault clear"
expect "not released by the failed burn" 0 "129" "" -- read --device "$device" 00 1
control "fault short 1 at 00"
expect "short register reply" 1 "Err" "does not hold" -- read --device "$device" 00 2
control "fault short always at C4"
expect "full read with a short group reply" 1 "" "did not answer" -- dump --device "$device"
control "fault clear"
expect "burn" 0 "" "" -- burn --device "$device"
expect "released after the burn" 1 "Err" "" -- read --device "$device" 00 1
expect "port search finds the claim" 0 "COM015	$device" "" -- connect

# A simulated RX-40M board on a second simulator.
"$sim_bin" --board rx40m </dev/null >"$work/board.out" 2>/dev/null &
board_sim=$!
trap 'kill $sim $board_sim 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq 300); do [ -s "$work/board.out" ] && break; sleep 0.1; done
board_device="$(head -1 "$work/board.out")"
expect "board power" 0 "OK" "" -- send --device "$board_device" AVS_MA1
expect "board product type after activation" 0 "40" "" -- board-read --device "$board_device" --activate 0 U8
expect "board typed write" 0 "OK" "" -- board-write --device "$board_device" 40 -2 U16
expect "board typed read back" 0 "65534" "" -- board-read --device "$board_device" 40 U16+
expect "board other program's byte order" 0 "65279" "" -- --profile rx9kw board-read --device "$board_device" 40 U16+

# --state keeps what the board saved (command 51) across simulator runs; the
# chip's own bench commands say that no chip sits on the socket.
start_state_sim() {
  "$sim_bin" --board rx40m --state "$work/board.state" <&4 >"$work/state.out" 2>"$work/state.err" &
  state_sim=$!
  # A loaded machine can hold a starting program back for seconds.
  for _ in $(seq 600); do [ -s "$work/state.out" ] && break; sleep 0.1; done
  state_device="$(head -1 "$work/state.out")"
  [ -n "$state_device" ] || echo "state simulator did not start: $(cat "$work/state.err")"
}
mkfifo "$work/state_control"
exec 4<>"$work/state_control"
start_state_sim
trap 'kill $sim $board_sim $state_sim 2>/dev/null; rm -rf "$work"' EXIT
echo "chip silent" >&4
sleep 0.3
[ "$(tail -1 "$work/state.out")" = "no chip on the socket" ] && echo "ok   chip command without a chip" \
  || { echo "FAIL chip command without a chip: $(tail -1 "$work/state.out")"; failures=$((failures + 1)); }
expect "state run 1: power" 0 "OK" "" -- send --device "$state_device" AVS_MA1
expect "state run 1: activate" 0 "40" "" -- board-read --device "$state_device" --activate 0 U8
expect "state run 1: write" 0 "OK" "" -- board-write --device "$state_device" 44 1234 U16
expect "state run 1: save" 0 "OK" "" -- cmd --device "$state_device" OWIW-FF-00-33
expect "state run 1: unsaved write" 0 "OK" "" -- board-write --device "$state_device" 46 4321 U16
kill $state_sim; wait $state_sim 2>/dev/null
grep -q "^BOARD_RX40M=" "$work/board.state" && echo "ok   board memory in the state file" \
  || { echo "FAIL board memory in the state file"; failures=$((failures + 1)); }
start_state_sim
expect "state run 2: power" 0 "OK" "" -- send --device "$state_device" AVS_MA1
expect "state run 2: saved item kept" 0 "1234" "" -- board-read --device "$state_device" --activate 44 U16
expect "state run 2: unsaved item lost" 0 "10000" "" -- board-read --device "$state_device" 46 U16
kill $state_sim; wait $state_sim 2>/dev/null

grep -q "VJZH" <<<"$(echo log >&3; sleep 0.3; cat "$work/sim.out")" || { echo "FAIL simulator log"; failures=$((failures + 1)); }

# Standard input without newlines does not grow without end: the long line is
# dropped with a message and the next command is answered.
head -c 200000 /dev/zero | tr '\0' 'a' >&3
echo >&3
control "faults"
grep -q "longer than" "$work/sim.err" && [ "$(tail -1 "$work/sim.out")" = "none" ] \
  && echo "ok   over-long bench line dropped" || { echo "FAIL over-long bench line dropped"; failures=$((failures + 1)); }

# --link replaces only a link to a pseudo-terminal; anything else stays.
link_case() {
  local name="$1" want="$2" path="$3"
  timeout 5 "$sim_bin" --link "$path" </dev/null >"$work/link.out" 2>"$work/link.err" &
  local pid=$!
  for _ in $(seq 30); do [ -s "$work/link.out" ] || ! kill -0 $pid 2>/dev/null && break; sleep 0.1; done
  local made=no
  [ -L "$path" ] && [ "$(readlink "$path")" = "$(head -1 "$work/link.out")" ] && made=yes
  kill $pid 2>/dev/null; wait $pid 2>/dev/null
  if [ "$made" = "$want" ]; then echo "ok   link: $name"; else
    echo "FAIL link: $name (made $made, want $want): $(cat "$work/link.err")"; failures=$((failures + 1)); fi
}
echo "keep me" >"$work/regular"
link_case "a regular file stays" no "$work/regular"
[ "$(cat "$work/regular")" = "keep me" ] && grep -q "left alone" "$work/link.err" \
  && echo "ok   regular file untouched and reported" || { echo "FAIL regular file untouched"; failures=$((failures + 1)); }
mkdir "$work/folder"
link_case "a folder stays" no "$work/folder"
[ -d "$work/folder" ] || { echo "FAIL folder kept"; failures=$((failures + 1)); }
ln -s "$work/regular" "$work/otherlink"
link_case "a link elsewhere stays" no "$work/otherlink"
[ "$(readlink "$work/otherlink")" = "$work/regular" ] || { echo "FAIL other link kept"; failures=$((failures + 1)); }
ln -s /dev/pts/999 "$work/stale"
link_case "a stale pseudo-terminal link is replaced" yes "$work/stale"
link_case "a link that cannot be made is reported" no "$work/no/such/folder/link"
grep -q "cannot make the link" "$work/link.err" && echo "ok   failed link reported" \
  || { echo "FAIL failed link reported: $(cat "$work/link.err")"; failures=$((failures + 1)); }

# verify: a run without references ends at the first point and keeps nothing.
expect "verify needs the chip's identity" 2 "" "--id names the chip" -- verify --device "$device"
expect "verify refuses a point count it cannot plan" 2 "" "--points takes" -- verify --device "$device" --no-record --points 1
expect "verify without a reference ends the run" 1 "" "验证中止" -- verify --device "$device" --no-record </dev/null

if [ "$failures" -ne 0 ]; then
  echo "$failures failed"
  exit 1
fi
echo "all black-box checks passed"
