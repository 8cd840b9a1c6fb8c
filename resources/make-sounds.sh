#!/usr/bin/env bash
# Makes the about box's sounds with SoX: nshot.wav, a short rising jingle
# that the box loops, and blank.wav, a tenth of a second of silence that
# replaces it. The WAV files it writes are committed; the build embeds them.
set -euo pipefail
out=$(cd "$(dirname "$0")" && pwd)/sounds
mkdir -p "$out"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fmt=(-r 48000 -c 1 -b 16)

note() { # name length
    sox -n "${fmt[@]}" "$tmp/$1.wav" synth "$2" pluck "$1" synth "$2" sine mix "$1" \
        fade q 0.004 "$2" 0.06 vol 0.5
}
note C5 0.14
note E5 0.14
note G5 0.14
note C6 0.42
sox -n "${fmt[@]}" "$tmp/rest.wav" trim 0 0.3
# C5 E5 G5 C6, then a rest so that each pass of the loop is heard apart.
sox "$tmp/C5.wav" "$tmp/E5.wav" "$tmp/G5.wav" "$tmp/C6.wav" "$tmp/rest.wav" "$out/nshot.wav"
sox -n "${fmt[@]}" "$out/blank.wav" trim 0 0.1
