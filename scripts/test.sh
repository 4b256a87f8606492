#!/usr/bin/env bash
# Installs the dependencies, builds everything and runs every test: once in a plain
# Release build with the desktop window (Qt), hardened by the project's own flags, once with
# the sanitizers and without the desktop window.
set -euo pipefail
cd "$(dirname "$0")/.."

usage() {
    cat <<'USAGE'
Usage: scripts/test.sh                       the full run (what CI runs)
       scripts/test.sh --quick [REGEX | CTEST-OPTION...]
--quick builds a Debug tree of its own (build-quick/) and runs its tests: no installs,
no package, no sanitizers, no benchmarks. A REGEX picks the tests (ctest -R REGEX);
other arguments go to ctest as they are (e.g. -R Record -E Window).
USAGE
}
case "${1:-}" in
    "" | --quick) ;;
    -h | --help) usage; exit 0 ;;
    *) usage >&2; exit 2 ;;
esac

# The developer's inner loop: only what answers "do the tests pass?". A Debug tree of its
# own, so that it never reconfigures the Release build/ the full run keeps, with ccache
# as the compiler launcher when there is one (a rebuild then costs what changed), and
# warnings as errors as in CI. It installs nothing: a missing package is named and the
# command that installs it is given.
if [ "${1:-}" = "--quick" ]; then
    shift
    jobs=${JOBS:-$(nproc)}
    if [ $# -gt 0 ] && [ "${1#-}" = "$1" ]; then set -- -R "$@"; fi
    for tool in cmake ninja ctest c++; do
        if ! command -v "$tool" >/dev/null; then
            echo "scripts/test.sh --quick: '$tool' is not installed; --quick installs nothing:" \
                "run scripts/install-deps.sh once (the full scripts/test.sh runs it too)" >&2
            exit 1
        fi
    done
    scripts/check-layers.sh
    launcher=""
    command -v ccache >/dev/null && launcher=ccache
    if ! cmake -S . -B build-quick -G Ninja -DCMAKE_BUILD_TYPE=Debug -DWITH_GUI="${WITH_GUI:-ON}" \
        -DWITH_BENCHMARKS=OFF -DWITH_SANITIZERS=OFF -DWITH_WERROR=ON \
        -DCMAKE_CXX_COMPILER_LAUNCHER="$launcher" -DCMAKE_C_COMPILER_LAUNCHER="$launcher" >/dev/null; then
        echo "scripts/test.sh --quick: the build cannot be configured; when a package is missing" \
            "(CMake names it above), run scripts/install-deps.sh once, since --quick installs nothing" \
            "(WITH_GUI=OFF scripts/test.sh --quick builds without the desktop window and Qt)" >&2
        exit 1
    fi
    cmake --build build-quick -j "$jobs"
    ctest --test-dir build-quick --output-on-failure -j "$jobs" "$@"
    exit
fi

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
