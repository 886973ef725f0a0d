# Every test's full CTest name (Suite.Name, Instantiation/Suite.Name/Parameter, FOLDER.NAME)
# fits in 60 characters, so that make test's lines and ctest's own stay readable.
#
#   bash test_names_test.sh BUILD-FOLDER
set -u
# ctest -N in the build folder would write its Testing/Temporary/LastTest.log over the log of
# the run this check is part of, so it reads a copy of the folder's test list (which names the
# generated lists it includes by their full paths) in a scratch folder.
S=$(mktemp -d /tmp/kst-names.XXXXXX)
trap 'rm -rf "$S"' EXIT
cp "$1/CTestTestfile.cmake" "$S/" || exit 1
names=$(cd "$S" && ctest -N | sed -n 's/^ *Test *#[0-9]*: //p')
[ -n "$names" ] || { echo "FAIL ctest -N names no test"; exit 1; }
long=$(awk 'length > 60 { print length ": " $0 }' <<<"$names")
if [ -n "$long" ]; then
    echo "FAIL test names over 60 characters:"
    printf '%s\n' "$long"
    exit 1
fi
echo "ok   $(wc -l <<<"$names") test names of at most 60 characters"
