# KESTORA_SCREEN=bright in a real terminal: the low-intensity foreground colours drawn as their
# high-intensity ones (light grey as white in sixteen colours, as bold in eight), the lit ones
# and the backgrounds as they were, and without colours the screen as ever.
source "$(dirname "${BASH_SOURCE[0]}")/kestora_common.sh"

# The pane's capture against a golden screen in the colour mode MODE.
bright_matches() {
    tmx_capture 2>/dev/null > "$TMX_DIR/capture" || return 1
    python3 "$TMX_HERE/screen_check.py" compare "$1" "$2" --cursor "$(tmx_cursor)" \
        < "$TMX_DIR/capture" > "$TMX_DIR/differences"
}

# The title and the menu, each in the pane's colour mode with the dark colours lit, then out.
screens_lit() {
    start_kestora "$@" KESTORA_SCREEN=bright || return 1
    local mode ok=0
    mode=$(tmx_colour_mode)
    [ "$mode" = mono ] || mode="$mode+bright"
    for screen in title introduction; do
        if ! tmx_poll 10 bright_matches "$GOLDEN/$screen.screen" "$mode"; then
            echo "the $screen screen differs ($mode):" >&2
            cat "$TMX_DIR/differences" >&2
            ok=1
        fi
        tmx_keys Space
    done
    tmx_wait_row 18 'Enter Selection' 10 || ok=1
    tmx_keys Enter
    tmx_wait_text 'I hoped this software package' 10 || ok=1
    tmx_keys Space
    ends_cleanly || ok=1
    tmx_stop
    return $ok
}

check "sixteen colours, light grey as white (tmux-256color)" screens_lit tmux-256color
check "eight colours, the dark colours as bold (screen)" screens_lit screen
check "without colours, as ever (tmux-256color, NO_COLOR)" screens_lit tmux-256color NO_COLOR=1
tmx_summary
