# The terminal going away (the tmux pane killed) ends the program, whether it waits for a key or
# computes, and whether or not it ignores hangups: it never stays behind spinning on a dead
# terminal. Ignoring SIGHUP, it sees the end of input and ends with the demo's status 3.
source "$(dirname "${BASH_SOURCE[0]}")/demo_common.sh"

gone() { ! kill -0 "$1" 2>/dev/null; }

pane_killed() {
    local ignore=$1
    shift
    TMX_IGNORE_HUP=$ignore tmx_start screen -- "$DEMO" "$@" || return 1
    local ok=0 pid
    tmx_wait_text "Ctrl-T ends" 10 || ok=1
    pid=$(tmx_program_pid)
    [ -n "$pid" ] || { echo "no program found" >&2; return 1; }
    tmx kill-pane
    if ! tmx_poll 10 gone "$pid"; then
        echo "the program is still there: $(ps -o pid,stat,time,args -p "$pid" | tail -1)" >&2
        kill -KILL "$pid"
        ok=1
    fi
    if [ "$ignore" = 1 ]; then
        local status
        status=$(tmx_wait_exit 10) || ok=1
        [ "$status" = 3 ] || { echo "status $status, expected 3 (terminal lost)" >&2; ok=1; }
    fi
    tmx_stop
    return $ok
}

check "pane killed while waiting for a key" pane_killed 0
check "pane killed while computing" pane_killed 0 --poll
check "pane killed while waiting, hangups ignored" pane_killed 1
check "pane killed while computing, hangups ignored" pane_killed 1 --poll
tmx_summary
