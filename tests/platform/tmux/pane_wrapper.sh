# Runs inside the tmux pane (see harness.sh), standing in for the user's shell: job control on,
# so that the program runs in its own foreground process group as an interactive shell would
# start it. It records the terminal's modes before and after the program and the program's
# exit status (128 + N when a signal N ended it). When the program stops, it says so in the
# file "stopped" and brings it back to the foreground ("fg") once the file "resume" appears.
# Afterwards it keeps the pane open so that the screen the program left can still be read.
dir=$1
shift
ulimit -c 0
if [ "${TMX_IGNORE_HUP:-0}" = 1 ]; then trap '' HUP; fi
# A trap (not an ignore, which the program would inherit) keeps the wrapper alive when a
# signal from the keyboard ends the program: bash would otherwise end itself the same way.
trap : INT QUIT
set -m
stty -g > "$dir/modes.tmp" && mv "$dir/modes.tmp" "$dir/modes.before"
"$@"
status=$?
while [ -n "$(jobs -s)" ]; do
    stty -g > "$dir/modes.tmp" && mv "$dir/modes.tmp" "$dir/modes.stopped"
    until [ -e "$dir/resume" ]; do sleep 0.05; done
    rm -f "$dir/resume" "$dir/modes.stopped"
    fg > /dev/null
    status=$?
done
stty -g > "$dir/modes.tmp" && mv "$dir/modes.tmp" "$dir/modes.after"
echo "$status" > "$dir/status.tmp" && mv "$dir/status.tmp" "$dir/status"
echo "program ended with status $status"
[ "${TMX_IGNORE_HUP:-0}" = 1 ] && exit 0
while :; do sleep 3600; done
