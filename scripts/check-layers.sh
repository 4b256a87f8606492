#!/usr/bin/env bash
# Checks every '#include "..."' of the tree against the layer table (cmake/layers.txt):
# a file may include files of its own layer and of the layers its row names. Prints
# each include against the table as FILE:LINE and fails; also fails on a source file
# or an included file that no row of the table covers.
#
#   scripts/check-layers.sh [TABLE [FILE...]]   (default: the table and every tracked source)
# Paths are relative to the source root (LAYERS_ROOT, default the checkout).
set -euo pipefail
cd "${LAYERS_ROOT:-$(dirname "$0")/..}"
table=${1:-cmake/layers.txt}
shift $(( $# > 0 ? 1 : 0 ))
if [ $# -gt 0 ]; then
    files=("$@")
else
    mapfile -t files < <(git ls-files -- '*.h' '*.hpp' '*.cpp' '*.cc' 2>/dev/null ||
        find . -path ./build\* -prune -o -type f \( -name '*.h' -o -name '*.hpp' -o -name '*.cpp' \
            -o -name '*.cc' \) -printf '%P\n')
fi

awk '
function trim(s) { sub(/^[ \t]+/, "", s); sub(/[ \t]+$/, "", s); return s }
# The layer of a path: the row whose path is the longest prefix of it (a path without
# a trailing "/" names one file and must match whole).
function layer_of(path,    best, bestLength, p) {
    best = ""; bestLength = -1
    for (p in owner) {
        if ((p ~ /\/$/ && index(path, p) == 1) || p == path) {
            if (length(p) > bestLength) { best = owner[p]; bestLength = length(p) }
        }
    }
    return best
}
FNR == NR {
    line = $0
    sub(/#.*/, "", line)
    if (trim(line) == "") next
    n = split(line, column, "|")
    if (n != 3) { printf "%s:%d: a row needs three columns: layer | paths | may include\n", FILENAME, FNR; bad = 1; next }
    name = trim(column[1])
    if (name in known) { printf "%s:%d: layer %s is named twice\n", FILENAME, FNR, name; bad = 1 }
    known[name] = 1
    allowed[name, name] = 1
    m = split(trim(column[2]), paths, /[ \t]+/)
    for (i = 1; i <= m; ++i) {
        if (paths[i] in owner) { printf "%s:%d: %s is in two layers\n", FILENAME, FNR, paths[i]; bad = 1 }
        owner[paths[i]] = name
    }
    m = split(trim(column[3]), uses, /[ \t]+/)
    for (i = 1; i <= m; ++i) { allowed[name, uses[i]] = 1; named[uses[i]] = FNR }
    next
}
FNR == 1 {
    if (!checkedNames) {
        checkedNames = 1
        for (u in named) if (!(u in known)) { printf "%s:%d: no layer is called %s\n", tableName, named[u], u; bad = 1 }
    }
    from = layer_of(FILENAME)
    if (from == "") { printf "%s: the file is in no layer of %s\n", FILENAME, tableName; bad = 1 }
}
from != "" && /^[ \t]*#[ \t]*include[ \t]*"/ {
    target = $0
    sub(/^[ \t]*#[ \t]*include[ \t]*"/, "", target)
    sub(/".*/, "", target)
    to = layer_of(target)
    if (to == "") {
        printf "%s:%d: includes %s, which is in no layer of %s\n", FILENAME, FNR, target, tableName
        bad = 1
    } else if (!((from, to) in allowed)) {
        printf "%s:%d: layer %s may not include %s (layer %s)\n", FILENAME, FNR, from, target, to
        bad = 1
    }
}
END { exit bad }
' tableName="$table" "$table" "${files[@]}"
