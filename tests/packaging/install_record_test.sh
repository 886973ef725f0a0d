# make install and make uninstall (packaging/install-record.sh) on a build folder of a stand-in
# project in a scratch folder, whose install puts bin/kestora and share/man/man1/kestora.1 where
# the real one does: the record names each path as installed whatever bytes DESTDIR holds, and
# the uninstall removes only the regular files and links under its root, refuses every other
# line of the record with one message and keeps those lines.
#
#   bash install_record_test.sh
set -u
SOURCE=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
S=$(mktemp -d /tmp/kst-record.XXXXXX)
trap 'rm -rf "$S"' EXIT
failed=0
fail() { echo "FAIL $*"; failed=1; }

mkdir "$S/project"
echo '#!/bin/sh' >"$S/project/kestora"
echo '.TH KESTORA 1' >"$S/project/kestora.1"
cat >"$S/project/CMakeLists.txt" <<'EOF'
cmake_minimum_required(VERSION 3.25)
project(stand_in LANGUAGES NONE)
add_custom_target(kestora)
install(PROGRAMS kestora DESTINATION bin)
install(FILES kestora.1 DESTINATION share/man/man1)
EOF
cmake -S "$S/project" -B "$S/build" >"$S/configure.log" 2>&1 || { cat "$S/configure.log"; exit 1; }
record=$S/build/installed_files.txt

# The Makefile's own targets on that build folder; the make that runs ctest must not hand on
# its job server or its variables.
project_make() {
    env -u MAKEFLAGS -u MAKELEVEL -u BUILD -u PROGRAM_BUILD -u PREFIX -u DESTDIR \
        make -s -C "$SOURCE" PROGRAM_BUILD="$S/build" DEPS=skip "$@"
}
# What a folder holds (files and links), as paths from it, on one line.
files_under() { (cd "$1" 2>/dev/null && find . ! -type d | sort | tr '\n' ' '); }
# The files an install put anywhere in the scratch folder, as the record writes them.
installed() {
    find "$S" ! -type d ! -path "$S/project/*" ! -path "$S/build/*" ! -name configure.log |
        sed "s|$S|S|g" | sort | tr '\n' ' '
}
record_lines() { sed "s|$S|S|g" "$record" | tr '\n' ' '; }
tidy() { printf '%s\n' "$1" | sed "s|$S|S|g" | tr '\n' ' ' | sed 's/ $//'; }

