#!/usr/bin/env bash
# Installs every package the build and the tests need, from Debian's archive.
# Idempotent: when everything is present it prints nothing and changes nothing.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  build-essential cmake ninja-build pkg-config
  nlohmann-json3-dev libpcre2-dev libssl-dev libcurl4-openssl-dev libboost-dev libcpp-httplib-dev
  libsqlite3-dev  # stored draws and the player's record
  # the local server takes the sockets systemd passes (sd_listen_fds); systemd itself
  # for systemd-socket-activate and systemd-analyze in the tests (installing it starts
  # nothing where systemd is not the running init)
  libsystemd-dev systemd
  zlib1g-dev  # the HTTP clients' tests: compressed bodies that decode past the limit
  libgtest-dev libgmock-dev libbenchmark-dev
  # the tests: a decimal-comma locale made with localedef, the installed package's
  # desktop entry and metadata checked, the package unpacked
  locales desktop-file-utils appstream dpkg-dev
  # scripts/sign-update.sh and its test
  openssl
  tzdata  # the zone files the tests run the program and the server in
)
if [ "${WITH_GUI:-ON}" != "OFF" ]; then
  # dbus-daemon: a private session bus for the notification test
  packages+=(qt6-base-dev libfontconfig-dev xvfb xauth x11-utils fonts-wqy-zenhei imagemagick
    dbus-daemon)
fi
scripts/apt-install.sh "${packages[@]}"
