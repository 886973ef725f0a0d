#!/usr/bin/env bash
# What `make install` put where, kept from CMake's install manifest, and `make uninstall`:
#
#   packaging/install-record.sh add BUILD           after `cmake --install BUILD` (and DESTDIR)
#   packaging/install-record.sh remove BUILD ROOT   removes what was installed under ROOT
#
# The record (BUILD/installed_files.txt) gathers the manifests of every install from BUILD, so
# that installs into two prefixes are each removed by the uninstall with their own. Only files
# are removed: the folders they sat in may have been there before the install (bin/ of
# ~/.local, say), so they are left.
set -euo pipefail
usage() { echo "usage: packaging/install-record.sh add BUILD | remove BUILD ROOT" >&2; exit 2; }
[ $# -ge 2 ] || usage
build=$2
record=$build/installed_files.txt

case $1 in
add)
  [ -f "$build/install_manifest.txt" ] || { echo "kestora: no $build/install_manifest.txt: nothing was installed" >&2; exit 1; }
  # CMake's manifest names the files without DESTDIR, which the record puts back.
  stage=${DESTDIR:+$(realpath -m -s -- "$DESTDIR")}
  touch "$record"
  sed "s|^|$stage|" "$build/install_manifest.txt" | sort -u "$record" - -o "$record"
  ;;
remove)
  [ $# -eq 3 ] || usage
  # The root as the manifest names it: absolute, without a trailing slash.
  root=$(realpath -m -s -- "$3")
  under=()
  if [ -f "$record" ]; then
    while IFS= read -r path; do
      case $path in "$root"/*) under+=("$path") ;; esac
    done <"$record"
  fi
  removed=0
  for path in "${under[@]}"; do
    if [ -e "$path" ] || [ -L "$path" ]; then
      rm -f -- "$path"
      echo "removed $path"
      removed=$((removed + 1))
    fi
  done
  if [ ${#under[@]} -gt 0 ]; then
    kept=$(grep -vxF -f <(printf '%s\n' "${under[@]}") "$record" || true)
    printf '%s' "${kept:+$kept$'\n'}" >"$record"
  fi
  if [ $removed = 0 ]; then
    echo "kestora: nothing to remove under $root (no file that make install put there from $build is left)"
  fi
  ;;
*) usage ;;
esac
