#!/usr/bin/env bash
# Installs what the build needs before it is configured: the packages of packaging/debian-packages
# of the kinds given (build, test, package) that are not installed yet.
#
#   packaging/deps.sh build [test] [package]
#   packaging/deps.sh --list KIND...     the packages of those kinds, one a line
#
# The check asks dpkg-query only, so it is quick and needs no network while nothing is missing.
# What is missing is installed with apt-get: directly as root, through sudo for another user (it
# may ask for the password). Where neither can work, or where there is no apt-get at all, one
# line says what to install and the status is 1. DEPS=skip in the environment (`make run
# DEPS=skip`) leaves the check out, for a system whose packages are installed otherwise.
set -euo pipefail
list=$(dirname "$0")/debian-packages

usage() { echo "usage: packaging/deps.sh [--list] build|test|package..." >&2; exit 2; }
listing=0
if [ "${1:-}" = --list ]; then listing=1; shift; fi
[ $# -ge 1 ] || usage

packages=()
while read -r kind package _; do
  case $kind in '' | '#'*) continue ;; esac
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

say() { echo "kestora: $*" >&2; }

# Without Debian's tools the packages cannot be checked by name: say what the build needs.
if ! command -v dpkg-query >/dev/null || ! command -v apt-get >/dev/null; then
  needs="a C++20 compiler (GCC 12 or Clang 14), CMake 3.25 or later, ncursesw, libpaper and zlib"
  for kind in "$@"; do
    if [ "$kind" = test ]; then needs+="; for the tests GoogleTest, GoogleMock, Google Benchmark, tmux, GNU screen, python3 with pyte, strace, groff, paperconf, poppler's pdfinfo and pdftotext"; fi
  done
  say "no apt-get here to install what the build needs: $needs (with them installed, DEPS=skip goes on)"
  exit 1
fi

installed=$(dpkg-query -W -f '${db:Status-Abbrev} ${Package}\n' "${packages[@]}" 2>/dev/null || true)
missing=()
for package in "${packages[@]}"; do
  grep -qxF "ii  $package" <<<"$installed" || missing+=("$package")
done
[ ${#missing[@]} -gt 0 ] || exit 0

install=(apt-get install -y --no-install-recommends "${missing[@]}")
# A machine whose package lists were never fetched (a fresh container, a new chroot) has none.
lists=/var/lib/apt/lists/
eval "$(apt-config shell lists Dir::State::lists/d 2>/dev/null || true)"
lists_empty() { ! compgen -G "${lists}*_Packages*" >/dev/null; }

if [ "$(id -u)" = 0 ]; then
  run=(env DEBIAN_FRONTEND=noninteractive)
elif command -v sudo >/dev/null; then
  run=(sudo)
else
  say "missing Debian packages ${missing[*]}; as root run: $(lists_empty && echo 'apt-get update && ')${install[*]}"
  exit 1
fi

say "installing the missing Debian packages: ${missing[*]}"
if lists_empty; then "${run[@]}" apt-get update -q || true; fi
# A list that is there but old names versions the mirror no longer has: fetch it anew and retry.
if ! "${run[@]}" "${install[@]}"; then
  "${run[@]}" apt-get update -q && "${run[@]}" "${install[@]}" || {
    say "could not install ${missing[*]}; as root run: apt-get update && ${install[*]}"
    exit 1
  }
fi
