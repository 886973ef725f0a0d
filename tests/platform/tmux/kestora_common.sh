# Shared by the checks of KESTORA itself: sources the harness, takes the kestora executable as
# $1, and gives each check a scratch folder as the program's working folder (its printer file
# goes there), removed at the end.
source "$(dirname "${BASH_SOURCE[0]}")/harness.sh"

KESTORA=${1:?usage: $0 PATH-OF-KESTORA}
GOLDEN="$TMX_HERE/../../app/golden"
WORK=$(mktemp -d /tmp/kst-run.XXXXXX)
trap 'tmx_cleanup; rm -rf "$WORK"' EXIT

# start_kestora TERM [VAR=VALUE ...]: the program in the pane, in WORK, printing to a file there.
start_kestora() {
    local term=$1
    shift
    tmx_start "$term" KESTORA_PRINTER="$WORK/printer.txt" "$@" -- bash -c "cd '$WORK' && exec '$KESTORA'"
}

# The program has ended with status 0 and left the terminal's modes as it found them.
ends_cleanly() {
    local status
    status=$(tmx_wait_exit 10) || return 1
    [ "$status" = 0 ] || { echo "exit status $status" >&2; return 1; }
    [ "$(tmx_modes_before)" = "$(tmx_modes_after)" ] || { echo "terminal modes changed" >&2; return 1; }
}
