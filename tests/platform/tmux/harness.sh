# Runs a program in a real terminal: a private tmux server (its own socket in a temporary
# folder), one pane of 80x25 without a status line, escape-time 0. Sourced by the
# tests/**/tmux/*_test.sh scripts, which CTest runs as `bash SCRIPT PATH-OF-KESTORA`.
#
# Every wait polls the screen (or a file) until it matches or a deadline passes; nothing
# sleeps for a fixed time in the hope that the program has caught up.
#
# A check of the program itself reads, for example:
#   source "$(dirname "${BASH_SOURCE[0]}")/harness.sh"
#   menu() {
#       tmx_start tmux-256color -- "$1" || return 1
#       tmx_wait_golden "$TMX_HERE/golden/menu.screen" 10 && tmx_keys 0 && [ "$(tmx_wait_exit)" = 0 ]
#   }
#   check "main menu" menu "$1"
#   tmx_summary
# Golden screens are the tests' screen text form (cursor line, 25 rows between bars, optional
# attribute legend and rows); screen_check.py compares a capture with one.
#
#   tmx_start TERM [VAR=VALUE ...] -- COMMAND [ARGS ...]
#         starts the server and runs COMMAND in the pane under TERM with the given
#         environment; the pane's wrapper records the terminal modes before and after the
#         program and its exit status (TMX_IGNORE_HUP=1 starts it with hangups ignored;
#         TMX_COLS and TMX_ROWS give another size than 80x25)
#   tmx_stop                       ends the server (also done on exit)
#   tmx_keys KEY ...               tmux key names: Up C-Left F1 Escape BSpace Enter ...
#   tmx_type TEXT                  literal text (UTF-8)
#   tmx_bytes HEX ...              raw bytes, e.g. tmx_bytes 1b 5b 41
#   tmx_text                       the screen as plain text
#   tmx_capture                    the screen with attributes (capture-pane -e -N)
#   tmx_cursor                     the cursor as ROW,COL
#   tmx_wait_text REGEX [SECONDS]  until the screen text (rows joined by blanks) matches
#   tmx_wait_row ROW REGEX [SECS]  until row ROW (from 0) matches
#   tmx_wait_golden FILE [SECS]    until the screen equals a golden screen file cell by cell,
#                                  characters and attributes in the pane's colour mode
#   tmx_colour_mode                sixteen, eight or mono: how the pane should show colours
#   tmx_resize COLS ROWS           resizes the pane
#   tmx_program_pid                the pid of the program (the wrapper's child)
#   tmx_wait_exit [SECONDS]        until the program has ended; prints its exit status
#   tmx_modes_before, tmx_modes_after   `stty -g` of the pane before and after the program
#   tmx_modes_now                  `stty -g` of the pane's terminal, read from outside
#   tmx_wait_stopped [SECONDS]     until the program has stopped (SIGTSTP) and the wrapper
#                                  has seen it; then tmx_modes_stopped holds the modes at the stop
#   tmx_resume                     brings the stopped program back to the foreground, as "fg"
#   tmx_flag NAME                  a tmux pane format flag: alternate_on, cursor_flag, ...
#   check NAME COMMAND ...         runs COMMAND; counts and reports a pass or a failure
#   tmx_summary                    prints "N passed, N failed" and exits with the result

TMX_HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
TMX_DIR=$(mktemp -d /tmp/kst-tmux.XXXXXX)
TMX_SOCKET="$TMX_DIR/socket.0"
TMX_STARTS=0
TMX_TERM=
TMX_NO_COLOR=
TMX_PASSED=0
TMX_FAILED=0

# tmux itself must run in a UTF-8 locale to pass the program's characters through, and as a
# client it wants some TERM even though it never attaches.
export LC_ALL=C.UTF-8
if [ -z "${TERM:-}" ] || [ "$TERM" = dumb ]; then export TERM=xterm-256color; fi

tmx() { tmux -S "$TMX_SOCKET" "$@"; }

tmx_stop() {
    tmx kill-server 2>/dev/null || true
}

tmx_cleanup() {
    tmx_stop
    rm -rf "$TMX_DIR"
}
trap tmx_cleanup EXIT

tmx_start() {
    local term=$1
    shift
    TMX_NO_COLOR=
    local -a environment=()
    while [ $# -gt 0 ] && [ "$1" != -- ]; do
        environment+=("$1")
        case $1 in NO_COLOR=?*) TMX_NO_COLOR=1 ;; esac
        shift
    done
    [ "${1:-}" = -- ] && shift
    TMX_TERM=$term
    # Each start gets a server of its own on a new socket: a server told to stop by the previous
    # check may still be going away, and a client that reaches it gets "server exited
    # unexpectedly" instead of a new session (seen on a loaded machine).
    tmx_stop
    TMX_STARTS=$((TMX_STARTS + 1))
    TMX_SOCKET="$TMX_DIR/socket.$TMX_STARTS"
    rm -f "$TMX_DIR"/status "$TMX_DIR"/modes.* "$TMX_DIR"/resume
    cat > "$TMX_DIR/tmux.conf" <<EOF
set -s escape-time 0
set -g status off
set -g default-terminal "$term"
set -g remain-on-exit off
set -g history-limit 100
EOF
    # More than one argument: tmux runs the command directly, without a shell to quote for.
    tmx -f "$TMX_DIR/tmux.conf" new-session -d -x "${TMX_COLS:-80}" -y "${TMX_ROWS:-25}" \
        env "${environment[@]}" TMX_IGNORE_HUP="${TMX_IGNORE_HUP:-0}" \
        bash "$TMX_HERE/pane_wrapper.sh" "$TMX_DIR" "$@"
    tmx_wait_file "$TMX_DIR/modes.before" 10
}

