#!/usr/bin/env bash
# `make package`: packs the configured Release build into kestora_VERSION_ARCH.deb with CPack
# (packaging/debian-package.cmake), then checks it with lintian where lintian is installed.
#
#   packaging/make-package.sh BUILD
set -euo pipefail
build=$1
rm -f "$build"/kestora_*.deb
(cd "$build" && cpack -G DEB >cpack.log) || { cat "$build/cpack.log" >&2; exit 1; }
deb=$(ls "$build"/kestora_*.deb)
echo "kestora: built $deb"
if command -v lintian >/dev/null; then
  # Errors fail the package; warnings are shown (lintian -i DEB explains each tag).
  lintian --fail-on error "$deb"
else
  echo "kestora: lintian is not installed, the package is not checked"
fi
