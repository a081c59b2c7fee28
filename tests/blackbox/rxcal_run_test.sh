#!/usr/bin/env bash
# rxcal run with the shipped example recipe against simulated benches (vx17sim
# with its pressure controller and temperature chamber), unattended: two
# benches at once calibrate at three temperatures and four pressures, verify,
# keep their records and write their certificates and logs; a controller that
# never settles ends a run within its bound, exit 1, with the board released.
set -uo pipefail
sim_bin="$1"
rxcal="$2"
example="$3"

work="$(mktemp -d)"
export RX500_RUNTIME_DIR="$work/run" RX500_HOME="$work/home"
sims=()
trap 'for fd in 3 4; do eval "exec $fd>&-"; done; kill "${sims[@]}" 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT
failures=0
check() {
  if eval "$2"; then echo "ok   $1"; else echo "FAIL $1"; failures=$((failures + 1)); fi
}

# Bench N: a simulator with controller and chamber (faster than real ones, so
# the test stays short), and the example recipe pointed at its three lines.
start_bench() {
  local n=$1 fd=$2 dir="$work/bench$1"
  mkdir -p "$dir"
  mkfifo "$dir/control"
  eval "exec $fd<>\"$dir/control\""
  "$sim_bin" --controller --chamber --seed "$n" <&"$fd" >"$dir/sim.out" 2>"$dir/sim.err" &
  sims+=($!)
  for _ in $(seq 200); do [ "$(wc -l <"$dir/sim.out")" -ge 3 ] && break; sleep 0.1; done
  for line in "controller-slew 200" "controller-settle 200" "chamber-rate 6000" "chamber-settle 300"; do
    echo "$line" >&"$fd"
  done
  sed -e "s|^port = 1|device = \"$(sed -n 1p "$dir/sim.out")\"|" \
      -e "s|^address = \"2\"|address = \"$(sed -n 2p "$dir/sim.out")\"|" \
      -e "s|^address = \"3\"|address = \"$(sed -n 3p "$dir/sim.out")\"|" \
      -e "s|^soak_s = .*|soak_s = 0|" "$example" >"$dir/current-3t4p.toml"
}
start_bench 1 3
start_bench 2 4
sleep 0.3

timeout 600 "$rxcal" run --parallel "$work/bench1/current-3t4p.toml" "$work/bench2/current-3t4p.toml" \
  >"$work/out" 2>"$work/err"
rc=$?
check "two benches at once pass" "[ $rc = 0 ]"
check "their progress reaches the terminal prefixed with the bench" \
  "grep -q '^\\[bench 1\\] \\[' '$work/err' && grep -q '^\\[bench 2\\] \\[.*acquisition' '$work/err'"
check "with a PASS line each" "[ \$(grep -c ': exit 0 .*: PASS ' '$work/out') = 2 ]"
check "verified within 0.02 % of span" \
  "grep -o 'largest error -\?[0-9.]*' '$work/out' | awk '{ e = \$3 < 0 ? -\$3 : \$3; if (e >= 0.02) bad = 1 } END { exit bad }'"
for n in 1 2; do
  check "bench $n wrote its certificate and table" \
    "head -c 4 '$work'/bench$n/certificates/*.pdf | grep -q '%PDF' && [ \$(wc -l <'$work'/bench$n/certificates/*.csv) = 6 ]"
  check "bench $n logged every exchange with its time" \
    "grep -q ' adapter    OWIRA=0N=0 -> 129' '$work'/bench$n/logs/*.log && grep -q ' chamber    > :SOUR:TEMP 60' '$work'/bench$n/logs/*.log"
done

# A controller that never settles: bounded, exit 1, the reason, the board released and unburned.
echo "controller-fault never-stable" >&3
sed -i 's|^timeout_ms = 120000|timeout_ms = 3000|' "$work/bench1/current-3t4p.toml"
start=$(date +%s)
timeout 120 "$rxcal" run "$work/bench1/current-3t4p.toml" >"$work/out" 2>"$work/err"
rc=$?
took=$(( $(date +%s) - start ))
check "a controller that never settles fails the run" "[ $rc = 1 ]"
check "within its bound" "[ $took -le 30 ]"
check "and says why and what the board holds" "grep -q 'FAIL .* at channel settings: .*stable.*nothing burned' '$work/out'"
check "the log ends with the failure" "tail -n 3 \$(ls -t '$work'/bench1/logs/*.log | head -1) | grep -q 'result     FAIL'"

# A recipe error is exit 2 and touches no bench.
printf '[program]\nprofile = "rx99"\n' >"$work/bad.toml"
"$rxcal" run "$work/bad.toml" >/dev/null 2>"$work/err"
check "a bad recipe is exit 2 with its line" "[ \$? = 2 ] && grep -q 'bad.toml:2:' '$work/err'"

if [ "$failures" -ne 0 ]; then
  cat "$work/out" "$work/err"
  exit 1
fi
