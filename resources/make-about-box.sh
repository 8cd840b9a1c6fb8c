#!/usr/bin/env bash
# Draws the about box's background picture (502 x 228, the box's size at
# 96 dpi) with ImageMagick. The PNG it writes is committed; the build only
# embeds it.
set -euo pipefail
out=$(cd "$(dirname "$0")" && pwd)/images
font=DejaVu-Sans-Bold

convert -size 502x228 xc:black \
    \( -size 502x228 radial-gradient:'#1f3f8a'-'#050a24' \) -composite \
    \( -size 502x228 xc:none -stroke '#ffe06640' -strokewidth 2 -fill none \
       -draw "bezier 10,200 80,150 160,190 300,120" -draw "bezier 10,215 90,170 170,205 305,140" \) \
       -composite \
    \( "$out/icon.png" -resize 112x112 \) -geometry +14+20 -composite \
    -font $font -pointsize 34 -fill '#ffe066' -stroke '#7a5c00' -strokewidth 1 \
    -annotate +132+62 'Parlavo!' \
    -font DejaVu-Sans -stroke none -pointsize 13 -fill '#dfe7ff' \
    -annotate +134+88 'the talking-bird trainer' \
    -pointsize 11 -fill '#8fa3d9' -annotate +134+108 'Version 3.0' \
    -font $font -pointsize 22 -fill '#ffd43b80' -annotate +40+170 '♪' -annotate +120+150 '♫' \
    -annotate +220+185 '♪' \
    -fill none -stroke '#8fa3d9' -strokewidth 1 -draw "rectangle 0,0 501,227" \
    "$out/about.png"
