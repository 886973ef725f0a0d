#!/usr/bin/env bash
# `make package`: packs the configured Release build into kestora_VERSION_ARCH.deb with CPack
# (packaging/debian-package.cmake), then checks it with lintian where lintian is installed, and
# ends with the package's path and lintian's verdict.
#
#   packaging/make-package.sh BUILD
set -euo pipefail
build=$1
rm -f "$build"/kestora_*.deb
(cd "$build" && cpack -G DEB >cpack.log 2>&1) || { cat "$build/cpack.log" >&2; exit 1; }
deb=$(ls "$build"/kestora_*.deb)
if ! command -v lintian >/dev/null; then
  echo "kestora: built $deb; lintian is not installed, the package is not checked"
  exit 0
fi
# Errors fail the package; warnings are shown (lintian -i DEB explains each tag). Not checked:
# initial-upload-closes-no-bugs, which asks the first upload to Debian's archive to close the
# bug that asked for the package: this package is built from its own repository, not uploaded.
# Run as root (a CI's container), lintian warns that it should not be; it only reads the
# package here, so that line is left out.
set +e
said=$(lintian --fail-on error --suppress-tags initial-upload-closes-no-bugs "$deb" 2>&1)
status=$?
set -e
said=$(grep -vx 'running with root privileges is not recommended!' <<<"$said" || true)
[ -z "$said" ] || printf '%s\n' "$said"
errors=$(grep -c '^E: ' <<<"$said" || true)
warnings=$(grep -c '^W: ' <<<"$said" || true)
if [ "$status" = 0 ] && [ "$errors" = 0 ] && [ "$warnings" = 0 ]; then
  verdict="lintian finds no error and no warning"
else
  verdict="lintian finds $errors errors and $warnings warnings"
fi
echo "kestora: built $deb"
echo "kestora: $verdict"
exit "$status"
