#!/usr/bin/env bash
# scripts/fuzz.sh's command line and its three endings (no finding, a finding, an
# interruption), run against stand-in fuzz targets: FUZZ_NO_BUILD=1 skips the clang
# build, FUZZ_BUILD_DIR points at a directory holding the stand-ins.
set -uo pipefail
repo="$(cd "$(dirname "$0")/../.." && pwd)"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export FUZZ_BUILD_DIR="$work/build" FUZZ_NO_BUILD=1
mkdir -p "$FUZZ_BUILD_DIR/fuzz"
failures=0

# A stand-in fuzz target: records its arguments, then acts as FAKE_MODE says.
for name in json hex decrypt_data channel_reply extract_draw_text draw_table history_file \
            newest_draw plan_template settings appserver_request; do
  cat >"$FUZZ_BUILD_DIR/fuzz/fuzz_$name" <<'FAKE'
#!/usr/bin/env bash
printf '%s\n' "$@" >>"$FUZZ_BUILD_DIR/args"
prefix=$(printf '%s\n' "$@" | sed -n 's/^-artifact_prefix=//p')
case "${FAKE_MODE:-ok}" in
  ok) echo "stat::number_of_executed_units: 42"; exit 0 ;;
  crash) echo crash >"${prefix}crash-1"; exit 77 ;;
  # libFuzzer stops on Ctrl+C with an exit code of its own.
  wait) trap 'exit 72' INT; touch "$FUZZ_BUILD_DIR/started"; while true; do sleep 0.05; done ;;
esac
FAKE
  chmod +x "$FUZZ_BUILD_DIR/fuzz/fuzz_$name"
done

# check NAME EXPECTED-CODE ACTUAL-CODE OUTPUT PATTERN...: the code, and each pattern found
# (a pattern starting with ! must not be found).
check() {
  local name=$1 expected=$2 actual=$3 output=$4
  shift 4
  if [ "$actual" != "$expected" ]; then
    echo "FAIL $name: exit $actual, expected $expected"; echo "$output"; failures=$((failures + 1)); return
  fi
  for pattern in "$@"; do
    if [[ "$pattern" == !* ]]; then
      if grep -qF -- "${pattern#!}" <<<"$output"; then
        echo "FAIL $name: found '${pattern#!}'"; echo "$output"; failures=$((failures + 1))
      fi
    elif ! grep -qF -- "$pattern" <<<"$output"; then
      echo "FAIL $name: no '$pattern'"; echo "$output"; failures=$((failures + 1))
    fi
  done
}

run() { "$repo/scripts/fuzz.sh" "$@" 2>&1; }

out=$(run --help); check help 0 $? "$out" "usage: scripts/fuzz.sh" "appserver_request"
rm -f "$FUZZ_BUILD_DIR/args"
out=$(run json); check "name without seconds" 0 $? "$out" "fuzz_json: 42 executions in 60 s"
check "name without seconds runs one target" 0 0 "$(cat "$FUZZ_BUILD_DIR/args")" \
  "-max_total_time=60" "!fuzz_hex"
rm -f "$FUZZ_BUILD_DIR/args"
out=$(run 5 bogus json nope); check "unknown targets" 2 $? "$out" "no fuzz target named: bogus nope"
[ -e "$FUZZ_BUILD_DIR/args" ] && { echo "FAIL unknown targets: a target ran"; failures=$((failures + 1)); }
out=$(run 0 json); check "zero seconds" 2 $? "$out" "SECONDS must be 1 or more"
out=$(run 5 --fast); check "unknown option" 2 $? "$out" "unknown option --fast"
out=$(FAKE_MODE=crash run 3 hex json); check finding 1 $? "$out" "fuzz_hex: FINDING" "!fuzz_json"

# Ctrl+C goes to the whole foreground process group: the script and the fuzzer.
set -m
FAKE_MODE=wait "$repo/scripts/fuzz.sh" 3 json >"$work/out" 2>&1 &
pid=$!
set +m
for _ in $(seq 1 200); do [ -e "$FUZZ_BUILD_DIR/started" ] && break; sleep 0.05; done
kill -INT -- -"$pid"
wait "$pid"
check interruption 130 $? "$(cat "$work/out")" "fuzz_json: interrupted" "!FINDING"

[ "$failures" -eq 0 ] && echo "fuzz.sh: all cases pass"
exit $((failures > 0))
