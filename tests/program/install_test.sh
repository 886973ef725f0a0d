# Installing: `make install` into a fresh prefix puts exactly the program, stripped, in bin/ and
# its manual page in share/man/man1/; the installed program runs from any folder; the manual
# page renders without a single warning; `make uninstall` with the same prefix (or DESTDIR)
# removes exactly those files and then says that nothing is left to remove.
#
#   bash install_test.sh PATH-OF-KESTORA BUILD-FOLDER
set -u
build_dir=$(cd "$2" && pwd)
SOURCE=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
SCRATCH=$(mktemp -d /tmp/kst-install.XXXXXX)
trap 'rm -rf "$SCRATCH"' EXIT
failed=0
fail() { echo "FAIL $*"; failed=1; }

# The Makefile's own targets on this build folder, its packages taken as installed; the make
# that runs ctest must not hand on its job server or the folders it was given.
project_make() { env -u MAKEFLAGS -u MAKELEVEL -u BUILD -u PROGRAM_BUILD make -s -C "$SOURCE" PROGRAM_BUILD="$build_dir" DEPS=skip "$@"; }
files_under() { (cd "$1" && find . -type f | sort | tr '\n' ' '); }
# The installed program is stripped: no symbol table, no debugging sections.
stripped() { ! readelf -S -W "$1" | grep -qE ' \.(symtab|debug_[a-z]+) '; }

# A prefix with blanks in it, which each command must keep as one path.
prefix="$SCRATCH/my prefix"
project_make install PREFIX="$prefix" > "$SCRATCH/install.log" 2>&1 || { cat "$SCRATCH/install.log"; fail "make install"; }

installed=$(files_under "$prefix")
[ "$installed" = "./bin/kestora ./share/man/man1/kestora.1 " ] || fail "installed: $installed"
[ -x "$prefix/bin/kestora" ] || fail "bin/kestora is not executable"
stripped "$prefix/bin/kestora" || fail "bin/kestora is not stripped"
cmp -s "$SOURCE/kestora.1" "$prefix/share/man/man1/kestora.1" || fail "the installed manual page differs"

version=$(cd / && "$prefix/bin/kestora" --version) || fail "the installed program's --version failed"
[[ $version =~ ^kestora\ [0-9]+\.[0-9]+\.[0-9]+$ ]] || fail "the installed program says '$version'"

warnings=$(groff -ww -z -man "$prefix/share/man/man1/kestora.1" 2>&1) || fail "groff failed"
[ -z "$warnings" ] || fail "groff warns: $warnings"
for section in NAME SYNOPSIS DESCRIPTION KEYS ENVIRONMENT FILES "EXIT STATUS" EXAMPLES "SEE ALSO"; do
    grep -q "^\.SH \"\?$section\"\?$" "$SOURCE/kestora.1" || fail "no section $section"
done

# A second prefix, through DESTDIR, is recorded beside the first and removed on its own.
STAGE=$SCRATCH/stage
DESTDIR=$STAGE project_make install PREFIX=/usr > "$SCRATCH/install.log" 2>&1 || { cat "$SCRATCH/install.log"; fail "make install DESTDIR"; }
[ "$(files_under "$STAGE")" = "./usr/bin/kestora ./usr/share/man/man1/kestora.1 " ] || fail "DESTDIR install: $(files_under "$STAGE")"

# table: the uninstall's words, then the files left under the prefix and under the stage
while IFS='|' read -r what words left_prefix left_stage; do
    case $what in
    prefix) said=$(project_make uninstall PREFIX="$prefix" 2>&1) ;;
    stage) said=$(DESTDIR=$STAGE project_make uninstall PREFIX=/usr 2>&1) ;;
    esac || fail "make uninstall ($what) failed: $said"
    said=$(printf '%s\n' "$said" | sed -e "s|$SCRATCH|S|g" -e "s|$build_dir|BUILD|g" | tr '\n' ' ')
    [ "$said" = "$words" ] || fail "make uninstall ($what) said '$said', not '$words'"
    [ "$(files_under "$prefix")" = "$left_prefix" ] || fail "after uninstall ($what) the prefix holds '$(files_under "$prefix")'"
    [ "$(files_under "$STAGE")" = "$left_stage" ] || fail "after uninstall ($what) the stage holds '$(files_under "$STAGE")'"
done <<'TABLE'
prefix|removed S/my prefix/bin/kestora removed S/my prefix/share/man/man1/kestora.1 ||./usr/bin/kestora ./usr/share/man/man1/kestora.1 
prefix|kestora: nothing to remove under S/my prefix (no file that make install put there from BUILD is left) ||./usr/bin/kestora ./usr/share/man/man1/kestora.1 
stage|removed S/stage/usr/bin/kestora removed S/stage/usr/share/man/man1/kestora.1 ||
TABLE

[ $failed = 0 ] && echo "ok   installed into a fresh prefix, stripped, and uninstalled"
exit $failed
