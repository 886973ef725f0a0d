# Signals from outside: the terminal is given back as it was (modes, main screen, cursor) and the
# program ends with the signal's conventional status; a stop gives the terminal back until the
# program continues, which takes it again and repaints; a crash restores before it dies.
source "$(dirname "${BASH_SOURCE[0]}")/demo_common.sh"

# Under AddressSanitizer a SIGSEGV would become its report and exit status 1; the checks want
# the program's own handling followed by the plain crash.
NO_SANITIZER_SEGV="ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}handle_segv=0"

ended_by() {
    local term=$1 signal=$2 status=$3
    tmx_start "$term" "$NO_SANITIZER_SEGV" -- "$DEMO" || return 1
    local ok=0 pid
    tmx_wait_golden "$GOLDEN" 10 || ok=1
    pid=$(tmx_program_pid)
    kill -s "$signal" "$pid"
    local got
    got=$(tmx_wait_exit 10) || ok=1
    if [ "$got" != "$status" ]; then echo "status $got, expected $status" >&2; ok=1; fi
    demo_terminal_restored || ok=1
    tmx_stop
    return $ok
}

crashed() {
    local term=$1
    tmx_start "$term" "$NO_SANITIZER_SEGV" -- "$DEMO" || return 1
    local ok=0
    tmx_wait_golden "$GOLDEN" 10 || ok=1
    tmx_keys 'C-\'  # the demo dereferences a null pointer
    local got
    got=$(tmx_wait_exit 10) || ok=1
    if [ "$got" != 139 ]; then echo "status $got, expected 139 (SIGSEGV)" >&2; ok=1; fi
    demo_terminal_restored || ok=1
    tmx_stop
    return $ok
}

modes_are_raw() { [ "$(tmx_modes_now)" != "$(tmx_modes_before)" ]; }

stopped_and_continued() {
    local term=$1
    tmx_start "$term" -- "$DEMO" || return 1
    local ok=0 pid
    tmx_wait_golden "$GOLDEN" 10 || ok=1
    tmx_keys Up
    demo_wait_key 4800 1 || ok=1
    pid=$(tmx_program_pid)
    kill -TSTP "$pid"
    tmx_wait_stopped 10 || { echo "not stopped" >&2; ok=1; }
    if [ "$(tmx_modes_stopped)" != "$(tmx_modes_before)" ]; then
        echo "modes not given back at the stop: $(tmx_modes_stopped)" >&2
        ok=1
    fi
    [ "$(tmx_flag alternate_on)" = 0 ] || { echo "alternate screen kept at the stop" >&2; ok=1; }
    [ "$(tmx_flag cursor_flag)" = 1 ] || { echo "cursor hidden at the stop" >&2; ok=1; }
    tmx_resume
    tmx_wait_row 20 "^Key 4800 count 1 " 10 || ok=1
    tmx_poll 10 modes_are_raw || { echo "modes not taken again" >&2; ok=1; }
    [ "$(tmx_flag alternate_on)" = 1 ] || { echo "not back on the alternate screen" >&2; ok=1; }
    tmx_keys C-s
    demo_wait_key 0013 2 || ok=1
    demo_quit_cleanly || ok=1
    tmx_stop
    return $ok
}

for term in screen tmux-256color; do
    check "SIGTERM ends with 143 (TERM=$term)" ended_by "$term" TERM 143
    check "SIGHUP ends with 129 (TERM=$term)" ended_by "$term" HUP 129
    check "SIGINT ends with 130 (TERM=$term)" ended_by "$term" INT 130
    check "SIGQUIT ends with 131 (TERM=$term)" ended_by "$term" QUIT 131
    check "SIGSEGV sent from outside (TERM=$term)" ended_by "$term" SEGV 139
    check "SIGABRT sent from outside (TERM=$term)" ended_by "$term" ABRT 134
    check "a real crash (TERM=$term)" crashed "$term"
    check "SIGTSTP then SIGCONT (TERM=$term)" stopped_and_continued "$term"
done
tmx_summary
