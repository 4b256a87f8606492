#!/usr/bin/env bash
# The headless program's start-up as whole processes against the local application
# server: exec to the first complete screen, exec to the end of --help, the shared
# libraries mapped. Builds what it needs; extra arguments go to startup_figures
# (--starts N, --compare PATH-OF-ANOTHER-BUILD, --list).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD:-build}
cmake --build "$build" --target startup_figures veltra_program appserver >/dev/null
"$build"/bench/startup_figures "$@"
