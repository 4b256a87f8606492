#!/usr/bin/env bash
# Builds the whole tree with clang, without sanitizers, warnings as errors, in build-clang/
# (Debug: clang's warnings do not depend on the optimisation level and -O0 compiles
# fastest). Nothing is run; the tests run in the GCC builds of scripts/test.sh.
#   scripts/clang-build.sh [--skip-compiled-in DIR]
# With --skip-compiled-in, only the source files that the clang build in DIR (the fuzz
# build, build-fuzz) has not compiled are compiled, and nothing is linked: those files
# already passed clang's warnings there.
set -euo pipefail
cd "$(dirname "$0")/.."
skip=""
if [ "${1:-}" = "--skip-compiled-in" ]; then
  skip="${2:?--skip-compiled-in needs a build directory}"
fi

scripts/install-deps.sh
scripts/apt-install.sh clang
CC=clang CXX=clang++ cmake -S . -B build-clang -G Ninja -DCMAKE_BUILD_TYPE=Debug -DWITH_GUI=ON \
  -DWITH_WERROR=ON >/dev/null
if [ -z "$skip" ]; then
  cmake --build build-clang
  exit 0
fi
objects=$(comm -23 \
  <(ninja -C build-clang -t targets all | sed -n 's/^\(.*\.o\): .*/\1/p' | sort) \
  <(cd "$skip" && find . -name '*.o' -printf '%P\n' | sort))
echo "clang: compiling $(wc -l <<<"$objects") source files that $skip has not compiled"
# shellcheck disable=SC2086 # one object file per word
ninja -C build-clang $objects
