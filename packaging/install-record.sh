#!/usr/bin/env bash
# What `make install` put where, kept from CMake's install manifest, and `make uninstall`:
#
#   packaging/install-record.sh add BUILD           after `cmake --install BUILD` (and DESTDIR)
#   packaging/install-record.sh remove BUILD ROOT   removes what was installed under ROOT
#
# The record (BUILD/installed_files.txt) gathers the manifests of every install from BUILD, so
# that installs into two prefixes are each removed by the uninstall with their own. Only files
# and links are removed: the folders they sat in may have been there before the install (bin/
# of ~/.local, say), so they are left.
#
# A path is taken as it stands, whatever bytes DESTDIR and PREFIX hold (no sed, no glob). The
# uninstall removes a line of the record only when, with its . and .. taken out, it still lies
# under ROOT, the folder it sits in (its links followed) lies under ROOT's own, and it is a
# regular file or a link; any other line of ROOT's is refused with one message and stays in the
# record, as does a file that could not be removed, and the status is then 1.
set -euo pipefail
usage() { echo "usage: packaging/install-record.sh add BUILD | remove BUILD ROOT" >&2; exit 2; }
[ $# -ge 2 ] || usage
build=$2
record=$build/installed_files.txt
export LC_ALL=C

case $1 in
add)
  [ -f "$build/install_manifest.txt" ] || { echo "kestora: no $build/install_manifest.txt: nothing was installed" >&2; exit 1; }
  # CMake's manifest names the files without DESTDIR, which the record puts back. Its last
  # line has no newline.
  # CMake installs a backslash of DESTDIR or PREFIX as a slash, and so the record names it.
  stage=${DESTDIR:+$(realpath -m -s -- "${DESTDIR//\\//}")}
  touch "$record"
  while IFS= read -r path || [ -n "$path" ]; do
    [ -z "$path" ] || printf '%s\n' "$stage$path"
  done <"$build/install_manifest.txt" | sort -u "$record" - -o "$record"
  ;;
remove)
  [ $# -eq 3 ] || usage
  # The root as the manifest names it (absolute, no trailing slash, no . or ..), and the folder
  # it is on the disk, its links followed.
  root=$(realpath -m -s -- "${3//\\//}")
  under=${root%/}/
  physical=$(realpath -m -- "$root")
  physical=${physical%/}/
  refuse() { echo "kestora: not removing $1: $2 (kept in $record)" >&2; }
  kept=()
  mine=0
  removed=0
  status=0
  if [ -f "$record" ]; then
    while IFS= read -r line; do
      [[ $line == "$under"* ]] || { kept+=("$line"); continue; }
      mine=$((mine + 1))
      path=$(realpath -m -s -- "$line")
      folder=$(realpath -m -- "$(dirname -- "$path")")
      if [[ $path != "$under"* ]]; then
        refuse "$line" "it lies outside $root"
      elif [[ ${folder%/}/ != "$physical"* ]]; then
        refuse "$line" "a link among its folders leads outside $root"
      elif [ ! -e "$path" ] && [ ! -L "$path" ]; then
        continue # already gone: nothing left to record
      elif [ ! -L "$path" ] && [ ! -f "$path" ]; then
        refuse "$line" "it is not a regular file or a link"
      elif said=$(rm -f -- "$path" 2>&1); then
        echo "removed $path"
        removed=$((removed + 1))
        continue
      else
        refuse "$line" "${said##*: }"
      fi
      kept+=("$line")
      status=1
    done <"$record"
  fi
  if [ $mine -gt 0 ]; then
    if [ ${#kept[@]} -gt 0 ]; then printf '%s\n' "${kept[@]}" >"$record"; else : >"$record"; fi
  fi
  if [ $removed = 0 ] && [ $status = 0 ]; then
    echo "kestora: nothing to remove under $root (no file that make install put there from $build is left)"
  fi
  exit $status
  ;;
*) usage ;;
esac
