#!/usr/bin/env bash
# Makes the listening benchmark's corpus (needs espeak-ng and sox):
#
#   bench/make-listening-corpus.sh [OUT [SEED]]   (default: build/listening-corpus 17)
#
# A bird's attempts at the eight shipped phrases, unrelated words and other
# whistles, each raised 5-12 semitones and sped or slowed up to 30 %, placed
# at known times in an hour of room noise (pink noise, a fan's hum, clicks,
# cage rattles and wing flaps), at 20 dB and at 10 dB SNR:
#
#   noise.wav        the hour of room noise alone
#   stream-20.wav    the same hour with the sounds at 20 dB SNR
#   stream-10.wav    ... at 10 dB
#   truth-20.tsv, truth-10.tsv (the same times):
#                    second, seconds long, kind (phrase|word|whistle), what
#                    (the phrase's number 1-8, or the word), the file
#
# The speech phrases are spoken by voices other than the one that made the
# shipped files (en-us), so no attempt is a copy of its reference. The two
# whistles are played again with another timbre and slightly other notes and
# timing; the rooster is crowed again by other voices through the shipped
# file's recipe. Same seed, same corpus; another seed, other voices' speeds and
# pitches, other notes, times and order.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
out=${1:-$here/../build/listening-corpus}
mkdir -p "$out/clips"
out=$(cd "$out" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
rate=16000
export SOX_OPTS=-R # the same noise on every run
hour=3600
seed() { echo "$1" >"$tmp/seed"; }
corpus_seed=${2:-17}
seed "$corpus_seed"

voices=(en-gb en-gb-scotland en-us+f3 en-029 en-gb-x-rp+m3 en-gb-x-gbclan+f2)
phrases=("Hello!" "Here kitty kitty!" "Hey, cutie!" "Pretty bird!" "" "" "" "Go ahead punk, make my day.")
words=("Apple" "Good morning" "Thank you" "Water" "Peanut" "What are you doing" "Bye bye" "Banana"
    "I love you" "Night night" "Come here" "Step up")

# between LOW and HIGH inclusive; the state is kept in a file, as most calls
# are in subshells
pick() {
    local s
    s=$(((($(<"$tmp/seed") * 1103515245) + 12345) % 2147483648))
    echo $s >"$tmp/seed"
    echo $(((s / 65536) % ($2 - $1 + 1) + $1))
}

# bird IN OUT: raised 5-12 semitones, tempo 0.7-1.3, trimmed, 16 kHz
bird() {
    local cents tempo
    cents=$(($(pick 5 12) * 100))
    tempo=$(awk -v r="$(pick 70 130)" 'BEGIN { printf "%.2f", r / 100 }')
    sox "$1" -r $rate -c 1 -b 16 "$2" vol 0.7 pitch $cents tempo "$tempo" \
        silence 1 0.01 0.5% reverse silence 1 0.01 0.5% reverse norm -3
}

speak() { # VOICE TEXT OUT [espeak options]
    local voice=$1 text=$2 file=$3
    shift 3
    espeak-ng -v "$voice" -s "$(pick 120 160)" -p "$(pick 40 80)" "$@" -w "$file" "$text"
}

wolf() { # OUT
    local a b c
    a=$(pick 800 1000) b=$(pick 2300 2900) c=$(pick 700 900)
    sox -n -r $rate -c 1 "$tmp/w1.wav" synth 0.$(pick 24 32) triangle $a-$b fade q 0.02 0 0.05
    sox -n -r $rate -c 1 "$tmp/wg.wav" trim 0 0.$(pick 10 15)
    sox -n -r $rate -c 1 "$tmp/w2a.wav" synth 0.$(pick 20 28) triangle $a-$b fade q 0.02 0 0
    sox -n -r $rate -c 1 "$tmp/w2b.wav" synth 0.$(pick 45 60) triangle $b-$c fade q 0 0 0.12
    sox "$tmp/w1.wav" "$tmp/wg.wav" "$tmp/w2a.wav" "$tmp/w2b.wav" "$1"
}

charge() { # OUT
    local parts=() i f len
    local notes=(392 523.25 659.25 783.99 659.25 783.99) lens=(16 16 16 34 14 70)
    for i in "${!notes[@]}"; do
        f=${notes[$i]}
        len=$(awk -v l="${lens[$i]}" -v j="$(pick 85 115)" 'BEGIN { printf "%.3f", l * j / 10000 }')
        sox -n -r $rate -c 1 "$tmp/n$i.wav" synth "$len" square "$f" vol 0.5 lowpass 3000 fade q 0.015 0 0.04
        sox -n -r $rate -c 1 "$tmp/r$i.wav" trim 0 0.0$(pick 3 7)
        parts+=("$tmp/n$i.wav" "$tmp/r$i.wav")
    done
    sox "${parts[@]}" "$1"
}

rooster() { # VOICE OUT
    espeak-ng -v "$1" -s "$(pick 140 160)" -p 99 -a 180 -w "$tmp/crow.wav" "cock a doodle doooooo"
    sox "$tmp/crow.wav" "$2" pitch "$(pick 3 6)00" overdrive "$(pick 5 10)"
}

other_whistle() { # N OUT: calls that are none of the phrases
    case $(($1 % 4)) in
    0) sox -n -r $rate -c 1 "$2" synth 0.25 sine 2000 : synth 0.35 sine 1500 fade q 0.02 0 0.05 ;;
    1) sox -n -r $rate -c 1 "$2" synth 0.8 sine 2200 sine 18 remix 1v0.5,2v0.5 ;;
    2) sox -n -r $rate -c 1 "$2" synth 0.6 sine 3000-1200 fade q 0.02 0 0.1 repeat 2 ;;
    3) sox -n -r $rate -c 1 "$2" synth 0.15 sine 1800 pad 0 0.1 repeat 4 ;;
    esac
}

