#!/usr/bin/env bash
# Draws the programming window's background with ImageMagick. The PNG it
# writes is committed; the build only embeds it.
set -euo pipefail
out=$(cd "$(dirname "$0")" && pwd)/images

# 142 x 144: the window tiles it every 2135 x 2160 twips, which is this size at
# 96 dpi, so tiles meet edge to edge. A deep green-blue with soft grain and
# faint leaf strokes, blurred with wrap-around edges so that no seam shows and
# white captions stay easy to read on it.
convert -size 142x144 -seed 23 xc:'#0b2f3c' -attenuate 0.3 +noise Gaussian \
    \( -size 142x144 xc:none -stroke '#5fc2a433' -strokewidth 1.2 -fill none \
       -draw "bezier 8,130 30,100 52,84 86,76" -draw "bezier 20,138 44,112 66,98 98,92" \
       -draw "bezier 70,40 90,24 112,16 140,14" -draw "bezier 0,14 10,10 18,6 24,0" \) -composite \
    -virtual-pixel tile -blur 0x1.1 -depth 8 "$out/programme-background.png"
