#!/usr/bin/env bash
# Signs a release of the program for the updater: writes FILE.sig, the 64-byte
# Ed25519 signature of FILE made with the private key KEY (PEM), and checks it.
# Serve FILE.sig beside FILE: the updater fetches the download address + ".sig".
#
#   scripts/sign-update.sh FILE KEY
set -euo pipefail
if [ $# -ne 2 ]; then
    echo "usage: $0 FILE KEY" >&2
    exit 2
fi
file=$1
key=$2
for path in "$file" "$key"; do
    if [ ! -r "$path" ]; then
        echo "$0: cannot read $path" >&2
        exit 1
    fi
done
if ! openssl pkey -in "$key" -noout -text 2>/dev/null | grep -q '^ED25519 Private-Key'; then
    echo "$0: $key is not an Ed25519 private key in PEM form" >&2
    exit 1
fi
public=$(mktemp)
trap 'rm -f "$public"' EXIT
openssl pkey -in "$key" -pubout -out "$public"
openssl pkeyutl -sign -rawin -inkey "$key" -in "$file" -out "$file.sig"
openssl pkeyutl -verify -rawin -pubin -inkey "$public" -in "$file" -sigfile "$file.sig" >/dev/null
echo "$file.sig: signed with $(openssl pkey -pubin -in "$public" -outform DER | tail -c 32 | od -An -tx1 | tr -d ' \n' | cut -c1-16)…"
