#!/usr/bin/env bash
# Builds the Debian package from a configured build directory and checks it as a user
# would meet it: the desktop entry and the AppStream metadata validate, `cmake
# --install` lays out the same tree, and the programs unpacked from the package run:
# --help and --version of all three, the application server briefly, and the program
# in the terminal against it, keeping its settings under the XDG configuration
# directory (an installed program) rather than where it was started. lintian, Debian's
# package checker, must find no error in the package. The systemd user units are
# verified, and as root the package is installed with dpkg -i (the socket unit must
# be enabled for every user), removed and purged again.
#   scripts/package-check.sh [BUILD_DIR]        (default build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}

desktop-file-validate packaging/net.veltra.jlk3.desktop
appstreamcli validate --no-net --pedantic packaging/net.veltra.jlk3.metainfo.xml >/dev/null

work=$(mktemp -d)
server_pid=""
cleanup() {
    if [ -n "$server_pid" ]; then kill "$server_pid" 2>/dev/null || true; wait "$server_pid" 2>/dev/null || true; fi
    rm -rf "$work"
}
trap cleanup EXIT

fail() { echo "package check: $*" >&2; exit 1; }

# The install tree.
cmake --install "$build" --prefix "$work/installed/usr" >/dev/null
for f in bin/veltra-jlk3 bin/appserver bin/plan-replay \
         share/applications/net.veltra.jlk3.desktop share/metainfo/net.veltra.jlk3.metainfo.xml \
         share/icons/hicolor/16x16/apps/net.veltra.jlk3.png \
         share/icons/hicolor/256x256/apps/net.veltra.jlk3.png \
         share/man/man1/veltra-jlk3.1.gz share/man/man1/appserver.1.gz share/man/man1/plan-replay.1.gz \
         share/doc/veltra-jlk3/copyright share/doc/veltra-jlk3/changelog.gz; do
    [ -e "$work/installed/usr/$f" ] || fail "cmake --install left out $f"
done
[ -e "$work/installed/usr/bin/veltra-build-tree" ] && fail "the build-tree marker was installed"

# The systemd user units: they name the installed server, and systemd finds no fault in
# them (no warning either).
units="$work/installed/usr/lib/systemd/user"
for unit in veltra-appserver.socket veltra-appserver.service; do
    [ -f "$units/$unit" ] || fail "cmake --install left out lib/systemd/user/$unit"
done
grep -qx "ExecStart=$work/installed/usr/bin/appserver --idle-exit [0-9]* --threads 1" \
    "$units/veltra-appserver.service" || fail "the service does not start the installed appserver"
verify_units() {
    command -v systemd-analyze >/dev/null || { echo "package check: no systemd-analyze, units not verified"; return 0; }
    mkdir -p "$work/runtime" && chmod 700 "$work/runtime"
    local said
    said=$(XDG_RUNTIME_DIR="$work/runtime" systemd-analyze --user --man=no verify "$@" 2>&1) ||
        fail "systemd-analyze verify: $said"
    [ -z "$said" ] || fail "systemd-analyze verify: $said"
}
verify_units "$units/veltra-appserver.socket" "$units/veltra-appserver.service"
if grep -q '^WITH_GUI:BOOL=ON' "$build/CMakeCache.txt"; then
    [ -n "$(find "$work/installed/usr" -path '*/veltra-jlk3/veltra_face_qt.so')" ] ||
        fail "cmake --install left out the desktop face module"
fi

# The package, unpacked.
(cd "$build" && cpack -G DEB >/dev/null 2>&1) || (cd "$build" && cpack -G DEB) ||
    fail "cpack failed"
deb=$(ls -t "$build"/veltra-jlk3_*.deb | head -n 1)
depends=$(dpkg-deb --field "$deb" Depends)
[[ $depends == *libc6* ]] || fail "no dependencies found by shlibdeps in $deb"
# Debian's own checks of a package: no error (the warnings are shown).
scripts/apt-install.sh lintian
lintian --fail-on error "$deb" ||
    fail "lintian found errors in $deb"
root="$work/root"
dpkg-deb -x "$deb" "$root"
grep -qx 'ExecStart=/usr/bin/appserver --idle-exit [0-9]* --threads 1' \
    "$root/usr/lib/systemd/user/veltra-appserver.service" ||
    fail "the packaged service does not start /usr/bin/appserver"
