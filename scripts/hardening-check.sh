#!/usr/bin/env bash
# Checks the three executables of a build as distributions check every package:
# hardening-check (devscripts) wants a position-independent executable, the stack
# protector, _FORTIFY_SOURCE, full RELRO and immediate binding in each. docs/building.md
# says how to configure a build with Debian's flags for them.
#   scripts/hardening-check.sh [BUILD_DIR]        (default build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
scripts/apt-install.sh devscripts

# Control-flow protection is not asked for: Debian 12 builds its packages without it and
# its C start files (crt1.o) carry no such note, so no program linked there has it.
hardening-check --nocfprotection "$build/program/Veltra吉林快3平刷和值大小" "$build/appserver/appserver"
# plan-replay is built with the same flags, but makes no C library call that
# _FORTIFY_SOURCE can guard (its copies are std::string's inlined __builtin_memcpy, whose
# sizes are not known when compiled), so the check finds only unguarded names and says no.
hardening-check --nocfprotection --nofortify "$build/tools/plan-replay"
