#!/usr/bin/env bash
# The README's two commands on a fresh Debian 12, and the Debian package on another:
#
#   packaging/fresh-machine.sh          the whole check
#   packaging/fresh-machine.sh --ci     CI's shorter one (see below)
#
# Machine 1 is a `debootstrap --variant=minbase` chroot with only the toolchain a developer's
# machine ships with, and a clone of this repository's HEAD in /src/kestora. On it:
#   - `make run` by a user who is not root and has no sudo stops with one line naming the
#     apt-get command to run;
#   - the README's configure by hand fails, naming libpaper-dev, and leaves a half-made
#     build-release/ behind;
#   - `make test` passes for that user, once root has installed its packages with
#     `packaging/deps.sh build test`, and none of .ci/run's own packages is installed;
#   - `make run` (over that half-made build-release/) shows the title in an 80x25 tmux pane;
#   - `make package` builds the .deb, lintian finding no error.
# Machine 2 is a bare minbase chroot: `apt-get install ./kestora_*.deb` pulls in what the
# program needs, `kestora --version` runs, `apt-get remove kestora` leaves none of its files,
# and `apt-get autoremove --purge` then takes what it pulled in.
#
# --ci replaces `make test` and the run in tmux by `make program` (the dependency step, the
# configure and the program's build), so that a 2-core CI keeps within its time.
#
# Needs root, debootstrap, and mounts in a namespace of its own (proc, devpts); where one is
# missing it says so in one line and passes. Every mount lives in a private mount namespace and
# ends with it; the chroots' device nodes are made with mknod in their own tmpfs. The chroots
# are made from base tarballs kept in KESTORA_FRESH_CACHE (/var/tmp/kestora-fresh-machine),
# made anew when older than a week; JOBS is handed on to the two commands (`make test` runs
# with JOBS=3 under JOBS=3); FRESH_KEEP=1 keeps the scratch folder.
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$(pwd)

mode=full
case "${1:-}" in
'') ;;
--ci) mode=ci ;;
*) echo "usage: packaging/fresh-machine.sh [--ci]" >&2; exit 2 ;;
esac

skip() { echo "fresh-machine check skipped: $*"; exit 0; }
[ "$(id -u)" = 0 ] || skip "making a chroot needs root"
command -v debootstrap >/dev/null || skip "debootstrap is not installed"
unshare --mount --pid --fork --mount-proc true 2>/dev/null || skip "this machine cannot mount /proc in a namespace of its own"

suite=bookworm
toolchain=cmake,g++,make,libncurses-dev,tmux,python3,strace,groff-base,git,ca-certificates
cache=${KESTORA_FRESH_CACHE:-/var/tmp/kestora-fresh-machine}
work=$(mktemp -d "${TMPDIR:-/tmp}/kestora-fresh.XXXXXX")
if [ "${FRESH_KEEP:-}" = 1 ]; then trap 'echo "kept $work"' EXIT; else trap 'rm -rf "${work:?}"' EXIT; fi

started=$(date +%s)
step_started=$started
step() {
  local now
  now=$(date +%s)
  echo "--- fresh machine: $1 ($(date -u +%H:%M:%S), $((now - started)) s in)"
  step_started=$now
}
took() { echo "    took $(($(date +%s) - step_started)) s"; }
fail() { echo "FAIL fresh machine: $*" >&2; exit 1; }

# Runs a command in the chroot ROOT as root, in a mount and PID namespace of its own with /proc,
# a private /dev and a fresh devpts, in a plain environment: in_chroot ROOT COMMAND...
in_chroot() {
  local root=$1
  shift
  unshare --mount --pid --fork --kill-child bash -euc '
    root=$1; shift
    mount -t proc proc "$root/proc"
    mount -t tmpfs -o mode=755,nosuid dev "$root/dev"
    for node in "null 1 3" "zero 1 5" "full 1 7" "random 1 8" "urandom 1 9" "tty 5 0"; do
      read -r name major minor <<<"$node"
      mknod -m 666 "$root/dev/$name" c "$major" "$minor"
    done
    mkdir "$root/dev/pts" "$root/dev/shm"
    mount -t devpts -o newinstance,ptmxmode=0666,mode=0620 devpts "$root/dev/pts"
    ln -s pts/ptmx "$root/dev/ptmx"
    mount -t tmpfs -o mode=1777,nosuid,nodev shm "$root/dev/shm"
    ln -s /proc/self/fd "$root/dev/fd"
    cp /etc/resolv.conf "$root/etc/resolv.conf"
    exec chroot "$root" /usr/bin/env -i HOME=/root PATH=/usr/sbin:/usr/bin:/sbin:/bin \
      LANG=C.UTF-8 DEBIAN_FRONTEND=noninteractive ${JOBS:+JOBS=$JOBS} "$@"
  ' in_chroot "$root" "$@"
}

