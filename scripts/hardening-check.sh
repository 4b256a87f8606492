#!/usr/bin/env bash
# Checks the executables of the Debian package made from a build as distributions
# check every package: hardening-check (devscripts) wants a position-independent
# executable, the stack protector, _FORTIFY_SOURCE, full RELRO and immediate binding in
# each, and full RELRO and immediate binding in the desktop face's module. The project's
# own CMake (cmake/Hardening.cmake) gives them to every build, so the build is checked
# as a user or packager makes it: with no flags of its own.
#   scripts/hardening-check.sh [BUILD_DIR]        (default build; its newest .deb, made
#                                                  by scripts/package-check.sh)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
scripts/apt-install.sh devscripts

deb=$(ls -t "$build"/veltra-jlk3_*.deb 2>/dev/null | head -n 1)
if [ -z "$deb" ]; then
    echo "hardening check: no package in $build (run scripts/package-check.sh $build first)" >&2
    exit 1
fi
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$deb" "$root"

# Control-flow protection is not asked for: Debian 12's own C start files (crt1.o) carry
# no such note, so no program linked there has it, whatever the project compiles with.
# _FORTIFY_SOURCE=3 guards plan-replay's copies too (sizes known only at run time), so
# all three are asked for the same.
hardening-check --nocfprotection "$root/usr/bin/veltra-jlk3" "$root/usr/bin/appserver" \
    "$root/usr/bin/plan-replay"
# The module is a shared object: no PIE to ask for.
for module in "$root"/usr/lib/*/veltra-jlk3/veltra_face_qt.so; do
    [ -e "$module" ] || continue
    hardening-check --nocfprotection --nopie "$module"
done
echo "hardening check: $(basename "$deb") passed"
