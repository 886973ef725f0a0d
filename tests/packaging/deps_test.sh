# The dependency step of make run / make test (packaging/deps.sh) as a table: who runs it, what
# is installed, whether the package lists were fetched, whether sudo and apt-get are there; what
# it says on standard error, its status and the apt-get commands it runs. dpkg-query, apt-get,
# apt-config, sudo and id are stand-ins that answer from the case and log what they are asked.
#
#   bash deps_test.sh
set -u
SOURCE=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
S=$(mktemp -d /tmp/kst-deps.XXXXXX)
trap 'rm -rf "$S"' EXIT
failed=0
fail() { echo "FAIL $*"; failed=1; }

cp "$SOURCE/packaging/deps.sh" "$S/deps.sh"
printf '%s\n' '# a list of its own' 'build alpha  the first' 'build beta   the second' 'test  gamma  the third' >"$S/debian-packages"
mkdir "$S/tools" "$S/lists-full" "$S/lists-empty"
touch "$S/lists-full/mirror_dists_bookworm_main_binary-amd64_Packages.lz4"
for tool in env grep dirname cat rm mktemp sed sort tr fold tail; do ln -s "$(command -v $tool)" "$S/tools/$tool"; done
stand_in() { printf '#!/bin/bash\n%s\n' "$2" >"$S/tools/$1"; chmod +x "$S/tools/$1"; }
stand_in id '[ "$1" = -u ] && echo "$FAKE_UID"'
stand_in dpkg-query 'while [ $# -gt 0 ] && [ "$1" != -- ]; do shift; done; shift; for p; do case " $FAKE_INSTALLED " in *" $p "*) echo "ii  $p";; esac; done'
stand_in apt-config "echo \"lists='\$FAKE_LISTS/'\""
stand_in apt-get 'echo "${SUDO:+sudo }${DEBIAN_FRONTEND:+DEBIAN_FRONTEND=$DEBIAN_FRONTEND }apt-get $*" >>"$FAKE_LOG"
[ "$2" = install ] || exit 0
if [ -e "$FAKE_LOG.fail" ]; then rm "$FAKE_LOG.fail"; echo "E: Unable to locate package"; exit 100; fi
names="$*"; for p in ${names#*-- }; do echo "Setting up $p:amd64 (1.0-1) ..."; done'
stand_in sudo 'SUDO=1 exec env "$@"'

# table: case | uid | tools taken away | installed | lists | apt-get install fails once | kinds |
#        status | standard error | apt-get commands run, joined by "; "
while IFS='|' read -r name uid gone installed lists fails kinds status said ran; do
    case $name in '' | '#'*) continue ;; esac
    for tool in sudo apt-get dpkg-query; do [ -e "$S/tools/$tool.away" ] && mv "$S/tools/$tool.away" "$S/tools/$tool"; done
    for tool in $gone; do mv "$S/tools/$tool" "$S/tools/$tool.away"; done
    log=$S/log.$name
    : >"$log"
    [ "$fails" = yes ] && touch "$log.fail"
    err=$(env -i PATH="$S/tools" FAKE_UID="$uid" FAKE_INSTALLED="$installed" FAKE_LISTS="$S/lists-$lists" \
        FAKE_LOG="$log" /bin/bash "$S/deps.sh" $kinds 2>&1 >/dev/null)
    got=$?
    err=$(printf '%s' "$err" | sed 's/: a C++20 compiler.*/: .../' | tr '\n' ' ' | sed 's/ $//')
    commands=$(sed 's/$/;/' "$log" | tr '\n' ' ' | sed 's/; $//')
    [ "$got" = "$status" ] || fail "$name: status $got, not $status"
    [ "$err" = "$said" ] || fail "$name: said '$err', not '$said'"
    [ "$commands" = "$ran" ] || fail "$name: ran '$commands', not '$ran'"