# A base tarball: the minbase system, then (for the first machine) the toolchain in it.
base_of() {
  local name=$1 tarball=$cache/$1.tar
  if [ -f "$tarball" ] && [ -z "$(find "$tarball" -mtime +7)" ]; then echo "$tarball"; return; fi
  mkdir -p "$cache"
  local root=$work/base-$name
  if [ "$name" = $suite-minbase ]; then
    echo "    debootstrap --variant=minbase $suite (kept in $tarball)" >&2
    unshare --mount debootstrap --variant=minbase $suite "$root" >"$work/debootstrap.log" 2>&1 ||
      { tail -20 "$work/debootstrap.log" >&2; fail "debootstrap"; }
  else
    mkdir "$root"
    tar -xf "$(base_of $suite-minbase)" -C "$root"
    echo "    the toolchain: $toolchain (kept in $tarball)" >&2
    in_chroot "$root" sh -c "apt-get update -q && apt-get install -y -q --no-install-recommends ${toolchain//,/ }" \
      >"$work/toolchain.log" 2>&1 || { tail -20 "$work/toolchain.log" >&2; fail "installing the toolchain"; }
  fi
  # A fresh machine has fetched no package lists yet, and the tarball keeps no downloads.
  in_chroot "$root" apt-get clean >/dev/null
  rm -rf "${root:?}"/var/lib/apt/lists/*
  tar -cf "$tarball.$$" -C "$root" . && mv "$tarball.$$" "$tarball"
  rm -rf "${root:?}"
  echo "$tarball"
}

machine() {
  local root=$work/$1
  mkdir "$root"
  tar -xf "$2" -C "$root"
  echo "$root"
}

step "machine 1: Debian 12 minbase with a developer's toolchain"
echo "    ${toolchain//,/ }"
one=$(machine one "$(base_of $suite-minbase-toolchain)")
# The clone shares no file with this repository, so that handing it to the machine's user
# below leaves the repository's own files as they are.
packaging/clone-head.sh "$repo" "$one/src/kestora"
echo "    a clone of $(git -C "$one/src/kestora" log -1 --format='%h %s' | cut -c1-70)"
took

step "make run by a user without root or sudo: one line naming the command"
in_chroot "$one" sh -c 'useradd -m fresh && chown -R fresh /src/kestora'
set +e
said=$(in_chroot "$one" setpriv --reuid=fresh --regid=fresh --init-groups env HOME=/home/fresh \
  sh -c 'cd /src/kestora && make run' 2>&1)
status=$?
set -e
echo "$said" | sed 's/^/    /'
[ $status != 0 ] || fail "make run went on without its packages"
grep -q "as root run: .*apt-get install -y --no-install-recommends .*libpaper-dev" <<<"$said" ||
  fail "make run did not name the apt-get command"
in_chroot "$one" chown -R root:root /src/kestora
took

step "the configure by hand without libpaper: it names the package"
set +e
said=$(in_chroot "$one" sh -c 'cd /src/kestora && cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF' 2>&1)
status=$?
set -e
[ $status != 0 ] || fail "the configure found libpaper on a machine without it"
# CMake wraps its messages: the words are looked for across the lines.
sentence=$(tr -s ' \n' '  ' <<<"$said" | grep -o "[^:]*not found: install the Debian package [^ ]*" | head -1)
[[ $sentence == *"install the Debian package libpaper-dev" ]] || { echo "$said" >&2; fail "the configure did not name libpaper-dev"; }
echo "    $sentence"
[ -f "$one/src/kestora/build-release/CMakeCache.txt" ] || fail "no half-made build-release/ to rerun over"
took

if [ $mode = full ]; then
  # The packages as the administrator installs them for the user, then the tests as the user:
  # no test may need root, and none of .ci/run's own packages is installed for them.
  step "make test by a user without root, its packages installed by root"
  in_chroot "$one" sh -c 'cd /src/kestora && packaging/deps.sh build test && chown -R fresh /src/kestora' \
    >"$work/deps-test.log" 2>&1 || { tail -20 "$work/deps-test.log" >&2; fail "installing the packages of make test"; }
  in_chroot "$one" setpriv --reuid=fresh --regid=fresh --init-groups env HOME=/home/fresh \
    sh -c 'cd /src/kestora && make test' >"$work/make-test.log" 2>&1 ||
    { tail -60 "$work/make-test.log" >&2; fail "make test"; }
  in_chroot "$one" chown -R root:root /src/kestora
  tail -1 "$work/make-test.log" | sed 's/^/    /'
  # Each skipped test with its reason (on the line after, for a long name).
  awk '/^skip / { print; after = 1; next } after && /^      / { print } { after = 0 }' \
    "$work/make-test.log" | sed 's/^/    /'
  # dpkg-query fails for the names it does not know at all, as on a machine without them.
  # shellcheck disable=SC2046 # the names are one word each
  ci_installed=$( (in_chroot "$one" dpkg-query -W -f '${db:Status-Abbrev} ${Package}\n' -- \
    $(packaging/deps.sh --list ci) 2>/dev/null || true) | sed -n 's/^ii  //p' | tr '\n' ' ')
  [ -z "$ci_installed" ] || fail "make test installed .ci/run's own packages: $ci_installed"
  took

  step "make run in an 80x25 tmux pane, over the configure that failed"
  in_chroot "$one" bash -c '
    cd /src/kestora
    tmux new-session -d -s fresh -x 80 -y 25 "make run 2>&1 | tee /tmp/make-run.log; sleep 600"
    for _ in $(seq 1800); do
      screen=$(tmux capture-pane -p -t fresh)
      if grep -q "V A R N O K   S O F T W A R E" <<<"$screen" && grep -q "^Press any key to continue" <<<"$screen"; then
        echo "    the title screen:"; sed -n "12p;20p;25p" <<<"$screen" | sed "s/^/    |/"
        tmux kill-server; exit 0
      fi
      sleep 0.5
    done
    echo "no title after 15 minutes; the pane shows:" >&2; echo "$screen" >&2; tmux kill-server; exit 1
  ' || fail "make run did not reach the title"
  took
else
  step "make program: the dependency step, the configure over the failed one, the program's build"
  in_chroot "$one" sh -c 'cd /src/kestora && make program && build-release/kestora --version' \
    >"$work/make-program.log" 2>&1 || { tail -40 "$work/make-program.log" >&2; fail "make program"; }
  tail -1 "$work/make-program.log" | sed 's/^/    /'
  took
fi

step "make package"
in_chroot "$one" sh -c 'cd /src/kestora && make package' >"$work/make-package.log" 2>&1 ||
  { tail -40 "$work/make-package.log" >&2; fail "make package"; }
grep -E "^kestora: (built|lintian)|^[EWI]: " "$work/make-package.log" | sed 's/^/    /'
deb=$(cd "$one/src/kestora/build-package" && ls kestora_*.deb)
cp "$one/src/kestora/build-package/$deb" "$work/"
rm -rf "${one:?}"
took

step "machine 2: bare Debian 12 minbase; apt-get install ./$deb"
two=$(machine two "$(base_of $suite-minbase)")
cp "$work/$deb" "$two/root/"
# The packages on the machine, in whatever state (installed, or only their configuration left).
packages() { in_chroot "$two" dpkg-query -W -f '${db:Status-Abbrev} ${Package}\n' | grep -v '^[up]n' | sort; }
packages >"$work/packages.before"
in_chroot "$two" sh -c "cd /root && apt-get update -q && apt-get install -y -q ./$deb" >"$work/install.log" 2>&1 ||
  { tail -30 "$work/install.log" >&2; fail "apt-get install ./$deb"; }
version=$(in_chroot "$two" kestora --version) || fail "kestora --version"
echo "    kestora --version: $version"
[[ $version =~ ^kestora\ [0-9]+\.[0-9]+\.[0-9]+$ ]] || fail "kestora --version says '$version'"
in_chroot "$two" dpkg -L kestora >"$work/files"
in_chroot "$two" apt-get remove -y -q kestora >"$work/remove.log" 2>&1 || { cat "$work/remove.log" >&2; fail "apt-get remove kestora"; }
# Left behind: a path of the package that is still there and that no other package owns.
left=$(in_chroot "$two" bash -c 'while read -r path; do
  [ ! -e "$path" ] || dpkg-query -S "$path" >/dev/null 2>&1 || echo "$path"; done' <"$work/files")
[ -z "$left" ] || fail "apt-get remove kestora left $left"
# Not even its configuration is left for a purge: dpkg no longer knows it.
state=$(in_chroot "$two" dpkg-query -W -f '${db:Status-Abbrev}' kestora 2>/dev/null || true)
[[ -z $state || $state == [up]n* ]] || fail "after apt-get remove dpkg still has kestora as '$state'"
# The packages it pulled in keep their configuration files after a plain autoremove, and one
# that a package of the base system suggests (sensible-utils) is kept unless apt is told to
# take those too.
in_chroot "$two" apt-get autoremove --purge -y -q -o APT::AutoRemove::SuggestsImportant=false \
  -o APT::AutoRemove::RecommendsImportant=false >/dev/null
packages >"$work/packages.after"
diff "$work/packages.before" "$work/packages.after" >/dev/null ||
  fail "after remove and autoremove the packages differ: $(diff "$work/packages.before" "$work/packages.after" | grep '^[<>]' | tr '\n' ' ')"
echo "    removed: none of its $(grep -c . "$work/files") paths is left but the system's own folders; autoremove --purge took what it pulled in"
rm -rf "${two:?}"
took

step "passed ($mode check)"