tmx_keys() { tmx send-keys "$@"; }
tmx_type() { tmx send-keys -l -- "$1"; }
tmx_bytes() { tmx send-keys -H "$@"; }
tmx_text() { tmx capture-pane -p -N; }
tmx_capture() { tmx capture-pane -p -e -N; }
tmx_cursor() { tmx display-message -p '#{cursor_y},#{cursor_x}'; }
tmx_flag() { tmx display-message -p "#{$1}"; }
tmx_resize() { tmx resize-window -x "$1" -y "$2"; }

tmx_colour_mode() {
    if [ -n "$TMX_NO_COLOR" ]; then echo mono; return; fi
    local colours
    colours=$(tput -T "$TMX_TERM" colors 2>/dev/null || echo 0)
    if [ "$colours" -ge 16 ]; then echo sixteen
    elif [ "$colours" -ge 8 ]; then echo eight
    else echo mono
    fi
}

# Polls `COMMAND` every 50 ms until it succeeds or SECONDS pass.
tmx_poll() {
    local seconds=$1
    shift
    local deadline=$((SECONDS + seconds))
    while true; do
        if "$@"; then return 0; fi
        if [ "$SECONDS" -ge "$deadline" ]; then return 1; fi
        sleep 0.05
    done
}

tmx_wait_file() { tmx_poll "${2:-10}" test -e "$1"; }

tmx_text_matches() { tmx_text 2>/dev/null | tr '\n' ' ' | tr -s ' ' | grep -Eq -- "$1"; }
tmx_wait_text() {
    if tmx_poll "${2:-10}" tmx_text_matches "$1"; then return 0; fi
    echo "screen never matched /$1/; it shows:" >&2
    tmx_text >&2 2>/dev/null
    return 1
}

tmx_row_matches() { tmx_text 2>/dev/null | sed -n "$(($1 + 1))p" | grep -Eq -- "$2"; }
tmx_wait_row() {
    if tmx_poll "${3:-10}" tmx_row_matches "$1" "$2"; then return 0; fi
    echo "row $1 never matched /$2/; it shows: $(tmx_text 2>/dev/null | sed -n "$(($1 + 1))p")" >&2
    return 1
}

tmx_golden_matches() {
    tmx_capture 2>/dev/null > "$TMX_DIR/capture" || return 1
    python3 "$TMX_HERE/screen_check.py" compare "$1" "$(tmx_colour_mode)" --cursor "$(tmx_cursor)" \
        "${@:2}" < "$TMX_DIR/capture" > "$TMX_DIR/differences"
}
tmx_wait_golden() {
    local golden=$1 seconds=${2:-10}
    if tmx_poll "$seconds" tmx_golden_matches "$golden" "${@:3}"; then return 0; fi
    echo "screen differs from $golden ($(tmx_colour_mode) colours):" >&2
    cat "$TMX_DIR/differences" >&2
    return 1
}

tmx_program_pid() {
    local wrapper
    wrapper=$(tmx display-message -p '#{pane_pid}' 2>/dev/null) || return 1
    pgrep -P "$wrapper" | head -1
}

tmx_wait_exit() {
    if ! tmx_wait_file "$TMX_DIR/status" "${1:-10}"; then
        echo "the program did not end" >&2
        return 1
    fi
    cat "$TMX_DIR/status"
}

tmx_wait_stopped() { tmx_wait_file "$TMX_DIR/modes.stopped" "${1:-10}"; }
tmx_modes_stopped() { cat "$TMX_DIR/modes.stopped"; }
tmx_resume() { touch "$TMX_DIR/resume"; }
tmx_modes_before() { cat "$TMX_DIR/modes.before"; }
tmx_modes_after() { cat "$TMX_DIR/modes.after"; }
tmx_modes_now() { stty -F "$(tmx display-message -p '#{pane_tty}')" -g; }

check() {
    local name=$1
    shift
    if "$@"; then
        TMX_PASSED=$((TMX_PASSED + 1))
        echo "ok   $name"
    else
        TMX_FAILED=$((TMX_FAILED + 1))
        echo "FAIL $name"
    fi
}

tmx_summary() {
    echo "$TMX_PASSED passed, $TMX_FAILED failed"
    [ "$TMX_FAILED" -eq 0 ]
    exit $?
}
