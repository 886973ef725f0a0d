# Opening the terminal: the controlling terminal is used whatever the standard streams are, and
# a missing terminal or an unusable TERM gives one clear line on stderr and status 1, leaving
# the terminal untouched.
source "$(dirname "${BASH_SOURCE[0]}")/demo_common.sh"

streams_redirected() {
    tmx_start tmux-256color -- bash -c 'exec "$0" < /dev/null > /dev/null 2>&1' "$DEMO" || return 1
    local ok=0
    tmx_wait_golden "$GOLDEN" 10 || ok=1
    tmx_keys Up
    demo_wait_key 4800 1 || ok=1
    demo_quit_cleanly || ok=1
    tmx_stop
    return $ok
}

# refused MESSAGE-REGEX ENVIRONMENT... -- [COMMAND PREFIX...]
refused() {
    local message=$1
    shift
    local -a environment=()
    while [ "$1" != -- ]; do environment+=("$1"); shift; done
    shift
    tmx_start screen "${environment[@]}" -- "$@" bash -c 'exec "$0" 2> "$1"' "$DEMO" "$TMX_DIR/stderr" || return 1
    local ok=0 status
    status=$(tmx_wait_exit 10) || ok=1
    [ "$status" = 1 ] || { echo "status $status, expected 1" >&2; ok=1; }
    if [ "$(wc -l < "$TMX_DIR/stderr")" != 1 ] || ! grep -Eq -- "$message" "$TMX_DIR/stderr"; then
        echo "stderr was: $(cat "$TMX_DIR/stderr")" >&2
        ok=1
    fi
    [ "$(tmx_modes_after)" = "$(tmx_modes_before)" ] || { echo "terminal modes changed" >&2; ok=1; }
    [ "$(tmx_flag alternate_on)" = 0 ] || { echo "alternate screen entered" >&2; ok=1; }
    tmx_stop
    return $ok
}

check "stdin, stdout and stderr redirected" streams_redirected
check "unknown TERM" refused "^terminal_demo: the terminal type 'nosuchterm' is not known to terminfo$" TERM=nosuchterm --
check "TERM that cannot address the cursor" refused "^terminal_demo: the terminal type 'dumb' cannot place the cursor$" TERM=dumb --
check "TERM not set" refused "^terminal_demo: no terminal type: TERM is not set$" -u TERM --
check "no controlling terminal" refused "^terminal_demo: no terminal: cannot open /dev/tty" -- setsid -w
tmx_summary
