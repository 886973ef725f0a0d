# Shared by the demo checks: finds the terminal demo beside the kestora executable given as $1
# (both are built into the same folder) and sources the harness.
source "$(dirname "${BASH_SOURCE[0]}")/harness.sh"
DEMO="$(dirname "${1:?usage: $0 PATH-OF-KESTORA}")/terminal_demo"
if [ ! -x "$DEMO" ]; then
    echo "terminal_demo is not built beside $1 (cmake --build ... --target terminal_demo)" >&2
    exit 1
fi
GOLDEN="$TMX_HERE/demo.screen"
GOLDEN_ASCII="$TMX_HERE/demo_ascii.screen"

# The demo's key row: "Key XXXX count N".
demo_wait_key() { tmx_wait_row 20 "^Key $1 count $2 " "${3:-5}"; }

# Ends the demo with Ctrl-T and checks that it ended well and left the terminal as it was.
demo_quit_cleanly() {
    tmx_keys C-t
    [ "$(tmx_wait_exit 10)" = 0 ] && demo_terminal_restored
}

demo_terminal_restored() {
    local ok=0
    if [ "$(tmx_modes_after)" != "$(tmx_modes_before)" ]; then
        echo "terminal modes changed: before $(tmx_modes_before) after $(tmx_modes_after)" >&2
        ok=1
    fi
    if [ "$(tmx_flag alternate_on)" != 0 ]; then echo "still on the alternate screen" >&2; ok=1; fi
    if [ "$(tmx_flag cursor_flag)" != 1 ]; then echo "cursor left hidden" >&2; ok=1; fi
    if [ "$(tmx_flag keypad_cursor_flag)" != 0 ]; then echo "cursor keys left in application mode" >&2; ok=1; fi
    tmx_wait_text "program ended with status" 5 || ok=1
    return $ok
}
