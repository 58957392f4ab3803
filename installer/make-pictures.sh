#!/usr/bin/env bash
# Draws the installer's two pictures with ImageMagick, in the colours of the program's banner: the
# 164 x 314 side picture of the welcome and finish pages, and the 150 x 57 picture at the right of the
# other pages' header. The BMPs are committed; run this again only to change them.
#   bash installer/make-pictures.sh
# Needs ImageMagick (convert) and the Liberation fonts.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
cd "$here"
icon=../resources/nimbrel.png
bold=Liberation-Sans-Bold
regular=Liberation-Sans

convert -size 164x314 -define gradient:angle=160 gradient:'#0a1f3c'-'#156a86' \
  \( "$icon" -resize 96x96 \) -gravity North -geometry +0+44 -composite \
  -fill none -stroke 'rgba(120,220,235,0.55)' -strokewidth 2 \
  -draw 'polyline 14,258 70,258 78,244 88,274 98,236 108,268 116,258 150,258' \
  -stroke none -fill '#ffffff' -font "$bold" -pointsize 24 -gravity North -annotate +0+160 'Nimbrel' \
  -fill '#bfe6ef' -font "$regular" -pointsize 11 -annotate +0+192 'ACCPAC workstation' \
  -annotate +0+207 'diagnostics' \
  -fill 'rgba(255,255,255,0.6)' -font "$bold" -pointsize 10 -gravity South -annotate +0+14 'Brindle Works' \
  -alpha off -type TrueColor BMP3:welcome.bmp

convert -size 150x57 xc:white \( "$icon" -resize 44x44 \) -gravity East -geometry +8+0 -composite \
  -fill '#156a86' -font "$bold" -pointsize 17 -gravity East -annotate +58+0 'Nimbrel' \
  -alpha off -type TrueColor BMP3:header.bmp