# table: DESTDIR (S/ for the scratch folder) ; PREFIX ; the record after the install (CMake
# takes a backslash in a path for a slash, and so does the record)
while IFS=';' read -r destdir prefix recorded; do
    case $destdir in '' | '#'*) continue ;; esac
    destdir=${destdir/#S\//$S/}
    prefix=${prefix/#S\//$S/}
    : >"$record"
    said=$(project_make install DESTDIR="$destdir" PREFIX="$prefix" 2>&1) || fail "install into '$destdir$prefix': $said"
    [ "$(record_lines)" = "$recorded" ] || fail "install into '$destdir$prefix' recorded '$(record_lines)'"
    [ "$(installed)" = "$recorded" ] || fail "install into '$destdir$prefix' put '$(installed)'"
    said=$(project_make uninstall DESTDIR="$destdir" PREFIX="$prefix" 2>&1) || fail "uninstall of '$destdir$prefix': $said"
    [ -z "$(installed)" ] || fail "uninstall of '$destdir$prefix' left $(installed)"
    [ ! -s "$record" ] || fail "uninstall of '$destdir$prefix' kept '$(record_lines)'"
done <<'TABLE'
S/a&b;/usr;S/a&b/usr/bin/kestora S/a&b/usr/share/man/man1/kestora.1 
S/a|b;/usr;S/a|b/usr/bin/kestora S/a|b/usr/share/man/man1/kestora.1 
S/a\1b;/usr;S/a/1b/usr/bin/kestora S/a/1b/usr/share/man/man1/kestora.1 
;S/with blank & more;S/with blank & more/bin/kestora S/with blank & more/share/man/man1/kestora.1 
TABLE

# An uninstall from a DESTDIR that is not the install's removes nothing there.
: >"$record"
project_make install DESTDIR="$S/c&d" PREFIX=/usr >/dev/null 2>&1 || fail "install into S/c&d"
mkdir -p "$S/cd/usr/bin" && echo mine >"$S/cd/usr/bin/kestora"
said=$(project_make uninstall DESTDIR="$S/cd" PREFIX=/usr 2>&1) || fail "uninstall of S/cd: $said"
[ "$(files_under "$S/cd")" = "./usr/bin/kestora " ] || fail "uninstall of S/cd removed a file the install never put there"
[ "$(files_under "$S/c&d")" = "./usr/bin/kestora ./usr/share/man/man1/kestora.1 " ] || fail "uninstall of S/cd took S/c&d's files"

# Lines of the record that are not files of the install's root: each refused with one message
# and kept, the others removed, the status 1.
: >"$record"
project_make install PREFIX="$S/p" >/dev/null 2>&1 || fail "install into S/p"
mkdir -p "$S/victim" "$S/p/share/folder" && echo keep >"$S/victim/data"
ln -s "$S/victim" "$S/p/bin/out"
mkfifo "$S/p/bin/fifo"
hostile=("$S/p/../victim/data" "$S/p/bin/out/data" "$S/p/share/folder" "$S/p/bin/fifo")
printf '%s\n' "${hostile[@]}" "$S/p/bin/gone" "$S/q/bin/kestora" >>"$record"
said=$(project_make uninstall PREFIX="$S/p" 2>&1)
status=$?
[ $status != 0 ] || fail "the uninstall with refused lines gave status 0"
expected="removed S/p/bin/kestora removed S/p/share/man/man1/kestora.1 \
kestora: not removing S/p/../victim/data: it lies outside S/p (kept in S/build/installed_files.txt) \
kestora: not removing S/p/bin/out/data: a link among its folders leads outside S/p (kept in S/build/installed_files.txt) \
kestora: not removing S/p/share/folder: it is not a regular file or a link (kept in S/build/installed_files.txt) \
kestora: not removing S/p/bin/fifo: it is not a regular file or a link (kept in S/build/installed_files.txt)"
got=$(tidy "$(printf '%s\n' "$said" | grep -v '^make')")
[ "$got" = "$expected" ] || fail "the uninstall said '$got'"
[ "$(cat "$S/victim/data")" = keep ] || fail "the uninstall removed a file outside its root"
[ -d "$S/p/share/folder" ] && [ -p "$S/p/bin/fifo" ] || fail "the uninstall removed a folder or a FIFO"
[ "$(record_lines)" = "S/p/../victim/data S/p/bin/out/data S/p/share/folder S/p/bin/fifo S/q/bin/kestora " ] ||
    fail "after the refusals the record holds '$(record_lines)'"

# A file that cannot be removed stays in the record (a folder the uninstall may not write:
# root may write any folder, so this part is for other users).
if [ "$(id -u)" != 0 ]; then
    : >"$record"
    project_make install PREFIX="$S/r" >/dev/null 2>&1 || fail "install into S/r"
    chmod a-w "$S/r/bin"
    said=$(project_make uninstall PREFIX="$S/r" 2>&1) && fail "the uninstall of a file it cannot remove gave status 0"
    chmod u+w "$S/r/bin"
    [ "$(tidy "$(printf '%s\n' "$said" | grep kestora:)")" = "kestora: not removing S/r/bin/kestora: Permission denied (kept in S/build/installed_files.txt)" ] ||
        fail "the uninstall of a file it cannot remove said '$(tidy "$said")'"
    [ "$(record_lines)" = "S/r/bin/kestora " ] || fail "the file it could not remove is not kept: '$(record_lines)'"
fi

[ $failed = 0 ] && echo "ok   install records and uninstall refusals"
exit $failed
