#!/usr/bin/env bash
# Installs what the build needs before it is configured: the packages of packaging/debian-packages
# of the kinds given (build, test, package, ci, web, web-npm) that are not installed yet.
#
#   packaging/deps.sh build [test] [package] [ci] [web] [web-npm]
#   packaging/deps.sh --list KIND...     the packages of those kinds, one a line
#
# The check asks dpkg-query only, so it is quick and needs no network while nothing is missing.
# What is missing is installed with apt-get: directly as root, through sudo for another user (it
# may ask for the password). Where neither can work, or where there is no apt-get at all, one
# line says what to install and the status is 1. DEPS=skip in the environment (`make run
# DEPS=skip`) leaves the check out, for a system whose packages are installed otherwise.
#
# The names reach apt-get as root, so each line of the list is checked first: one of those kinds
# and a name by Debian's rule for package names; a line that is neither a comment nor such a
# line stops the step with one message naming it. apt-get works quietly, its output kept in a
# file that is shown only when it fails: what is installed is said in one line.
set -euo pipefail
list=$(dirname "$0")/debian-packages
kinds=(build test package ci web web-npm)

usage() { echo "usage: packaging/deps.sh [--list] build|test|package|ci|web|web-npm..." >&2; exit 2; }
listing=0
if [ "${1:-}" = --list ]; then listing=1; shift; fi
[ $# -ge 1 ] || usage
for wanted in "$@"; do [[ " ${kinds[*]} " == *" $wanted "* ]] || usage; done

say() { echo "kestora: $*" >&2; }

packages=()
number=0
while IFS= read -r line || [ -n "$line" ]; do
  number=$((number + 1))
  read -r kind package _ <<<"$line" || true
  case $kind in '' | '#'*) continue ;; esac
  if [[ " ${kinds[*]} " != *" $kind "* ]]; then
    say "line $number of $list is of no kind of ${kinds[*]}: $line"
    exit 1
  fi
  # Debian's rule: lower case letters, digits and + - ., at least two, starting with a letter
  # or a digit (so never an option of apt-get's).
  if ! [[ $package =~ ^[a-z0-9][a-z0-9+.-]+$ ]]; then
    say "line $number of $list names no Debian package ('$package'): $line"
    exit 1
  fi
  for wanted in "$@"; do
    if [ "$kind" = "$wanted" ]; then packages+=("$package"); fi
  done
done <"$list"
[ ${#packages[@]} -gt 0 ] || usage
if [ $listing = 1 ]; then
  printf '%s\n' "${packages[@]}"
  exit 0
fi
[ "${DEPS:-}" != skip ] || exit 0

# Without Debian's tools the packages cannot be checked by name: say what the build needs.
if ! command -v dpkg-query >/dev/null || ! command -v apt-get >/dev/null; then
  needs="a C++20 compiler (GCC 12 or Clang 14), CMake 3.25 or later, ncursesw, libpaper, zlib and libxlsxwriter's header"
  for kind in "$@"; do
    if [ "$kind" = test ]; then needs+="; for the tests GoogleTest, GoogleMock, Google Benchmark, tmux, GNU screen, python3 with pyte, strace, groff, paperconf, poppler's pdfinfo and pdftotext"; fi
  done
  say "no apt-get here to install what the build needs: $needs (with them installed, DEPS=skip goes on)"
  exit 1
fi

installed=$(dpkg-query -W -f '${db:Status-Abbrev} ${Package}\n' -- "${packages[@]}" 2>/dev/null || true)
missing=()
for package in "${packages[@]}"; do
  grep -qxF "ii  $package" <<<"$installed" || missing+=("$package")
done
[ ${#missing[@]} -gt 0 ] || exit 0

# The command as a person would type it, and as this step runs it.
typed=(apt-get install -y --no-install-recommends "${missing[@]}")
install=(apt-get -qq install -y --no-install-recommends -- "${missing[@]}")
# A machine whose package lists were never fetched (a fresh container, a new chroot) has none.
lists=/var/lib/apt/lists/
eval "$(apt-config shell lists Dir::State::lists/d 2>/dev/null || true)"
lists_empty() { ! compgen -G "${lists}*_Packages*" >/dev/null; }

if [ "$(id -u)" = 0 ]; then
  run=(env DEBIAN_FRONTEND=noninteractive)
elif command -v sudo >/dev/null; then
  run=(sudo DEBIAN_FRONTEND=noninteractive)
else
  say "missing Debian packages ${missing[*]}; as root run: $(lists_empty && echo 'apt-get update && ')${typed[*]}"
  exit 1
fi

say "installing the missing Debian packages: ${missing[*]}"
log=$(mktemp "${TMPDIR:-/tmp}/kestora-apt.XXXXXX")
trap 'rm -f "$log"' EXIT
quietly() { "${run[@]}" "$@" >>"$log" 2>&1 </dev/null; }
if lists_empty; then quietly apt-get -qq update || true; fi
# A list that is there but old names versions the mirror no longer has: fetch it anew and retry.
if ! quietly "${install[@]}"; then
  quietly apt-get -qq update && quietly "${install[@]}" || {
    tail -n 20 "$log" >&2
    say "could not install ${missing[*]}; as root run: apt-get update && ${typed[*]}"
    exit 1
  }
fi
# What dpkg set up: the packages asked for and those they need.
set_up=$(sed -n 's/^Setting up \([^ :]*\)[^ ]* (.*/\1/p' "$log" | sort -u | tr '\n' ' ')
set_up=${set_up% }
echo "kestora: installed ${set_up:-${missing[*]}}" | fold -s -w 100 >&2
