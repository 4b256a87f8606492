#!/usr/bin/env bash
# The layering check on a small tree: includes along the table pass; an include
# against it, a file in no layer and an include of a file in no layer fail, each named
# with its file and line.
set -euo pipefail
check=$1
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
mkdir -p "$root/low" "$root/high" "$root/high/face" "$root/stray"
cat >"$root/layers.txt" <<'TABLE'
# layer | paths | may include
low     | low/                    |
high    | high/ low/shared.h      | low
face    | high/face/              | high low
TABLE
printf '#include "low/a.h"\n' >"$root/low/b.h"
printf '#pragma once\n' >"$root/low/a.h"
printf '#include "high/x.h"\n' >"$root/low/shared.h"                 # low/shared.h is high's
printf '#include "low/a.h"\n#include "high/face/f.h"\n' >"$root/high/x.h" # line 2 reaches up
printf '#include "high/x.h"\n  #  include "low/a.h"\n' >"$root/high/face/f.h"
printf '#include <vector>\n#include "nowhere/n.h"\n' >"$root/high/y.cpp"
printf '\n' >"$root/stray/s.cpp"

run_with() { LAYERS_ROOT=$root "$check" "$@" 2>&1; }
run() { run_with layers.txt "$@"; }

if ! out=$(run low/a.h low/b.h low/shared.h high/face/f.h); then
    echo "FAIL: includes along the table were refused: $out"; exit 1
fi
if out=$(run low/b.h high/x.h high/y.cpp stray/s.cpp); then
    echo "FAIL: the check passed a tree with includes against the table"; exit 1
fi
expected='high/x.h:2: layer high may not include high/face/f.h (layer face)
high/y.cpp:2: includes nowhere/n.h, which is in no layer of layers.txt
stray/s.cpp: the file is in no layer of layers.txt'
if [ "$out" != "$expected" ]; then
    printf 'FAIL: expected\n%s\ngot\n%s\n' "$expected" "$out"; exit 1
fi
printf 'nonsense\n' >"$root/bad.txt"
if out=$(run_with bad.txt low/a.h) || [[ "$out" != *"bad.txt:1: a row needs three columns"* ]]; then
    echo "FAIL: a malformed table was not refused: $out"; exit 1
fi
echo "ok"
