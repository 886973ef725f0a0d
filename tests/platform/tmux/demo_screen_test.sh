# The demo's screen, cell by cell (characters and attributes), in every colour mode the backend
# knows and in a locale without UTF-8; the terminal is given back as it was.
source "$(dirname "${BASH_SOURCE[0]}")/demo_common.sh"

screen_in() {
    local golden=$1
    shift
    tmx_start "$@" -- "$DEMO" || return 1
    local ok=0
    tmx_wait_golden "$golden" 10 || ok=1
    [ "$(tmx_flag alternate_on)" = 1 ] || { echo "not on the alternate screen" >&2; ok=1; }
    demo_quit_cleanly || ok=1
    tmx_stop
    return $ok
}

check "16 colours (tmux-256color)" screen_in "$GOLDEN" tmux-256color
check "8 colours, bright as bold (screen)" screen_in "$GOLDEN" screen
check "NO_COLOR: monochrome, enhanced as reverse (tmux-256color)" screen_in "$GOLDEN" tmux-256color NO_COLOR=1
check "NO_COLOR: monochrome (screen)" screen_in "$GOLDEN" screen NO_COLOR=1
check "C locale: line-drawing set and ASCII look-alikes (screen)" screen_in "$GOLDEN_ASCII" screen LC_ALL=C
check "C locale (tmux-256color)" screen_in "$GOLDEN_ASCII" tmux-256color LC_ALL=C
tmx_summary
