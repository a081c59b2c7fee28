#!/usr/bin/env bash
# vx17sim --controller --controller-tcp 0: the simulated pressure controller
# answers SCPI on its pseudo-terminal and on a loopback port, moves the
# bench's pressure, and its bench commands and faults act on both. Every
# read has a time-out and every loop a bound.
set -uo pipefail
sim_bin="$1"

work="$(mktemp -d)"
export RX500_RUNTIME_DIR="$work/run"
failures=0
sim=""
cleanup() {
  exec 3>&- 4>&- 5>&-
  [ -n "$sim" ] && kill "$sim" 2>/dev/null && wait "$sim" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

check() {
  if [ "$2" != "$3" ]; then
    echo "FAIL $1: [$2] (want [$3])"
    failures=$((failures + 1))
  else
    echo "ok   $1"
  fi
}

# Without --controller: one line of output and no controller commands; a bad port is a usage error.
plain="$(printf 'controller\nquit\n' | timeout 20 "$sim_bin" 2>/dev/null)"
check "no controller: one path, no command" "$(echo "$plain" | sed -n 2p | cut -c1-30)" 'unknown command "controller"; '
timeout 20 "$sim_bin" --controller-tcp 70000 </dev/null >/dev/null 2>&1
check "bad TCP port" "$?" "2"

mkfifo "$work/in"
"$sim_bin" --controller --controller-tcp 0 <"$work/in" >"$work/out" 2>"$work/err" &
sim=$!
exec 5>"$work/in" # the bench's standard input, held open; bench commands go here

for _ in $(seq 100); do
  [ "$(wc -l <"$work/out")" -ge 3 ] && break
  sleep 0.1
done
adapter_pty="$(sed -n 1p "$work/out")"
controller_pty="$(sed -n 2p "$work/out")"
hostport="$(sed -n 3p "$work/out")"
port="${hostport#127.0.0.1:}"
check "controller on a pseudo-terminal of its own" \
  "$([[ "$controller_pty" == /dev/pts/* && "$controller_pty" != "$adapter_pty" ]] && echo yes)" "yes"
check "loopback port printed" "$([[ "$hostport" =~ ^127\.0\.0\.1:[0-9]+$ && "$port" != 0 ]] && echo yes)" "yes"
if [ "$failures" != 0 ]; then
  echo "errors: $(cat "$work/err")"
  exit 1
fi

exec 3<>"/dev/tcp/127.0.0.1/$port" || exit 1
exec 4<>"$controller_pty" || exit 1

# ask FD LINE: the reply line (carriage return dropped), or "(no reply)" within 2 s.
ask() {
  local reply
  printf '%s\n' "$2" >&"$1"
  if IFS= read -t 2 -r reply <&"$1"; then
    echo "${reply%$'\r'}"
  else
    echo "(no reply)"
  fi
}

# bench COMMAND: the simulator's reply on standard output.
bench() {
  local before
  before="$(wc -l <"$work/out")"
  echo "$1" >&5
  for _ in $(seq 50); do
    [ "$(wc -l <"$work/out")" -gt "$before" ] && break
    sleep 0.1
  done
  sed -n "$((before + 1))p" "$work/out"
}

# in_limits_within FD SECONDS: "1" once the controller reports in limits, else its last answer.
in_limits_within() {
  local state=""
  for _ in $(seq $(($2 * 10))); do
    state="$(ask "$1" ':SENS:PRES:INL?')"
    [ "$state" = 1 ] && break
    sleep 0.1
  done
  echo "$state"
}

check "identity over TCP" "$(ask 3 '*IDN?' | cut -d, -f1,2)" "RX500,SIMULATED PRESSURE CONTROLLER"
check "identity on the pseudo-terminal" "$(ask 4 '*IDN?' | cut -d, -f1,2)" "RX500,SIMULATED PRESSURE CONTROLLER"
check "slew set on the bench" "$(bench 'controller-slew 200' | cut -c1-22)" "controller: set point "
bench 'controller-settle 300' >/dev/null
check "not in limits before the output is on" "$(ask 4 ':SENS:PRES:INL?')" "0"

printf ':SOUR:PRES 40\n:OUTP:STAT ON\n' >&3
sleep 0.6 # 0.2 s to 40 % at 200 %/s: the pressure moves while nobody asks
check "the bench's pressure moved" "$(bench pressure | cut -c1-26)" "pressure 0.4000 of range, "
check "stable, asked on the other line" "$(in_limits_within 4 10)" "1"
check "measured over TCP" "$(ask 3 ':SENS:PRES?')" "40.00000"
check "bench state" "$(bench controller | cut -c1-47)" "controller: set point 40.00000 %, output on, pr"

bench 'controller-fault never-stable' >/dev/null
check "never stable" "$(ask 4 ':SENS:PRES:INL?')" "0"
sleep 0.5
check "still never stable" "$(ask 3 ':SENS:PRES:INL?')" "0"

bench 'controller-fault silent' >/dev/null
check "silent over TCP" "$(ask 3 ':SENS:PRES?')" "(no reply)"
check "silent on the pseudo-terminal" "$(ask 4 ':SENS:PRES:INL?')" "(no reply)"

bench 'controller-fault off' >/dev/null
check "answers again" "$(ask 3 ':SENS:PRES?')" "40.00000"
check "stable again" "$(in_limits_within 4 10)" "1"

[ "$failures" = 0 ]