done <<'TABLE'
nothing missing|0||alpha beta|full|no|build|0||
root installs|0||alpha|full|no|build|0|kestora: installing the missing Debian packages: beta kestora: installed beta|DEBIAN_FRONTEND=noninteractive apt-get -qq install -y --no-install-recommends -- beta
root, no lists yet|0||alpha|empty|no|build|0|kestora: installing the missing Debian packages: beta kestora: installed beta|DEBIAN_FRONTEND=noninteractive apt-get -qq update; DEBIAN_FRONTEND=noninteractive apt-get -qq install -y --no-install-recommends -- beta
root, an old list|0||alpha|full|yes|build|0|kestora: installing the missing Debian packages: beta kestora: installed beta|DEBIAN_FRONTEND=noninteractive apt-get -qq install -y --no-install-recommends -- beta; DEBIAN_FRONTEND=noninteractive apt-get -qq update; DEBIAN_FRONTEND=noninteractive apt-get -qq install -y --no-install-recommends -- beta
tests too|0||alpha|full|no|build test|0|kestora: installing the missing Debian packages: beta gamma kestora: installed beta gamma|DEBIAN_FRONTEND=noninteractive apt-get -qq install -y --no-install-recommends -- beta gamma
user with sudo|1000||alpha|full|no|build|0|kestora: installing the missing Debian packages: beta kestora: installed beta|sudo DEBIAN_FRONTEND=noninteractive apt-get -qq install -y --no-install-recommends -- beta
user, no sudo|1000|sudo|alpha|full|no|build|1|kestora: missing Debian packages beta; as root run: apt-get install -y --no-install-recommends beta|
user, no sudo, no lists|1000|sudo||empty|no|build|1|kestora: missing Debian packages alpha beta; as root run: apt-get update && apt-get install -y --no-install-recommends alpha beta|
no apt-get|0|apt-get dpkg-query||full|no|build|1|kestora: no apt-get here to install what the build needs: ...|
TABLE

# DEPS=skip leaves the check out; --list names the packages of the kinds asked.
out=$(env -i PATH="$S/tools" FAKE_UID=1000 FAKE_INSTALLED= FAKE_LISTS="$S/lists-full" FAKE_LOG="$S/log.skip" DEPS=skip /bin/bash "$S/deps.sh" build 2>&1)
[ $? = 0 ] && [ -z "$out" ] && [ ! -s "$S/log.skip" ] || fail "DEPS=skip: status or '$out'"
listed=$(env -i PATH="$S/tools" /bin/bash "$S/deps.sh" --list build test | tr '\n' ' ')
[ "$listed" = "alpha beta gamma " ] || fail "--list build test gave '$listed'"

# A line of the list that is not a kind and a Debian package name stops the step before any
# command, with one message naming the line (the names reach apt-get as root).
# table: the list's second line | the message
mkdir "$S/bad"
cp "$S/deps.sh" "$S/bad/deps.sh"
for tool in sudo apt-get dpkg-query; do [ -e "$S/tools/$tool.away" ] && mv "$S/tools/$tool.away" "$S/tools/$tool"; done
while IFS='|' read -r line said; do
    printf '%s\n' 'build alpha  the first' "$line" 'build beta   the second' >"$S/bad/debian-packages"
    : >"$S/log.bad"
    err=$(env -i PATH="$S/tools" FAKE_UID=0 FAKE_INSTALLED= FAKE_LISTS="$S/lists-full" FAKE_LOG="$S/log.bad" \
        /bin/bash "$S/bad/deps.sh" build 2>&1 >/dev/null)
    got=$?
    err=$(printf '%s' "$err" | sed "s|$S|S|g")
    [ "$got" = 1 ] || fail "list line '$line': status $got, not 1"
    [ "$err" = "$said" ] || fail "list line '$line': said '$err', not '$said'"
    [ ! -s "$S/log.bad" ] || fail "list line '$line': ran '$(cat "$S/log.bad")'"
done <<'TABLE'
build -oDPkg::Pre-Invoke::=/path/hook|kestora: line 2 of S/bad/debian-packages names no Debian package ('-oDPkg::Pre-Invoke::=/path/hook'): build -oDPkg::Pre-Invoke::=/path/hook
build Alpha the first|kestora: line 2 of S/bad/debian-packages names no Debian package ('Alpha'): build Alpha the first
build a one letter|kestora: line 2 of S/bad/debian-packages names no Debian package ('a'): build a one letter
build +alpha a sign first|kestora: line 2 of S/bad/debian-packages names no Debian package ('+alpha'): build +alpha a sign first
build al;pha a semicolon|kestora: line 2 of S/bad/debian-packages names no Debian package ('al;pha'): build al;pha a semicolon
build|kestora: line 2 of S/bad/debian-packages names no Debian package (''): build
biuld alpha a kind misspelt|kestora: line 2 of S/bad/debian-packages is of no kind of build test package ci web web-npm: biuld alpha a kind misspelt
TABLE

[ $failed = 0 ] && echo "ok   the dependency step, case by case"
exit $failed
