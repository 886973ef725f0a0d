# Every key the field editor acts on arrives as its PC key code, as tmux sends it under each
# TERM, in both cursor key modes; raw sequences of other terminals, text in UTF-8 and unknown
# sequences are decoded on the real terminal as in the decoder's own tests.
source "$(dirname "${BASH_SOURCE[0]}")/demo_common.sh"

# tmux key name and the code the demo must show.
EDITOR_KEYS=(
    Up 4800 Down 5000 Left 4B00 Right 4D00 Home 4700 End 4F00 IC 5200 DC 5300
    PPage 4900 NPage 5100 C-Left 7300 C-Right 7400 C-Home 7700 C-End 7500
    C-PPage 8400 C-NPage 7600
    F1 3B00 F2 3C00 F3 3D00 F4 3E00 F5 3F00 F6 4000 F7 4100 F8 4200 F9 4300 F10 4400
    BSpace 0008 Enter 000D Escape 001B Tab 0009
    C-a 0001 C-b 0002 C-c 0003 C-d 0004 C-e 0005 C-f 0006 C-g 0007 C-h 0008 C-j 000A
    C-k 000B C-l 000C C-n 000E C-o 000F C-p 0010 C-q 0011 C-r 0012 C-s 0013 C-u 0015
    C-v 0016 C-w 0017 C-x 0018 C-y 0019 C-z 001A 'C-]' 001D 'C-^' 001E 'C-_' 001F
    Escape 001B Up 4800
)
COUNT=0

key_gives() {
    tmx_keys "$1"
    COUNT=$((COUNT + 1))
    demo_wait_key "$2" "$COUNT"
}

bytes_give() {
    local code=$1
    shift
    tmx_bytes "$@"
    COUNT=$((COUNT + 1))
    demo_wait_key "$code" "$COUNT"
}

text_gives() {
    tmx_type "$1"
    COUNT=$((COUNT + 1))
    demo_wait_key "$2" "$COUNT"
}

editor_keys() {
    local ok=0 i
    for ((i = 0; i < ${#EDITOR_KEYS[@]}; i += 2)); do
        key_gives "${EDITOR_KEYS[i]}" "${EDITOR_KEYS[i + 1]}" || { echo "key ${EDITOR_KEYS[i]}" >&2; ok=1; }
    done
    return $ok
}

keys_in() {
    local term=$1
    shift
    tmx_start "$term" -- "$DEMO" "$@" || return 1
    COUNT=0
    local ok=0
    tmx_wait_row 20 "^Key ---- count 0" 10 || ok=1
    if [ "${1:-}" = --app-cursor ] && [ "$(tmx_flag keypad_cursor_flag)" != 1 ]; then
        echo "cursor keys not in application mode" >&2
        ok=1
    fi
    editor_keys || ok=1
    text_gives "a" 0061 || ok=1
    text_gives " " 0020 || ok=1
    demo_quit_cleanly || ok=1
    tmx_stop
    return $ok
}

other_terminals() {
    tmx_start tmux-256color -- "$DEMO" || return 1
    COUNT=0
    local ok=0
    tmx_wait_row 20 "^Key ---- count 0" 10 || ok=1
    bytes_give 4800 1b 4f 41 || ok=1                 # SS3 A
    bytes_give 3B00 1b 5b 5b 41 || ok=1              # Linux console F1
    bytes_give 3F00 1b 5b 5b 45 || ok=1              # Linux console F5
    bytes_give 3B00 1b 5b 31 31 7e || ok=1           # rxvt F1
    bytes_give 8400 1b 5b 35 5e || ok=1              # rxvt Ctrl-PgUp
    bytes_give 7300 1b 4f 64 || ok=1                 # rxvt Ctrl-Left
    bytes_give 4700 1b 5b 37 7e || ok=1              # rxvt Home
    bytes_give 7700 1b 5b 31 3b 35 48 || ok=1        # xterm Ctrl-Home
    bytes_give 0008 7f || ok=1                       # DEL from Backspace
    # An unknown sequence is dropped whole: only the q after it arrives.
    bytes_give 0071 1b 5b 39 39 7a 71 || ok=1
    # UTF-8 text becomes code page 437; a glyph of a control code gives nothing.
    text_gives "é" 0082 || ok=1
    text_gives "║" 00BA || ok=1
    text_gives "☺b" 0062 || ok=1
    demo_quit_cleanly || ok=1
    tmx_stop
    return $ok
}

bell() {
    tmx_start screen -- "$DEMO" || return 1
    local ok=0
    tmx_wait_row 20 "^Key ---- count 0" 10 || ok=1
    tmx pipe-pane -O "cat > '$TMX_DIR/output'"
    tmx_keys Tab
    demo_wait_key 0009 1 || ok=1
    tmx_poll 5 grep -q $'\a' "$TMX_DIR/output" || { echo "no bell written" >&2; ok=1; }
    tmx pipe-pane
    demo_quit_cleanly || ok=1
    tmx_stop
    return $ok
}

# Keys typed while the program computes arrive through showAndPoll, and the screen keeps being
# shown while it computes.
passes() { tmx_text | sed -n 23p | awk '{print $2}'; }
passes_beyond() { [ "$(passes)" -gt "$1" ] 2>/dev/null; }

polling() {
    tmx_start tmux-256color -- "$DEMO" --poll || return 1
    COUNT=0
    local ok=0 first
    tmx_wait_row 22 "^Passes [0-9]+" 10 || ok=1
    first=$(passes)
    tmx_poll 10 passes_beyond "$first" || { echo "the screen is not shown while computing" >&2; ok=1; }
    key_gives Up 4800 || ok=1
    key_gives F10 4400 || ok=1
    key_gives Escape 001B || ok=1
    key_gives C-Left 7300 || ok=1
    text_gives "é" 0082 || ok=1
    demo_quit_cleanly || ok=1
    tmx_stop
    return $ok
}

check "editor keys (TERM=screen)" keys_in screen
check "editor keys (TERM=tmux-256color)" keys_in tmux-256color
check "editor keys, application cursor mode (TERM=screen)" keys_in screen --app-cursor
check "editor keys, application cursor mode (TERM=tmux-256color)" keys_in tmux-256color --app-cursor
check "other terminals' sequences, UTF-8 text, unknown sequences" other_terminals
check "Tab rings the bell" bell
check "keys while computing (showAndPoll)" polling
tmx_summary
