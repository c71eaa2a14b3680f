#!/usr/bin/env bash
# Redraws the editor's pictures with ImageMagick, and its icons with
# rsvg-convert (librsvg2-bin). The pictures are committed; run this only to
# change them.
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

# The program's icon: three overlapping translucent discs on a light tile, in
# a 64-unit square. icon_svg STROKE writes it with the tile's outline STROKE
# units wide: the scalable icon keeps 2, and the sizes under 32 pixels get an
# outline of one pixel, which would otherwise fade into the tile.
icon_svg() {
  cat <<SVG
<svg xmlns="http://www.w3.org/2000/svg" width="64" height="64" viewBox="0 0 64 64">
  <rect x="2" y="2" width="60" height="60" rx="10" fill="#f4f4f4" stroke="#606060" stroke-width="$1"/>
  <circle cx="24" cy="24" r="16" fill="#ff0000" fill-opacity="0.75"/>
  <circle cx="40" cy="24" r="16" fill="#00c800" fill-opacity="0.75"/>
  <circle cx="32" cy="40" r="16" fill="#0000ff" fill-opacity="0.75"/>
</svg>
SVG
}

# The icon theme's sizes, and the scalable one, for the desktop; the 64-pixel
# one is also the main window's icon.
mkdir -p icons
icon_svg 2 > icons/kelvracolor.svg
for size in 16 22 24 32 48 64 128 256; do
  stroke=$(awk -v size="$size" 'BEGIN { print (size < 32 ? 64 / size : 2) }')
  icon_svg "$stroke" | rsvg-convert --width "$size" --height "$size" --output "icons/kelvracolor-$size.png"
done
