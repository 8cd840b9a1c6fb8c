#!/usr/bin/env bash
# Makes the eight shipped phrases (needs espeak-ng and sox). The WAV files it
# writes are committed; the build only embeds them.
set -euo pipefail
out=$(cd "$(dirname "$0")" && pwd)/phrases
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
rate=22050

# speak NAME TEXT [espeak options...]
speak() {
    local name=$1 text=$2
    shift 2
    espeak-ng -v en-us -s 140 -p 70 "$@" -w "$tmp/$name.raw.wav" "$text"
    sox "$tmp/$name.raw.wav" -r $rate -c 1 -b 16 "$out/$name.wav" \
        silence 1 0.01 0.5% reverse silence 1 0.01 0.5% reverse pad 0.05 0.1 norm -1
}

speak 12341 "Hello!"
speak 12342 "Here kitty kitty!"
speak 12343 "Hey, cutie!"
speak 12344 "Pretty bird!"
speak 12348 "Go ahead punk, make my day." -s 130 -p 45

# Wolf whistle: a quick rising call, then a long rise and fall.
sox -n -r $rate -c 1 -b 16 "$tmp/w1.wav" synth 0.28 sine 900-2600 fade q 0.02 0.28 0.05
sox -n -r $rate -c 1 -b 16 "$tmp/gap.wav" trim 0 0.12
sox -n -r $rate -c 1 -b 16 "$tmp/w2a.wav" synth 0.24 sine 1000-2800 fade q 0.02 0.24 0
sox -n -r $rate -c 1 -b 16 "$tmp/w2b.wav" synth 0.52 sine 2800-800 fade q 0 0.52 0.12
# Cross-fade the turn so the two sweeps join without a click.
sox "$tmp/w2a.wav" "$tmp/w2b.wav" "$tmp/w2.wav" splice -h 0.23,0.01
sox "$tmp/w1.wav" "$tmp/gap.wav" "$tmp/w2.wav" "$tmp/wolf.wav"
sox "$tmp/wolf.wav" "$out/12345.wav" pad 0.05 0.1 norm -2

# The charge: a bugle's G-C-E-G, then E-G held, in a brassy tone.
note() { # name frequency seconds
    sox -n -r $rate -c 1 -b 16 "$tmp/$1.wav" synth "$3" sawtooth "$2" sine "$(awk "BEGIN { print $2 * 2 }")" \
        remix 1,2 lowpass 2200 fade q 0.015 "$3" 0.04 vol 0.7
}
note n1 392 0.16; note n2 523.25 0.16; note n3 659.25 0.16; note n4 783.99 0.34
note n5 659.25 0.14; note n6 783.99 0.7
sox -n -r $rate -c 1 -b 16 "$tmp/rest.wav" trim 0 0.05
sox "$tmp/n1.wav" "$tmp/rest.wav" "$tmp/n2.wav" "$tmp/rest.wav" "$tmp/n3.wav" "$tmp/rest.wav" \
    "$tmp/n4.wav" "$tmp/rest.wav" "$tmp/n5.wav" "$tmp/rest.wav" "$tmp/n6.wav" "$tmp/charge.wav"
sox "$tmp/charge.wav" "$out/12346.wav" pad 0.05 0.1 reverb 20 norm -2

# Rooster: a crowed cock-a-doodle-doo, high and strained.
espeak-ng -v en-us -s 150 -p 99 -a 180 -w "$tmp/crow.wav" "cock a doodle doooooo"
sox "$tmp/crow.wav" -r $rate -c 1 -b 16 "$tmp/crow2.wav" pitch 500 overdrive 8 \
    silence 1 0.01 0.5% reverse silence 1 0.01 0.5% reverse
sox "$tmp/crow2.wav" "$out/12347.wav" pad 0.05 0.1 norm -1

for f in "$out"/*.wav; do printf '%s %ss\n' "$(basename "$f")" "$(soxi -D "$f")"; done
