#!/usr/bin/env bash
# Draws the program's pictures with ImageMagick (and its DejaVu fonts). The
# PNG files it writes are committed; the build only embeds them.
set -euo pipefail
out=$(cd "$(dirname "$0")" && pwd)/images
font=DejaVu-Sans-Bold

# 144 x 144 background: deep blue with faint feather strokes. The window
# draws it in overlapping tiles, so it is kept even, without strong spots
# that would show the tile edges.
convert -size 144x144 -seed 7 xc:'#0a1450' -attenuate 0.25 +noise Gaussian -blur 0x1.2 \
    \( -size 144x144 xc:none -stroke '#3a56c030' -strokewidth 1 -fill none \
       -draw "bezier 0,40 14,30 30,22 50,4" -draw "bezier 0,50 18,38 34,30 51,14" \
       -draw "bezier 60,144 90,110 110,90 144,70" -blur 0x0.6 \) -composite \
    "$out/background.png"

# Stop button, normal (107) and pressed (108): 72 x 36.
stop_button() { # file top bottom text-offset
    convert -size 72x36 xc:none \
        -fill "$2" -stroke '#3a0000' -strokewidth 2 -draw "roundrectangle 1,1 70,34 9,9" \
        \( -size 66x14 gradient:'#ffffff70'-'#ffffff00' \) -geometry +3+3 -composite \
        -fill '#fffbe8' -stroke none -font $font -pointsize 15 -gravity center \
        -annotate "+$4+$4" 'STOP' "$1"
}
stop_button "$out/stop-up.png" '#c81e1e' 0 0
stop_button "$out/stop-down.png" '#8a1010' 0 1

# Slot mark (106): a red bar with a bright edge.
convert -size 105x10 gradient:'#ff4a3a'-'#a00000' -bordercolor '#500000' -border 0 \
    "$out/slot-mark.png"

# Program icon (110): a green parrot's head with a speech bubble.
convert -size 64x64 xc:none \
    -fill '#2f9e44' -stroke '#14521f' -strokewidth 2 -draw "ellipse 28,38 20,22 0,360" \
    -fill '#ffd43b' -stroke '#8a6d00' -draw "polygon 44,30 60,38 44,44" \
    -fill white -stroke '#14521f' -strokewidth 1 -draw "circle 33,30 38,30" \
    -fill black -stroke none -draw "circle 34,30 35.5,30" \
    -fill '#e03131' -stroke none -draw "ellipse 20,52 9,7 0,360" \
    -fill '#fffbe8' -stroke '#1c3d8f' -strokewidth 2 -draw "roundrectangle 36,2 62,20 5,5" \
    -fill '#1c3d8f' -stroke none -draw "circle 43,11 44.5,11" -draw "circle 49,11 50.5,11" \
    -draw "circle 55,11 56.5,11" "$out/icon.png"

# Splash artwork: the product name on black, with the parrot.
convert -size 361x134 xc:black \
    \( -size 361x134 radial-gradient:'#16306e'-black \) -composite \
    \( "$out/icon.png" -resize 104x104 \) -geometry +14+15 -composite \
    -font $font -pointsize 44 -fill '#ffe066' -stroke '#7a5c00' -strokewidth 1 \
    -annotate +124+70 'Parlavo!' \
    -font DejaVu-Sans -pointsize 14 -fill '#dfe7ff' -stroke none \
    -annotate +128+96 'Teach your bird to talk' \
    -pointsize 11 -fill '#8fa3d9' -annotate +128+118 'Version 3.0' \
    "$out/splash.png"

# Recorder buttons, normal and pressed: 72 x 36, grey with the button's word.
grey_button() { # file face shade word offset size
    convert -size 72x36 xc:none \
        -fill "$2" -stroke '#3c3c3c' -strokewidth 2 -draw "roundrectangle 1,1 70,34 7,7" \
        \( -size 66x12 gradient:'#ffffff90'-'#ffffff00' \) -geometry +3+3 -composite \
        -fill "$3" -stroke none -font $font -pointsize "$6" -gravity center \
        -annotate "+$5+$5" "$4" "$1"
}
grey_button "$out/play-up.png" '#c4c4c4' '#1e1e1e' 'PLAY' 0 14       # 102
grey_button "$out/play-down.png" '#9a9a9a' '#101010' 'PLAY' 1 14     # 103
grey_button "$out/record-up.png" '#c4c4c4' '#a01010' 'RECORD' 0 11   # 104
grey_button "$out/record-down.png" '#9a9a9a' '#700808' 'RECORD' 1 11 # 105

# Recording lamp, 75 x 38: dim (121) and lit red (101), the word Live.
lamp() { # file body glow text
    convert -size 75x38 xc:'#202020' \
        -fill "$2" -stroke '#0a0a0a' -strokewidth 2 -draw "roundrectangle 2,2 72,35 8,8" \
        \( -size 75x38 radial-gradient:"$3"-none \) -composite \
        -fill "$4" -stroke none -font $font -pointsize 17 -gravity center \
        -annotate +0+0 'Live' -alpha off -type TrueColor "$1"
}
lamp "$out/lamp-dim.png" '#4a1c1c' '#5a2a2a' '#7a5a5a'
lamp "$out/lamp-lit.png" '#e01818' '#ff9a8a' '#fff4e0'

# Recorder background: 144 x 144, a soft grey-green weave, even enough that
# the overlapping tiles leave no seams.
convert -size 144x144 -seed 11 xc:'#5d6b66' -attenuate 0.2 +noise Gaussian -blur 0x1.5 \
    \( -size 144x144 pattern:crosshatch45 -fill '#ffffff12' -opaque black \
       -transparent white \) -composite "$out/record-background.png"

# 8 bits a channel: a 16-bit picture takes several times longer to decode, and
# the splash is decoded on the way to the program's first paint.
for f in "$out"/*.png; do
    mogrify -depth 8 -define png:exclude-chunks=date,time "$f"
done
