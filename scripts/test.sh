#!/usr/bin/env bash
# Installs the dependencies, builds everything and runs every test: once in a plain
# Release build with the desktop window (Qt), hardened by the project's own flags, once with
# the sanitizers and without the desktop window.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
# Includes against the layer table fail the run before anything is built.
scripts/check-layers.sh
jobs=${JOBS:-$(nproc)}

# build/ is built as a user or a packager builds it from the README: Release, no flags of
# its own (the hardening comes from the project's CMake: stack protector, _FORTIFY_SOURCE,
# full RELRO, immediate binding), only warnings as errors. The tests run there; the
# package made from it is checked with hardening-check and lintian. The empty flags on
# the command line clear any a build/ configured before was given.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr -DWITH_GUI=ON -DWITH_WERROR=ON \
  -DCMAKE_CXX_FLAGS= -DCMAKE_EXE_LINKER_FLAGS= -DCMAKE_SHARED_LINKER_FLAGS= \
  -DCMAKE_MODULE_LINKER_FLAGS= >/dev/null
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs"
# The installation and the Debian package made from this build, as distributions check them.
scripts/package-check.sh build
scripts/hardening-check.sh build

# The same tests built with AddressSanitizer and UndefinedBehaviorSanitizer and without
# the desktop window (build-asan): any finding fails the run, and the program built there
# must not link Qt.
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DWITH_SANITIZERS=ON \
  -DWITH_GUI=OFF -DWITH_BENCHMARKS=OFF -DWITH_WERROR=ON >/dev/null
cmake --build build-asan -j "$jobs"
if ldd build-asan/program/Veltra吉林快3平刷和值大小 | grep -q libQt6; then
    echo "the build without the desktop window links Qt" >&2
    exit 1
fi
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-asan --output-on-failure -j "$jobs"
