# KESTORA itself in a real terminal: the title screen cell by cell against the same golden
# screen as the virtual terminal's tests, a session from the menu to the exit, a loan computed
# and printed from typed keys, the size message of an 80x24 terminal and its way out, and the
# terminal given back as it was.
source "$(dirname "${BASH_SOURCE[0]}")/kestora_common.sh"

# From the menu, Enter leaves through the farewell screen, and the program ends cleanly.
menu_to_exit() {
    local ok=0
    tmx_wait_golden "$GOLDEN/menu.screen" 10 || ok=1
    tmx_keys Enter
    tmx_wait_golden "$GOLDEN/farewell.screen" 10 || ok=1
    tmx_keys Space
    ends_cleanly || ok=1
    tmx_stop
    return $ok
}

title_menu_and_exit() {
    start_kestora "$1" || return 1
    local ok=0
    tmx_wait_golden "$GOLDEN/title.screen" 10 || ok=1
    tmx_keys Space
    tmx_wait_golden "$GOLDEN/introduction.screen" 10 || ok=1
    tmx_keys Space
    menu_to_exit || ok=1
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

# The terminal most people open, 80x24: the size message names its way out, which is the only
# key taken there; everything else stays discarded.
SIZE_MESSAGE="This terminal is 80 x 24; the program needs 80 x 25\. Please make it larger\. Press Ctrl-C to quit\."
# tmux takes no size from the program: the message says what gives the pane its 25th row there.
TMUX_ADVICE="Press Ctrl-C to quit\. In tmux the pane gets 25 rows from a taller window: resize the terminal that tmux runs in, or tmux resize-window -y 25\. When tmux's status line takes the 25th row: tmux set status off\. When a smaller client holds the window's size: tmux set window-size largest \(or latest\)\."

quit_at_size_message() {
    TMX_ROWS=24 tmx_start "$1" KESTORA_PRINTER="$WORK/printer.txt" -- \
        bash -c "cd '$WORK' && exec '$KESTORA' 2> '$WORK/stderr'" || return 1
    local ok=0 status
    tmx_wait_text "$SIZE_MESSAGE" 10 || ok=1
    tmx_wait_text "$TMUX_ADVICE" 10 || ok=1
    tmx_keys Escape q C-q 'C-\' C-z Enter
    tmx_wait_text "$SIZE_MESSAGE" 10 || ok=1
    [ -e "$TMX_DIR/status" ] && { echo "a key other than Ctrl-C ended the program" >&2; ok=1; }
    tmx_keys C-c
    status=$(tmx_wait_exit 10) || ok=1
    [ "$status" = 1 ] || { echo "exit status $status, expected 1" >&2; ok=1; }
    [ "$(cat "$WORK/stderr")" = "kestora: the terminal is 80 x 24; 80 x 25 is needed" ] ||
        { echo "stderr was: $(cat "$WORK/stderr")" >&2; ok=1; }
    [ "$(tmx_modes_before)" = "$(tmx_modes_after)" ] || { echo "terminal modes changed" >&2; ok=1; }
    [ "$(tmx_flag alternate_on)" = 0 ] || { echo "still on the alternate screen" >&2; ok=1; }
    tmx_stop
    return $ok
}

# GNU screen takes no size from the program inside it either: the message says what gives its
# window the 25th row. Here screen runs in the 80x24 tmux pane, as it would in a terminal.
SCREEN_ADVICE="Press Ctrl-C to quit\. In screen the window gets 25 rows from a taller terminal: resize the terminal that screen runs in, then C-a F \(fit\)\. When the display is split: C-a Q \(only\)\."

quit_at_size_message_in_screen() {
    if ! command -v screen > /dev/null; then
        echo "skipped: GNU screen (Debian: screen) is not installed"
        return 0
    fi
    mkdir -p -m 700 "$WORK/screens"
    printf 'startup_message off\nmsgwait 0\nvbell off\naltscreen on\ndefutf8 on\n' > "$WORK/screenrc"
    TMX_ROWS=24 tmx_start screen KESTORA_PRINTER="$WORK/printer.txt" -- \
        env -u TMUX SCREENDIR="$WORK/screens" screen -U -c "$WORK/screenrc" \
        bash -c "cd '$WORK' && exec '$KESTORA' 2> '$WORK/stderr'" || return 1
    local ok=0
    tmx_wait_text "$SIZE_MESSAGE" 10 || ok=1
    tmx_wait_text "$SCREEN_ADVICE" 10 || ok=1
    tmx_keys C-c
    tmx_wait_exit 10 > /dev/null || ok=1
    [ "$(cat "$WORK/stderr")" = "kestora: the terminal is 80 x 24; 80 x 25 is needed" ] ||
        { echo "stderr was: $(cat "$WORK/stderr")" >&2; ok=1; }
    tmx_stop
    return $ok
}

# Made large enough, the program goes on where it was; keys typed at the message were not its,
# and Ctrl-C on a large enough terminal is an ordinary key (here: the one that leaves the title).
resize_resumes() {
    TMX_ROWS=24 start_kestora "$1" || return 1
    local ok=0
    tmx_wait_text "$SIZE_MESSAGE" 10 || ok=1
    tmx_keys x
    tmx_resize 80 25
    tmx_wait_golden "$GOLDEN/title.screen" 10 || ok=1
    tmx_keys C-c
    tmx_wait_golden "$GOLDEN/introduction.screen" 10 || ok=1
    tmx_resize 80 24
    tmx_wait_text "$SIZE_MESSAGE" 10 || ok=1
    tmx_resize 80 25
    tmx_wait_golden "$GOLDEN/introduction.screen" 10 || ok=1
    tmx_keys Space
    menu_to_exit || ok=1
    return $ok
}

for term in tmux-256color screen; do
    check "Ctrl-C at the size message of an 80x24 terminal ends with status 1 ($term)" quit_at_size_message "$term"
    check "resized from 80x24, the program goes on where it was ($term)" resize_resumes "$term"
    check "title, introduction, menu and farewell screens, exit 0 ($term)" title_menu_and_exit "$term"
    check "range message at the menu ($term)" range_message "$term"
    check "a loan computed and printed from typed keys ($term)" loan_printed "$term"
done
check "inside GNU screen the size message names screen's commands" quit_at_size_message_in_screen
tmx_summary
