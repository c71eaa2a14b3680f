#!/usr/bin/env bash
# Draws the About box's picture and icon: three additive red, green and blue discs.
# Run from this folder with ImageMagick installed; the PNGs are committed.
set -euo pipefail

# Red, green and blue discs added together over black on a canvas of $1.
discs() {
  local size=$1 red=$2 green=$3 blue=$4
  convert -size "$size" xc:black \
    \( -size "$size" xc:black -fill '#ff0000' -draw "circle $red" \) -compose plus -composite \
    \( -size "$size" xc:black -fill '#00ff00' -draw "circle $green" \) -compose plus -composite \
    \( -size "$size" xc:black -fill '#0000ff' -draw "circle $blue" \) -compose plus -composite \
    "$5"
}

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

discs 150x100 "62,40 62,10" "88,40 88,10" "75,62 75,32" "$tmp/discs.png"
convert -size 150x100 gradient:'#2b2d42'-'#101018' "$tmp/discs.png" -compose screen -composite \
  \( -size 150x100 xc:none -fill white -draw 'roundrectangle 0,0 149,99 14,14' \) -compose dstin -composite \
  -depth 8 -strip about.png

# The icon keeps only the discs: their brightest channel becomes the opacity.
discs 64x64 "24,24 24,4" "40,24 40,4" "32,39 32,19" "$tmp/icon.png"
convert "$tmp/icon.png" \( "$tmp/icon.png" -separate -evaluate-sequence max \) -alpha off \
  -compose copyopacity -composite -depth 8 -strip about-icon.png
