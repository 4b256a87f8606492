#!/usr/bin/env bash
# Installs the dependencies, builds everything and runs every test: once in a Release
# build with the desktop window (Qt) and the distribution's hardening flags, once with
# the sanitizers and without the desktop window.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
# Includes against the layer table fail the run before anything is built.
scripts/check-layers.sh
jobs=${JOBS:-$(nproc)}

# build/ is built as a distribution builds its packages: Release, with the flags Debian
# builds every package with (dpkg-buildflags, all hardening on: stack protector,
# _FORTIFY_SOURCE, full RELRO, immediate binding). The tests run there; the package made
# from it is checked with hardening-check and lintian.
flag() { DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get "$1"; }
# Named on the command line (not through the environment), so that they hold in a
# build/ configured before as well.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr -DWITH_GUI=ON -DWITH_WERROR=ON \
  -DCMAKE_CXX_FLAGS="$(flag CPPFLAGS) $(flag CXXFLAGS)" \
  -DCMAKE_EXE_LINKER_FLAGS="$(flag LDFLAGS)" -DCMAKE_SHARED_LINKER_FLAGS="$(flag LDFLAGS)" \
  -DCMAKE_MODULE_LINKER_FLAGS="$(flag LDFLAGS)" >/dev/null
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
