#!/usr/bin/env bash
# A clone of a repository's HEAD that shares no file with it, for the fresh-machine check:
#
#   packaging/clone-head.sh REPOSITORY FOLDER
#
# A plain `git clone` of a folder on the same file system hard-links the object files, so that
# a later `chown -R` or `chmod` of the clone (the fresh machine's user takes it over) would
# change the repository's own files with it. --no-hardlinks copies them.
set -euo pipefail
[ $# = 2 ] || { echo "usage: packaging/clone-head.sh REPOSITORY FOLDER" >&2; exit 2; }
git clone -q --no-hardlinks -- "$1" "$2"