bin="$root/usr/bin"
for command in veltra-jlk3 appserver plan-replay; do
    help=$("$bin/$command" --help) || fail "$command --help failed"
    [[ $help == *--version* ]] || fail "$command --help: $help"
    version=$("$bin/$command" --version) || fail "$command --version failed"
    [[ $version == *1.41* ]] || fail "$command --version: $version"
done

# The unpacked server, briefly, and the unpacked program against it.
XDG_CONFIG_HOME="$work/config" "$bin/appserver" --main-port 0 --fallback-port 0 --interval 60 \
    >"$work/server.log" 2>&1 &
server_pid=$!
for _ in $(seq 1 100); do
    grep -q '^listening ' "$work/server.log" && break
    kill -0 "$server_pid" 2>/dev/null || fail "the unpacked appserver did not start: $(cat "$work/server.log")"
    sleep 0.1
done
main=$(sed -n 's/^listening main=\([^ ]*\) .*/\1/p' "$work/server.log")
[ -n "$main" ] || fail "the unpacked appserver did not say where it listens"
mkdir -p "$work/home" "$work/start"
status=0
(cd "$work/start" && env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_CONFIG_HOME -u XDG_DATA_HOME HOME="$work/home" \
    timeout -s INT 10 "$bin/veltra-jlk3" --server "$main" </dev/null >"$work/program.log" 2>&1) ||
    status=$?
# Ended by the interrupt (or its own clean end), not by a crash.
[ "$status" -eq 0 ] || [ "$status" -eq 130 ] || [ "$status" -eq 124 ] ||
    fail "the unpacked program ended with $status: $(cat "$work/program.log")"
grep -q '当前计划统计' "$work/program.log" || fail "the unpacked program showed no plan: $(cat "$work/program.log")"
[ -d "$work/home/.config/veltra-jlk3" ] || fail "the installed program made no ~/.config/veltra-jlk3"
[ -f "$work/home/.local/share/veltra-jlk3/record.db" ] ||
    fail "the installed program kept no record in ~/.local/share/veltra-jlk3"
[ -z "$(ls -A "$work/start")" ] || fail "the installed program wrote into its working directory"

# Installed with dpkg on this machine: the units in place and the socket enabled for
# every user (deb-systemd-helper's links below /etc/systemd/user, which a user's
# systemd reads at login), stopped from starting anything once the package is removed,
# and nothing left once it is purged. Root only: it changes the machine.
wants=/etc/systemd/user/sockets.target.wants/veltra-appserver.socket
if [ "$(id -u)" -ne 0 ]; then
    echo "package check: not root, the installation with dpkg -i not checked"
else
    installed_before=no
    dpkg-query -W -f='${Status}' veltra-jlk3 2>/dev/null | grep -q 'install ok installed' &&
        installed_before=yes
    dpkg -i "$deb" >"$work/dpkg.log" 2>&1 || fail "dpkg -i failed: $(cat "$work/dpkg.log")"
    for unit in veltra-appserver.socket veltra-appserver.service; do
        [ -f "/usr/lib/systemd/user/$unit" ] || fail "dpkg -i left out /usr/lib/systemd/user/$unit"
    done
    [ "$(readlink "$wants")" = /usr/lib/systemd/user/veltra-appserver.socket ] ||
        fail "the socket unit is not enabled for users after dpkg -i ($wants)"
    verify_units /usr/lib/systemd/user/veltra-appserver.socket /usr/lib/systemd/user/veltra-appserver.service
    if [ "$installed_before" = no ]; then
        dpkg --remove veltra-jlk3 >>"$work/dpkg.log" 2>&1 || fail "dpkg --remove failed"
        [ "$(readlink /etc/systemd/user/veltra-appserver.socket)" = /dev/null ] ||
            fail "the socket unit is still enabled after dpkg --remove"
        dpkg --purge veltra-jlk3 >>"$work/dpkg.log" 2>&1 || fail "dpkg --purge failed"
        leftovers=$(find /etc/systemd/user /var/lib/systemd -name 'veltra-appserver*' 2>/dev/null)
        [ -z "$leftovers" ] || fail "dpkg --purge left $leftovers"
    else
        echo "package check: veltra-jlk3 was installed before: left installed (this build's)"
    fi
fi
echo "package check: $(basename "$deb") passed"
