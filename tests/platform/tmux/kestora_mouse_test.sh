# KESTORA and the mouse in a real terminal: mouse reports are sent to the pane as the terminal
# sends them (SGR, CSI < button ; column ; row M), clicks on the menu's choices and on fields do
# what their keys do (on a centred screen too), reports that are no click and reports cut in
# two type nothing, and mouse reporting is on only while the program's screen is shown: off at
# the size message, at a stop, after SIGTERM and after the end, and never on where the terminal
# has no mouse.
source "$(dirname "${BASH_SOURCE[0]}")/kestora_common.sh"

# A long escape delay, so that a report sent in two pieces is joined however slowly the
# second piece comes.
start_mouse_kestora() { start_kestora "$1" ESCDELAY=2000; }

# The bytes of an SGR report: BUTTON, the terminal's ROW and COL (from 0) and M or m.
report() {
    local text
    text=$(printf '\033[<%d;%d;%d%s' "$1" $(($3 + 1)) $(($2 + 1)) "$4")
    od -An -tx1 <<<"$text" | tr -s ' \n' ' ' | sed 's/ 0a $//'
}
# A left click: the press and the release.
click() {
    # shellcheck disable=SC2046
    tmx_bytes $(report 0 "$1" "$2" M) $(report 0 "$1" "$2" m)
}

# Mouse reporting as the pane's flags tell it: standard and SGR reports on, no motion.
mouse_is() {
    local want=$1 got
    got="$(tmx_flag mouse_standard_flag)$(tmx_flag mouse_sgr_flag)$(tmx_flag mouse_button_flag)$(tmx_flag mouse_all_flag)"
    if [ "$want" = on ]; then [ "$got" = 1100 ]; else [ "$got" = 0000 ]; fi ||
        { echo "mouse reporting should be $want; standard, SGR, drag, motion: $got" >&2; return 1; }
}

# A clean end gives the mouse back too.
ends_with_mouse_off() { ends_cleanly && mouse_is off; }

# The menu by clicks, a loan by clicks between its fields, the exit by a click.
clicks_do_what_keys_do() {
    rm -f "$WORK/printer.txt"
    start_mouse_kestora "$1" || return 1
    local ok=0
    tmx_wait_golden "$GOLDEN/title.screen" 10 || ok=1
    mouse_is on || ok=1
    click 10 30  # the title and introduction take keys only
    tmx_keys Space
    tmx_wait_golden "$GOLDEN/introduction.screen" 10 || ok=1
    tmx_keys Space
    tmx_wait_golden "$GOLDEN/menu.screen" 10 || ok=1
    # Reports that are no click: the other buttons, the wheel, a release, a modified click,
    # the older form's release. Their digits would end the menu if they were typed; then 9
    # brings the range message, which only an untouched menu field shows.
    # shellcheck disable=SC2046
    tmx_bytes $(report 2 10 30 M) $(report 1 10 30 M) $(report 64 10 30 M) $(report 65 9 30 M) \
        $(report 0 11 30 m) $(report 4 10 30 M) $(report 16 10 30 M) 1b 5b 4d 23 3f 2b
    tmx_type 9
    tmx_wait_row 0 '^ {34}Range is 0 To 7 \(Hit Space\) *$' 10 || ok=1
    tmx_keys Space
    tmx_wait_row 0 '^ *$' 10 || ok=1
    # "2. Calculate Loan Payments", the report cut in two.
    tmx_bytes 1b 5b 3c 30 3b 33
    tmx_bytes 31 3b 31 31 4d
    tmx_wait_row 4 'LOAN AMOUNT' 10 || ok=1
    tmx_type 100000
    click 7 19  # the interest rate, leaving the amount checked
    tmx_type 9.5
    click 10 21  # the number of payments
    tmx_type 360
    click 15 23  # monthly or bi-monthly
    tmx_type m
    tmx_wait_row 21 '^     The payments will be:    840\.85 *$' 10 || ok=1
    tmx_wait_row 4 '^ +\[  100,000\] +LOAN AMOUNT' 10 || ok=1
    tmx_type n
    tmx_wait_row 18 'Enter Selection: \[0\]' 10 || ok=1
    click 8 27  # "0. EXIT"
    tmx_wait_text 'I hoped this software package' 10 || ok=1
    tmx_keys Space
    ends_with_mouse_off || ok=1
    [ ! -e "$WORK/printer.txt" ] || { echo "printed though no print was asked" >&2; ok=1; }
    tmx_stop
    return $ok
}

