# Too small a terminal shows what size is needed and what it has, takes no keys, and changes
# nothing in the program; large enough again, the screen is repainted whole. A larger terminal
# shows the screen in its middle (rounded towards the top left) with black around it.
source "$(dirname "${BASH_SOURCE[0]}")/demo_common.sh"

resize_in() {
    local term=$1
    tmx_start "$term" -- "$DEMO" || return 1
    local ok=0
    tmx_wait_golden "$GOLDEN" 10 || ok=1
    tmx_resize 60 20
    tmx_wait_text "This terminal is 60 x 20; the program needs 80 x 25\. Please make it larger\." 10 || ok=1
    # Keys typed at the message are not the program's.
    tmx_keys x Up
    tmx_resize 70 30
    tmx_wait_text "This terminal is 70 x 30; the program needs 80 x 25" 10 || ok=1
    tmx_resize 80 25
    tmx_wait_golden "$GOLDEN" 10 || ok=1
    tmx_resize 100 30
    tmx_wait_golden "$GOLDEN" 10 --outside --origin 2,10 || ok=1
    tmx_keys Up
    # The demo's key line, row 20 of its screen, is the pane's row 22 from column 10.
    tmx_wait_row 22 "^ {10}Key 4800 count 1 " 5 || ok=1
    tmx_resize 80 25
    demo_quit_cleanly || ok=1
    tmx_stop
    return $ok
}

# A terminal already too small at the start shows the message first.
small_at_start() {
    TMX_COLS=50 TMX_ROWS=10 tmx_start screen -- "$DEMO" || return 1
    local ok=0
    tmx_wait_text "This terminal is 50 x 10; the program needs 80 x 25" 10 || ok=1
    tmx_keys C-t  # ignored at the message
    tmx_resize 80 25
    tmx_wait_golden "$GOLDEN" 10 || ok=1
    demo_quit_cleanly || ok=1
    tmx_stop
    return $ok
}

check "resize (TERM=screen)" resize_in screen
check "resize (TERM=tmux-256color)" resize_in tmux-256color
check "too small at the start" small_at_start
tmx_summary
