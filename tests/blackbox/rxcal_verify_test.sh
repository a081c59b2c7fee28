#!/usr/bin/env bash
# rxcal verify against vx17sim with an RX-9K board and the simulated pressure
# controller: unattended, the controller sets each point and its measured
# pressure is the reference; a controller that never settles ends the run
# within its bound, exit 1.
set -uo pipefail
sim_bin="$1"
rxcal="$2"

work="$(mktemp -d)"
export RX500_RUNTIME_DIR="$work/run"
mkfifo "$work/control"
exec 3<>"$work/control"
"$sim_bin" --board rx9k --controller <&3 >"$work/sim.out" 2>"$work/sim.err" &
sim=$!
trap 'exec 3>&-; kill $sim 2>/dev/null; wait $sim 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq 200); do [ "$(wc -l <"$work/sim.out")" -ge 2 ] && break; sleep 0.1; done
device="$(sed -n 1p "$work/sim.out")"
controller="$(sed -n 2p "$work/sim.out")"
failures=0
check() {
  if eval "$2"; then echo "ok   $1"; else echo "FAIL $1"; failures=$((failures + 1)); fi
}

"$rxcal" --profile rx9kw send --device "$device" AVS_MA0 >/dev/null
echo "controller-slew 100" >&3
echo "controller-settle 300" >&3
sleep 0.3

timeout 90 "$rxcal" --profile rx9kw verify --device "$device" --no-record --controller "$controller" \
  --points 3 --tolerance 1 --csv "$work/table.csv" --pdf "$work/cert.pdf" >"$work/out" 2>"$work/err"
rc=$?
check "a verification with the controller passes at 1 % of span" "[ $rc = 0 ]"
check "it prints a line a point and the verdict" "[ \$(grep -c PASS '$work/out') = 1 ] && [ \$(wc -l <'$work/out') = 4 ]"
check "the CSV has a header and a line a point" "[ \$(wc -l <'$work/table.csv') = 4 ]"
check "the certificate is a PDF" "head -c 4 '$work/cert.pdf' | grep -q '%PDF'"

# The board on the socket was calibrated on a sensor that has drifted by about 0.5 % of span.
timeout 90 "$rxcal" --profile rx9kw verify --device "$device" --no-record --controller "$controller" \
  --points 3 >"$work/out" 2>"$work/err"
rc=$?
check "the drifted board fails at 0.05 % of span" "[ $rc = 1 ] && grep -q FAIL '$work/out'"

echo "controller-fault never-stable" >&3
sleep 0.3
start=$(date +%s)
timeout 60 "$rxcal" --profile rx9kw verify --device "$device" --no-record --controller "$controller" \
  --controller-timeout 2000 >"$work/out" 2>"$work/err"
rc=$?
took=$(( $(date +%s) - start ))
check "a controller that never settles fails the run" "[ $rc = 1 ]"
check "within its bound" "[ $took -le 15 ]"
check "and says why" "grep -qi 'stable\|limits' '$work/err'"

if [ "$failures" -ne 0 ]; then
  cat "$work/err"
  exit 1
fi