# The clips, each noted as: kind, what, file
: >"$tmp/clips.tsv"
n=0
add() { # KIND WHAT RAW
    n=$((n + 1))
    local file=clips/$(printf '%03d' $n)-$1.wav
    bird "$3" "$out/$file"
    printf '%s\t%s\t%s\n' "$1" "$2" "$file" >>"$tmp/clips.tsv"
}
for round in 1 2; do
    for voice in "${voices[@]}"; do
        for p in 1 2 3 4 8; do
            speak "$voice" "${phrases[$((p - 1))]}" "$tmp/raw.wav"
            add phrase $p "$tmp/raw.wav"
        done
        wolf "$tmp/raw.wav" && add phrase 5 "$tmp/raw.wav"
        charge "$tmp/raw.wav" && add phrase 6 "$tmp/raw.wav"
        rooster "$voice" "$tmp/raw.wav" && add phrase 7 "$tmp/raw.wav"
    done
done
for voice in "${voices[@]}"; do
    for _ in 1 2 3; do
        w=${words[$(pick 0 $((${#words[@]} - 1)))]}
        speak "$voice" "$w" "$tmp/raw.wav"
        add word "$w" "$tmp/raw.wav"
    done
done
for i in $(seq 0 11); do
    other_whistle $i "$tmp/raw.wav"
    add whistle "whistle$((i % 4))" "$tmp/raw.wav"
done

# The room: pink noise, a fan (120 Hz and its harmonics, slowly wavering),
# clicks every few seconds, now and then a cage rattle or wing flaps.
sox -n -r $rate -c 1 -b 16 "$tmp/pink.wav" synth $hour pinknoise vol 0.03
sox -n -r $rate -c 1 -b 16 "$tmp/fan.wav" synth $hour sawtooth 120 vol 0.02 lowpass 1500 tremolo 0.2 20
sox -n -r $rate -c 1 "$tmp/click.wav" synth 0.004 whitenoise fade q 0 0.004 0.003 vol 0.5
sox -n -r $rate -c 1 "$tmp/tick.wav" trim 0 0.02
parts=()
for i in $(seq 1 10); do parts+=("$tmp/click.wav" "$tmp/tick.wav"); done
sox "${parts[@]}" "$tmp/rattle.wav"
sox -n -r $rate -c 1 "$tmp/flap1.wav" synth 0.07 brownnoise fade q 0.01 0.07 0.03 vol 0.6
sox "$tmp/flap1.wav" "$tmp/flap.wav" pad 0 0.08 repeat 3
events=() t=0
while :; do
    gap=$(awk -v r="$(pick 2000 12000)" 'BEGIN { printf "%.3f", r / 1000 }')
    t=$(awk -v t="$t" -v g="$gap" 'BEGIN { print t + g }')
    awk -v t="$t" -v h=$hour 'BEGIN { exit !(t < h - 15) }' || break
    case $(pick 0 9) in 0) k=rattle ;; 1) k=flap ;; *) k=click ;; esac
    sox "$tmp/$k.wav" "$tmp/e${#events[@]}.wav" pad "$gap" 0
    events+=("$tmp/e${#events[@]}.wav")
done
sox "${events[@]}" "$tmp/bumps.wav"
sox -m "$tmp/pink.wav" "$tmp/fan.wav" "$tmp/bumps.wav" -b 16 "$out/noise.wav" trim 0 $hour
noise_rms=$(sox "$out/noise.wav" -n stat 2>&1 | awk '/RMS +amplitude/ { print $3 }')

# The sounds at known times: shuffled, 14-32 s apart.
shuf --random-source=<(yes "$corpus_seed") "$tmp/clips.tsv" >"$tmp/order.tsv"
for snr in 20 10; do
    seed "$corpus_seed" # the same times at both levels
    parts=()
    t=0
    i=0
    : >"$tmp/truth.tsv"
    while IFS=$'\t' read -r kind what file; do
        gap=$(awk -v r="$(pick 14000 32000)" 'BEGIN { printf "%.3f", r / 1000 }')
        rms=$(sox "$out/$file" -n stat 2>&1 | awk '/RMS +amplitude/ { print $3 }')
        len=$(soxi -D "$out/$file")
        gain=$(awk -v n="$noise_rms" -v s="$snr" -v r="$rms" 'BEGIN { printf "%.5f", n * 10 ^ (s / 20) / r }')
        sox "$out/$file" "$tmp/p$i.wav" vol "$gain" pad "$gap" 0
        t=$(awk -v t="$t" -v g="$gap" 'BEGIN { printf "%.3f", t + g }')
        printf '%s\t%s\t%s\t%s\t%s\n' "$t" "$len" "$kind" "$what" "$file" >>"$tmp/truth.tsv"
        t=$(awk -v t="$t" -v l="$len" 'BEGIN { printf "%.3f", t + l }')
        parts+=("$tmp/p$i.wav")
        i=$((i + 1))
    done <"$tmp/order.tsv"
    sox "${parts[@]}" "$tmp/voice.wav"
    sox -m -v 1 "$out/noise.wav" -v 1 "$tmp/voice.wav" -b 16 "$out/stream-$snr.wav" trim 0 $hour
    cp "$tmp/truth.tsv" "$out/truth-$snr.tsv"
done
echo "$n sounds; noise rms $noise_rms; corpus in $out"
