# Installing: `cmake --install` into a fresh prefix puts exactly the program in bin/ and its
# manual page in share/man/man1/; the installed program runs from any folder; the manual page
# renders without a single warning.
#
#   bash install_test.sh PATH-OF-KESTORA BUILD-FOLDER
set -u
BUILD=$2
SOURCE=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
PREFIX=$(mktemp -d /tmp/kst-install.XXXXXX)
trap 'rm -rf "$PREFIX"' EXIT
failed=0
fail() { echo "FAIL $*"; failed=1; }

cmake --install "$BUILD" --prefix "$PREFIX" > "$PREFIX.log" 2>&1 || { cat "$PREFIX.log"; fail "cmake --install"; }
rm -f "$PREFIX.log"

installed=$(cd "$PREFIX" && find . -type f | sort | tr '\n' ' ')
[ "$installed" = "./bin/kestora ./share/man/man1/kestora.1 " ] || fail "installed: $installed"
[ -x "$PREFIX/bin/kestora" ] || fail "bin/kestora is not executable"
cmp -s "$SOURCE/kestora.1" "$PREFIX/share/man/man1/kestora.1" || fail "the installed manual page differs"

version=$(cd / && "$PREFIX/bin/kestora" --version) || fail "the installed program's --version failed"
[[ $version =~ ^kestora\ [0-9]+\.[0-9]+\.[0-9]+$ ]] || fail "the installed program says '$version'"

warnings=$(groff -ww -z -man "$PREFIX/share/man/man1/kestora.1" 2>&1) || fail "groff failed"
[ -z "$warnings" ] || fail "groff warns: $warnings"
for section in NAME SYNOPSIS DESCRIPTION KEYS ENVIRONMENT FILES "EXIT STATUS" EXAMPLES; do
    grep -q "^\.SH \"\?$section\"\?$" "$SOURCE/kestora.1" || fail "no section $section"
done

[ $failed = 0 ] && echo "ok   installed into a fresh prefix"
exit $failed
