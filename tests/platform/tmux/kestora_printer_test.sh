# KESTORA's printer in a real terminal: a printer that cannot be used ends the program with the
# error report and one line on stderr naming the path and the reason, the terminal given back
# as it was. The default LPT1 is made only by a run that prints, which then says where its bytes
# went. The program's own terminal, as /dev/tty or as its device path, is no printer; a
# file-size limit is a printer that stops taking bytes, not a crash.
source "$(dirname "${BASH_SOURCE[0]}")/harness.sh"

KESTORA=$1
WORK=$(mktemp -d /tmp/kst-printer.XXXXXX)
trap 'tmx_cleanup; rm -rf "$WORK"' EXIT

# ends_with STATUS STDERR-LINE: the program ends with STATUS, the terminal as it was, and stderr
# holds exactly the line.
ends_with() {
    local ok=0 status
    status=$(tmx_wait_exit 10) || ok=1
    [ "$status" = "$1" ] || { echo "status $status, expected $1" >&2; ok=1; }
    if [ "$(cat "$WORK/stderr")" != "$2" ]; then
        echo "stderr was: $(cat "$WORK/stderr")" >&2
        echo "expected:   $2" >&2
        ok=1
    fi
    [ "$(tmx_modes_after)" = "$(tmx_modes_before)" ] || { echo "terminal modes changed" >&2; ok=1; }
    tmx_stop
    return $ok
}

# ends_with_error NUMBER STDERR-LINE: the error report is shown, a key ends the program with
# status 1, and stderr holds exactly the line.
ends_with_error() {
    local ok=0
    tmx_wait_text "ERROR $1" 10 || ok=1
    tmx_wait_text 'Type any key' 10 || ok=1
    tmx_keys Space
    ends_with 1 "$2" || ok=1
    return $ok
}

# ends_normally STDERR-LINE: status 0, the terminal as it was, and stderr holds exactly the line.
ends_normally() { ends_with 0 "$1"; }

# start_with PRINTER-EXPRESSION [PREFIX]: the printer path is expanded inside the pane, so that
# $(tty) names the pane's own terminal.
start_with() {
    tmx_start tmux-256color -- bash -c "cd '$WORK' && KESTORA_PRINTER=$1 exec $2 '$KESTORA' 2> '$WORK/stderr'"
}

missing_directory() {
    start_with "'$WORK/no/LPT1'" || return 1
    ends_with_error 022 "kestora: error 022: cannot open the printer file \"$WORK/no/LPT1\": No such file or directory (set KESTORA_PRINTER to a writable path)"
}

# /dev/tty as a private node of its kind in the folder, never the machine's own: it opens as the
# terminal of whoever opens it all the same. Only root may make one.
dev_tty() {
    mknod "$WORK/tty" c $(stat -c '%Hr %Lr' /dev/tty) || return 1
    start_with "'$WORK/tty'" || return 1
    ends_with_error 022 "kestora: error 022: the printer file is this program's terminal"
}

own_device_path() {
    start_with '$(tty)' || return 1
    ends_with_error 022 "kestora: error 022: the printer file is this program's terminal"
}

fifo_without_reader() {
    rm -f "$WORK/spool"
    mkfifo "$WORK/spool"
    start_with "'$WORK/spool'" || return 1
    ends_with_error 022 "kestora: error 022: the named pipe \"$WORK/spool\" has no reader (start the spooler first)"
}

# print_a_loan: from the title, through the menu to a loan of 100,000 at 9.5 % over 360 monthly
# payments, answered Y to printing it.
print_a_loan() {
    tmx_keys Space Space
    tmx_wait_row 18 'Enter Selection' 10 || return 1
    tmx_type 2
    tmx_wait_row 4 'LOAN AMOUNT' 10 || return 1
    tmx_type 100000; tmx_keys Enter
    tmx_type 9.5; tmx_keys Enter
    tmx_type 360
    tmx_keys Enter
    tmx_type m
    tmx_wait_row 21 'The payments will be' 10 || return 1
    tmx_type y
}

file_size_limit() {
    rm -f "$WORK/LPT1"
    # The limit holds for the stderr file too: it must leave room for the line.
    start_with "'$WORK/LPT1'" "prlimit --fsize=200" || return 1
    print_a_loan || return 1
    ends_with_error 026 "kestora: error 026: the printer \"$WORK/LPT1\" stopped taking output after 200 bytes: File too large" || return 1
    [ "$(stat -c %s "$WORK/LPT1")" = 200 ] || { echo "the printer file holds $(stat -c %s "$WORK/LPT1") bytes" >&2; return 1; }
}

# A count as the program's lines group it: 1,093.
grouped() { sed -e ':a' -e 's/\B[0-9]\{3\}\>/,&/' -e 'ta' <<<"$1"; }

# print_a_loan_and_leave: the loan printed, back at the menu and out through the farewell.
print_a_loan_and_leave() {
    print_a_loan || return 1
    tmx_wait_row 18 'Enter Selection: \[0\]' 10 || return 1
    tmx_keys Escape
    tmx_wait_text 'I hoped this software package' 10 || return 1
    tmx_keys Space
}

# With KESTORA_PRINTER empty the printer is LPT1 in the current folder. Through the menu and out
# without printing, no LPT1 is left and nothing is said; a printed loan report makes LPT1, and
# the line after it names the bytes it holds and its path from the root. A second printing run
# appends to it, and its line says how many of the bytes are its own and that the first run's
# are still there.
default_lpt1() {
    local here
    here=$(cd "$WORK" && pwd -P)
    rm -f "$WORK/LPT1"
    start_with "''" || return 1
    tmx_keys Space Space
    tmx_wait_row 18 'Enter Selection' 10 || return 1
    tmx_keys Enter
    tmx_wait_text 'I hoped this software package' 10 || return 1
    tmx_keys Space
    ends_normally "" || return 1
    [ ! -e "$WORK/LPT1" ] || { echo "a run that printed nothing left LPT1" >&2; return 1; }

    start_with "''" || return 1
    print_a_loan_and_leave || return 1
    grep -q 'The payments will be:    840.85' "$WORK/LPT1" || { echo "the loan report is not in LPT1" >&2; return 1; }
    local first second
    first=$(stat -c %s "$WORK/LPT1")
    ends_normally "kestora: printed $(grouped "$first") bytes to \"$here/LPT1\"; for a PDF of its pages: kestora --pdf $here/LPT1 out.pdf; for its figures: kestora --csv $here/LPT1 out.csv" || return 1

    start_with "''" || return 1
    print_a_loan_and_leave || return 1
    tmx_wait_exit 10 >/dev/null
    second=$(($(stat -c %s "$WORK/LPT1") - first))
    [ "$(grep -c 'The payments will be:    840.85' "$WORK/LPT1")" = 2 ] || { echo "LPT1 does not hold both reports" >&2; return 1; }
    ends_normally "kestora: printed $(grouped "$second") bytes to \"$here/LPT1\" after the $(grouped "$first") bytes it already held, which are still in it (remove the file to start afresh); for a PDF of all its pages: kestora --pdf $here/LPT1 out.pdf; for its figures: kestora --csv $here/LPT1 out.csv"
}

check "no LPT1 without printing, and where a printed report went" default_lpt1
check "a printer in a missing directory" missing_directory
if [ "$(id -u)" = 0 ]; then
    check "the printer as /dev/tty" dev_tty
else
    echo "skip the printer as /dev/tty: making a device node like it needs root"
fi
check "the printer as the terminal's own device path" own_device_path
check "a named pipe without reader" fifo_without_reader
check "a file-size limit while printing a loan" file_size_limit
tmx_summary
