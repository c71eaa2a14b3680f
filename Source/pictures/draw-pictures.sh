#!/usr/bin/env bash
# Redraws the editor's pictures with ImageMagick. The PNGs are committed; run
# this only to change them.
set -euo pipefail
cd "$(dirname "$0")"
font=/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf

# Sample picture under the preview: grey-tone detail on a magenta ground, so
# that a translucent colour shows how it blends over dark, mid and light tones.
convert -size 150x80 xc:'#ff00ff' \
  \( -size 12x134 gradient:white-black -rotate 90 \) -geometry +8+62 -composite \
  -fill '#202020' -draw 'circle 26,28 26,10' \
  -fill '#808080' -draw 'rectangle 52,10 86,46' \
  -fill '#d0d0d0' -draw 'polygon 96,46 118,10 140,46' \
  -fill none -stroke white -strokewidth 2 -draw 'circle 69,28 69,16' \
  -stroke '#404040' -strokewidth 1 -draw 'line 8,54 142,54' \
  -stroke none -fill '#303030' -font "$font" -pointsize 10 -draw "text 104,40 'Aa'" \
  -depth 8 -define png:color-type=2 sample.png

# Window icon: three overlapping translucent discs on a light tile.
convert -size 64x64 xc:none \
  -fill '#f4f4f4' -stroke '#606060' -strokewidth 2 -draw 'roundrectangle 2,2 61,61 10,10' \
  -stroke none \
  -fill 'rgba(255,0,0,0.75)' -draw 'circle 24,24 24,8' \
  -fill 'rgba(0,200,0,0.75)' -draw 'circle 40,24 40,8' \
  -fill 'rgba(0,0,255,0.75)' -draw 'circle 32,40 32,24' \
  -depth 8 kelvracolor.png
