#!/usr/bin/env bash
# rxcal run --check: the shipped recipe passes (exit 0), a bad recipe names
# each error as FILE:LINE: message in line order (exit 2), and nothing the
# recipe names is opened. The adapter, controller and chamber are named by
# FIFOs with a reader waiting on each: opening one would let its reader go.
set -uo pipefail
rxcal="$1"
examples="$2"

work="$(mktemp -d)"
export RX500_RUNTIME_DIR="$work/run" RX500_PORTS="$work/ports.conf"
readers=()
trap 'for p in "${readers[@]}"; do kill "$p" 2>/dev/null; done; rm -rf "$work"' EXIT
failures=0
check() {
  if eval "$2"; then echo "ok   $1"; else echo "FAIL $1"; failures=$((failures + 1)); fi
}

recipe="$examples/current-3t4p.toml"
"$rxcal" run --check "$recipe" >"$work/out" 2>"$work/err"
rc=$?
check "the shipped recipe passes the check" "[ $rc = 0 ]"
check "and says so on its first line" "[ \"\$(head -1 '$work/out')\" = '$recipe: ok' ]"
check "with nothing on standard error" "[ ! -s '$work/err' ]"

# Errors on lines 3, 6 and 9; the reader meets them in another order.
cat >"$work/bad.toml" <<'TOML'
[points]
soak_s = 5
pressures = [0, 0.6, 0.4]

[controller]
address = "COM99"

[adapter]
port = 16
TOML
"$rxcal" run --check "$work/bad.toml" >"$work/out" 2>"$work/err"
rc=$?
check "a bad recipe is a usage error" "[ $rc = 2 ]"
check "nothing on standard output" "[ ! -s '$work/out' ]"
check "every error line is FILE:LINE: message" \
  "[ \$(grep -cE '^$work/bad.toml:[0-9]+: .+' '$work/err') = \$(wc -l <'$work/err') ]"
check "the errors name lines 3, 6 and 9 in order" \
  "[ \"\$(cut -d: -f2 '$work/err' | tr '\n' ' ')\" = '3 6 9 ' ]"

printf '[controller]\naddress = "2"\n[points\n' >"$work/syntax.toml"
"$rxcal" run --check "$work/syntax.toml" >/dev/null 2>"$work/err"
rc=$?
check "a TOML syntax error names its line" "[ $rc = 2 ] && grep -q '^$work/syntax.toml:3: ' '$work/err'"

"$rxcal" run --check "$work/none.toml" >/dev/null 2>"$work/err"
rc=$?
check "a missing file is an error of the whole file" "[ $rc = 2 ] && grep -q '^$work/none.toml:0: ' '$work/err'"

"$rxcal" run "$work/bad.toml" >/dev/null 2>"$work/err"
rc=$?
check "a run refuses a bad recipe the same way" "[ $rc = 2 ] && [ \$(grep -c '^$work/bad.toml:' '$work/err') = 3 ]"

"$rxcal" run --check >/dev/null 2>&1
rc=$?
check "no recipe is a usage error" "[ $rc = 2 ]"

# A reader on each FIFO blocks in open() until someone opens the other end.
for name in adapter controller chamber; do
  mkfifo "$work/$name"
  cat "$work/$name" >/dev/null &
  readers+=($!)
done
cat >"$work/fifos.toml" <<TOML
[adapter]
device = "$work/adapter"
[controller]
address = "$work/controller"
[chamber]
address = "$work/chamber"
[points]
temperatures = [25, 60]
TOML
timeout 10 "$rxcal" run --check "$work/fifos.toml" >"$work/out" 2>"$work/err"
rc=$?
sleep 0.3
check "the check passes a recipe naming the FIFOs" "[ $rc = 0 ]"
check "and opens none of them" \
  "kill -0 ${readers[0]} 2>/dev/null && kill -0 ${readers[1]} 2>/dev/null && kill -0 ${readers[2]} 2>/dev/null"
# The fixture sees an open: a command that opens the adapter lets its reader go.
timeout 10 "$rxcal" send --device "$work/adapter" VER >/dev/null 2>&1
sleep 0.3
check "opening the adapter's FIFO is seen" "! kill -0 ${readers[0]} 2>/dev/null"

if [ "$failures" -ne 0 ]; then
  cat "$work/err"
  exit 1
fi
