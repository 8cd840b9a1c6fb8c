#!/usr/bin/env bash
# Draws the program's icon for the desktop's icon theme (hicolor) at the usual
# sizes, with ImageMagick. It is the parrot of images/icon.png (see
# make-artwork.sh), drawn at 256 pixels and reduced, so that the large sizes
# stay sharp. The PNG files it writes are committed; the build only installs them.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
id=org.example.parlavo # the desktop entry's and AppStream's id

# The parrot on a 64-unit grid: the same shapes, colours and strokes as icon.png.
parrot="
fill '#2f9e44' stroke '#14521f' stroke-width 2 ellipse 28,38 20,22 0,360
fill '#ffd43b' stroke '#8a6d00' polygon 44,30 60,38 44,44
fill white stroke '#14521f' stroke-width 1 circle 33,30 38,30
fill black stroke none circle 34,30 35.5,30
fill '#e03131' ellipse 20,52 9,7 0,360
fill '#fffbe8' stroke '#1c3d8f' stroke-width 2 roundrectangle 36,2 62,20 5,5
fill '#1c3d8f' stroke none circle 43,11 44.5,11 circle 49,11 50.5,11 circle 55,11 56.5,11
"

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
convert -size 256x256 xc:none -draw "scale 4,4 $parrot" "$tmp/256.png"

for size in 16 22 24 32 48 64 128 256; do
    dir="$here/icons/hicolor/${size}x${size}/apps"
    mkdir -p "$dir"
    # Without time stamps, so that running the script again changes no file.
    convert "$tmp/256.png" -resize "${size}x${size}" -strip \
        -define png:exclude-chunks=date,time "PNG32:$dir/$id.png"
done