# On a 120x40 terminal the screen stands 7 rows down and 20 columns in: clicks are counted
# from its corner, and a click beside it is no click.
clicks_on_a_centred_screen() {
    TMX_COLS=120 TMX_ROWS=40 start_mouse_kestora "$1" || return 1
    local ok=0
    tmx_wait_text 'V A R N O K' 10 || ok=1
    tmx_keys Space Space
    tmx_wait_row 25 '^ {20}.{25}Enter Selection: \[0\]' 10 || ok=1
    click 17 10  # beside the screen, on the row of "2. Calculate Loan Payments"
    click 10 30  # the terminal's cell of the screen's row 3
    click 10 50  # the screen's row 10 and column 50 as terminal cells
    tmx_type 9
    tmx_wait_row 7 '^ {54}Range is 0 To 7 \(Hit Space\) *$' 10 || ok=1
    tmx_keys Space
    tmx_wait_row 7 '^ *$' 10 || ok=1
    click 17 50  # "2. Calculate Loan Payments"
    tmx_wait_row 11 '^ {20} {14}\[        0\] +LOAN AMOUNT' 10 || ok=1
    kill -TERM "$(tmx_program_pid)"
    tmx_wait_exit 10 >/dev/null || ok=1
    mouse_is off || ok=1
    tmx_stop
    return $ok
}

modes_are_raw() { [ "$(tmx_modes_now)" != "$(tmx_modes_before)" ]; }

off_while_stopped() {
    start_mouse_kestora "$1" || return 1
    local ok=0 pid
    tmx_wait_golden "$GOLDEN/title.screen" 10 || ok=1
    mouse_is on || ok=1
    pid=$(tmx_program_pid)
    kill -TSTP "$pid"
    tmx_wait_stopped 10 || { echo "not stopped" >&2; ok=1; }
    mouse_is off || ok=1
    tmx_resume
    tmx_poll 10 modes_are_raw || { echo "modes not taken again" >&2; ok=1; }
    tmx_wait_golden "$GOLDEN/title.screen" 10 || ok=1
    mouse_is on || ok=1
    kill -TERM "$pid"
    tmx_wait_exit 10 >/dev/null || ok=1
    mouse_is off || ok=1
    tmx_stop
    return $ok
}

SIZE_MESSAGE="This terminal is 80 x 24; the program needs 80 x 25\. Please make it larger\."

off_at_the_size_message() {
    TMX_ROWS=24 start_mouse_kestora "$1" || return 1
    local ok=0
    tmx_wait_text "$SIZE_MESSAGE" 10 || ok=1
    mouse_is off || ok=1
    tmx_resize 80 25
    tmx_wait_golden "$GOLDEN/title.screen" 10 || ok=1
    mouse_is on || ok=1
    tmx_resize 80 24
    tmx_wait_text "$SIZE_MESSAGE" 10 || ok=1
    mouse_is off || ok=1
    tmx_resize 80 25
    tmx_wait_golden "$GOLDEN/title.screen" 10 || ok=1
    mouse_is on || ok=1
    tmx_keys Space Space Enter
    tmx_wait_golden "$GOLDEN/farewell.screen" 10 || ok=1
    tmx_keys Space
    ends_with_mouse_off || ok=1
    tmx_stop
    return $ok
}

# A terminal whose description names no mouse is never asked for reports.
never_without_a_mouse() {
    start_mouse_kestora "$1" || return 1
    local ok=0
    tmx_wait_text 'V A R N O K' 10 || ok=1
    mouse_is off || ok=1
    tmx_keys Space Space
    tmx_wait_row 18 'Enter Selection: \[0\]' 10 || ok=1
    mouse_is off || ok=1
    tmx_keys Enter
    tmx_wait_text 'I hoped this software package' 10 || ok=1
    tmx_keys Space
    ends_with_mouse_off || ok=1
    tmx_stop
    return $ok
}

for term in tmux-256color screen; do
    check "clicks on the menu and on fields do what their keys do ($term)" clicks_do_what_keys_do "$term"
    check "mouse reporting off while stopped, on again after, off after SIGTERM ($term)" off_while_stopped "$term"
    check "mouse reporting off at the size message ($term)" off_at_the_size_message "$term"
    check "clicks counted from the corner of a centred screen ($term)" clicks_on_a_centred_screen "$term"
done
for term in vt100 linux; do
    check "no mouse reporting where the terminal has no mouse ($term)" never_without_a_mouse "$term"
done
tmx_summary
