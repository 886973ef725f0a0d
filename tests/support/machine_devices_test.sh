# No test aims at the machine's own device nodes. A test that writes into a device makes a
# private node of its kind in its scratch folder (tests/support/device_node.h), since a program
# under test that renames, truncates or changes the mode of its output would otherwise do so to
# the node every program on the machine shares. Looked for in the tests' sources:
#   - a device's path as a whole quoted string ("/dev/null", '/dev/tty'), the form in which a
#     path is handed to a printer, a command or a program a test starts;
#   - in a shell script, a device's path as a word of its own outside a redirection (a script's
#     own output thrown away with >/dev/null aims nothing at the device).
# A private node made by mknod in a scratch folder is the way, whether its numbers are read
# from the machine's device or written out (Linux fixes those of null, full, zero and tty).
#
#   bash machine_devices_test.sh
set -u
TESTS=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
DEVICE='/dev/(null|full|zero|tty)'
SELF=$(basename "${BASH_SOURCE[0]}")

sources() {
    find "$TESTS" -path "$TESTS/web/node_modules" -prune -o -type f \
        \( -name '*.cpp' -o -name '*.h' -o -name '*.py' -o -name '*.sh' -o -name '*.js' -o -name '*.mjs' \) \
        ! -name "$SELF" -print0
}
scripts() { find "$TESTS" -path "$TESTS/web/node_modules" -prune -o -type f -name '*.sh' ! -name "$SELF" -print0; }

found=$(
    sources | xargs -0 grep -nP "([\"'])$DEVICE\\1"
    # Comment lines aside; the path preceded by blanks, not by < or > (and their blank).
    scripts | xargs -0 grep -nP "^(?!\\s*#).*(?<![<>])(?<![<>]\\s)(?:^|(?<=\\s))$DEVICE(?=\\s|\$)"
)
if [ -n "$found" ]; then
    echo "FAIL these lines aim at the machine's own device nodes; make a private node like it instead:"
    echo "$found" | sed "s|^$TESTS/|  tests/|"
    exit 1
fi
echo "ok   no test aims at the machine's own device nodes"
