#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (build-fuzz/) and runs each one for SECONDS
# (default 60) from its seed corpus in tests/fuzz/corpus/<name>/, with the dictionary
# tests/fuzz/dict/<name>.dict where the format has one. The tree is only read: new
# inputs are kept in build-fuzz/corpus/<name>/, an input that breaks a target in
# build-fuzz/findings/<name>/. With --merge (the long run, default 600 s a target) what
# a target found that reaches code its seeds do not is merged into its seed corpus
# afterwards, minimised by libFuzzer (-merge=1: only inputs that add coverage, the
# smallest first), so the next run, CI's short one included, starts from there; commit
# the new files. Stops at the first target with a finding (exit 1); an interrupted run
# (Ctrl+C) says so and exits 130. FUZZ_BUILD_DIR builds elsewhere; FUZZ_NO_BUILD=1 runs
# the targets already built there.
set -euo pipefail
cd "$(dirname "$0")/.."

all_targets=(json hex decrypt_data channel_reply extract_draw_text draw_table history_file
             newest_draw plan_template settings appserver_request draw_import)

usage() {
  cat <<EOF
usage: scripts/fuzz.sh [--merge] [SECONDS] [NAME...]
  Runs each fuzz target for SECONDS (a whole number, 1 or more; default 60, 600 with
  --merge), one after the other; without NAME every target. --merge: afterwards,
  merges what each target found into its seed corpus in tests/fuzz/corpus/.
targets: ${all_targets[*]}
EOF
}

merge=0
if [ $# -gt 0 ] && [ "$1" = --merge ]; then
  merge=1
  shift
fi
seconds=$((merge ? 600 : 60))
if [ $# -gt 0 ] && [[ "$1" =~ ^[0-9]+$ ]]; then
  seconds=$((10#$1))
  shift
  if [ "$seconds" -lt 1 ]; then
    echo "fuzz.sh: SECONDS must be 1 or more (0 would fuzz without end)" >&2
    usage >&2
    exit 2
  fi
fi
targets=()
unknown=()
for arg in "$@"; do
  case "$arg" in
    -h|--help) usage; exit 0 ;;
    -*) echo "fuzz.sh: unknown option $arg" >&2; usage >&2; exit 2 ;;
  esac
  if [[ " ${all_targets[*]} " == *" $arg "* ]]; then
    targets+=("$arg")
  else
    unknown+=("$arg")
  fi
done
if [ ${#unknown[@]} -gt 0 ]; then
  echo "fuzz.sh: no fuzz target named: ${unknown[*]}" >&2
  usage >&2
  exit 2
fi
if [ ${#targets[@]} -eq 0 ]; then targets=("${all_targets[@]}"); fi

build="${FUZZ_BUILD_DIR:-build-fuzz}"
if [ "${FUZZ_NO_BUILD:-0}" != 1 ]; then
  scripts/install-fuzz-deps.sh
  CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DWITH_FUZZING=ON -DWITH_GUI=OFF -DWITH_TESTS=OFF -DWITH_BENCHMARKS=OFF -DWITH_WERROR=ON \
    >/dev/null
  cmake --build "$build" --target fuzzers
fi

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# Ctrl+C reaches the fuzzer too, which stops and exits with a code of its own: the
# flag tells that apart from a finding.
interrupted=0
trap 'interrupted=1' INT TERM
summary=()
for name in "${targets[@]}"; do
  corpus="$build/corpus/$name"
  seeds="tests/fuzz/corpus/$name"
  dict=()
  if [ -f "tests/fuzz/dict/$name.dict" ]; then dict=(-dict="tests/fuzz/dict/$name.dict"); fi
  findings="$build/findings/$name"
  log="$build/fuzz-$name.log"
  mkdir -p "$corpus" "$findings"
  before=$(find "$findings" -type f | wc -l)
  echo "fuzz_$name: ${seconds} s"
  # One job at a time; an input running longer than 10 s counts as a finding. libFuzzer
  # writes new inputs into the first directory only.
  status=0
  "$build/fuzz/fuzz_$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -print_final_stats=1 -artifact_prefix="$findings/" "${dict[@]}" "$corpus" "$seeds" \
      >"$log" 2>&1 || status=$?
  after=$(find "$findings" -type f | wc -l)
  if [ "$after" -gt "$before" ]; then
    tail -n 40 "$log"
    echo "fuzz_$name: FINDING, input kept in $findings/ (log: $log)" >&2
    exit 1
  fi
  if [ "$interrupted" = 1 ]; then
    printf '%s\n' "${summary[@]}"
    echo "fuzz_$name: interrupted, no finding so far (log: $log)" >&2
    exit 130
  fi
  if [ "$status" -ne 0 ]; then
    tail -n 40 "$log"
    echo "fuzz_$name: the fuzzer failed (exit $status) without keeping an input (log: $log)" >&2
    exit 1
  fi
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  line="fuzz_$name: ${runs:-?} executions in ${seconds} s, no finding"
  if [ "$merge" = 1 ]; then
    had=$(find "$seeds" -type f | wc -l)
    # Inputs up to 4 KiB only, so the corpus in the tree stays small.
    "$build/fuzz/fuzz_$name" -merge=1 -max_len=4096 -timeout=10 -rss_limit_mb=2048 \
        -artifact_prefix="$findings/" "$seeds" "$corpus" >"$build/merge-$name.log" 2>&1 || {
      tail -n 40 "$build/merge-$name.log"
      echo "fuzz_$name: merging into $seeds failed (log: $build/merge-$name.log)" >&2
      exit 1
    }
    now=$(find "$seeds" -type f | wc -l)
    line+="; $((now - had)) inputs merged into $seeds ($(du -sh --apparent-size "$seeds" | cut -f1))"
  fi
  summary+=("$line")
done
printf '%s\n' "${summary[@]}"
