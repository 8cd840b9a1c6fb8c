#!/usr/bin/env bash
# Starts Parlavo and ends it with SIGTERM, again and again, while every core
# is kept busy, and counts the exits that were not clean: an abort inside the
# sound library shows as 134 (signal 6). 143 is a SIGTERM that came before
# the program had set up its handler: ended by the signal itself, cleanly.
#
#   eval "$(scripts/sound-server start)"
#   bench/exit_cycles.sh [cycles] [build/parlavo]
set -uo pipefail
cycles=${1:-300}
binary=${2:-build/parlavo}
[[ -x $binary ]] || { echo "no $binary: build first" >&2; exit 2; }
home=$(mktemp -d)
trap 'kill "${load[@]}" 2>/dev/null; rm -rf "$home"' EXIT
load=()
for _ in $(seq $((2 * $(nproc)))); do
    bash -c 'while :; do :; done' &
    load+=($!)
done
bad=0
declare -A codes=()
for i in $(seq "$cycles"); do
    # Offscreen, with its own settings and data, so the single-instance lock
    # of one cycle never meets the next.
    HOME=$home XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data QT_QPA_PLATFORM=offscreen \
        "$binary" >/dev/null 2>"$home/stderr" &
    pid=$!
    # From just after start to well after the window is up and the sound
    # server connection made (1.5 s after start when nothing asks sooner).
    ms=$((RANDOM % 2800 + 20))
    sleep "$((ms / 1000)).$(printf '%03d' $((ms % 1000)))"
    kill -TERM "$pid" 2>/dev/null
    wait "$pid"
    code=$?
    codes[$code]=$(( ${codes[$code]:-0} + 1 ))
    if [[ $code -ne 0 && $code -ne 143 ]]; then
        bad=$((bad + 1))
        echo "cycle $i: exit $code: $(tail -c 300 "$home/stderr")"
    fi
done
echo "$cycles start -> SIGTERM cycles with $((2 * $(nproc))) busy loops: $bad unclean exits"
for code in "${!codes[@]}"; do echo "  exit code $code: ${codes[$code]}"; done
[[ $bad -eq 0 ]]
