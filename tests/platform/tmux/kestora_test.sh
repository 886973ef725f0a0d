# KESTORA itself in a real terminal: the title screen cell by cell against the same golden
# screen as the virtual terminal's tests, a session from the menu to the exit, a loan computed
# and printed from typed keys, and the terminal given back as it was.
source "$(dirname "${BASH_SOURCE[0]}")/harness.sh"

KESTORA=$1
GOLDEN="$TMX_HERE/../../app/golden"
WORK=$(mktemp -d /tmp/kst-run.XXXXXX)
trap 'tmx_cleanup; rm -rf "$WORK"' EXIT

start_kestora() {
    local term=$1
    shift
    tmx_start "$term" KESTORA_PRINTER="$WORK/printer.txt" "$@" -- bash -c "cd '$WORK' && exec '$KESTORA'"
}

ends_cleanly() {
    local status
    status=$(tmx_wait_exit 10) || return 1
    [ "$status" = 0 ] || { echo "exit status $status" >&2; return 1; }
    [ "$(tmx_modes_before)" = "$(tmx_modes_after)" ] || { echo "terminal modes changed" >&2; return 1; }
}

title_menu_and_exit() {
    start_kestora "$1" || return 1
    local ok=0
    tmx_wait_golden "$GOLDEN/title.screen" 10 || ok=1
    tmx_keys Space
    tmx_wait_golden "$GOLDEN/introduction.screen" 10 || ok=1
    tmx_keys Space
    tmx_wait_golden "$GOLDEN/menu.screen" 10 || ok=1
    tmx_keys Enter
    tmx_wait_golden "$GOLDEN/farewell.screen" 10 || ok=1
    tmx_keys Space
    ends_cleanly || ok=1
    tmx_stop
    return $ok
}

range_message() {
    start_kestora "$1" || return 1
    local ok=0
    tmx_keys Space Space
    tmx_wait_row 18 'Enter Selection: \[0\]' 10 || ok=1
    tmx_type 9
    tmx_wait_row 0 '^ {34}Range is 0 To 7 \(Hit Space\) *$' 10 || ok=1
    tmx_keys Space
    tmx_wait_row 0 '^ *$' 10 || ok=1
    tmx_type 0
    tmx_wait_text 'I hoped this software package' 10 || ok=1
    tmx_keys Space
    ends_cleanly || ok=1
    tmx_stop
    return $ok
}

loan_printed() {
    rm -f "$WORK/printer.txt"
    start_kestora "$1" || return 1
    local ok=0
    tmx_keys Space Space
    tmx_wait_row 18 'Enter Selection' 10 || ok=1
    tmx_type 2
    tmx_wait_row 4 'LOAN AMOUNT' 10 || ok=1
    tmx_type 100000; tmx_keys Enter
    tmx_type 9.5; tmx_keys Enter
    tmx_type 360
    tmx_keys Enter
    tmx_type m
    tmx_wait_row 21 '^     The payments will be:    840\.85 *$' 10 || ok=1
    tmx_type y
    tmx_wait_row 18 'Enter Selection: \[0\]' 10 || ok=1
    grep -q 'The payments will be:    840.85' "$WORK/printer.txt" || { echo "nothing printed" >&2; ok=1; }
    tmx_keys Escape
    tmx_wait_text 'I hoped this software package' 10 || ok=1
    tmx_keys Space
    ends_cleanly || ok=1
    tmx_stop
    return $ok
}

for term in tmux-256color screen; do
    check "title, introduction, menu and farewell screens, exit 0 ($term)" title_menu_and_exit "$term"
    check "range message at the menu ($term)" range_message "$term"
    check "a loan computed and printed from typed keys ($term)" loan_printed "$term"
done
tmx_summary
