#!/usr/bin/env bash
# Draws the program's built-in pictures with ImageMagick: the 960 x 420 banner that the splash window and
# the main window's busy picture show, the application icon and the toolbar icons. The PNGs are committed;
# run this again only to change them.
#   bash resources/make_banner.sh
# Needs ImageMagick (convert) and the Liberation fonts.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
cd "$here"
bold=Liberation-Sans-Bold
regular=Liberation-Sans

# Banner. The band at the right of the title (x 528..760, y 148..180) stays plain: the splash window
# writes the version label there.
convert -size 960x420 -define gradient:angle=120 gradient:'#0a1f3c'-'#156a86' \
  \( -size 960x420 xc:none -fill 'rgba(255,255,255,0.05)' \
     -draw 'circle 860,60 860,330' -draw 'circle 900,420 900,600' -fill 'rgba(255,255,255,0.04)' \
     -draw 'circle 120,520 120,760' \) -composite \
  -fill none -stroke 'rgba(120,220,235,0.55)' -strokewidth 3 \
  -draw 'polyline 40,300 600,300 620,272 642,330 664,252 686,318 706,300 920,300' \
  -stroke none -fill '#ffffff' -font "$bold" -pointsize 112 -annotate +44+180 'Nimbrel' \
  -fill '#bfe6ef' -font "$regular" -pointsize 30 -annotate +50+236 'ACCPAC workstation diagnostics' \
  -fill 'rgba(255,255,255,0.75)' -font "$regular" -pointsize 18 \
  -annotate +50+372 'One pass. Every fact support needs, in one Session Log.' \
  -fill '#7fd3e3' -draw 'rectangle 50,392 170,395' \
  -fill 'rgba(255,255,255,0.6)' -font "$bold" -pointsize 16 -gravity SouthEast -annotate +36+22 'Brindle Works' \
  -strip PNG24:banner.png

# Application icon: a rounded tile with the pulse line.
convert -size 256x256 -define gradient:angle=120 gradient:'#0a1f3c'-'#1b7f9c' \
  \( +clone -alpha transparent -fill white -draw 'roundrectangle 8,8 247,247 44,44' \) \
  -alpha set -compose DstIn -composite -compose Over \
  -fill none -stroke '#7fe0ef' -strokewidth 14 \
  -draw 'stroke-linejoin round polyline 36,140 88,140 108,84 136,196 160,110 176,140 220,140' \
  -strip PNG32:nimbrel.png

# Toolbar icons, 24 x 24.
icon() { convert -size 24x24 xc:none "$@" -strip "PNG32:icons/$name.png"; }
name=save icon -fill '#1f5f9e' -draw 'roundrectangle 2,2 21,21 3,3' -fill '#e8eef5' \
  -draw 'rectangle 6,3 17,9' -fill '#ffffff' -draw 'rectangle 5,13 18,20' -fill '#1f5f9e' -draw 'rectangle 13,4 15,8'
name=close icon -fill '#c0392b' -draw 'circle 12,12 12,2' -stroke white -strokewidth 3 \
  -draw 'line 8,8 16,16' -draw 'line 16,8 8,16'
name=website icon -fill '#2478b5' -draw 'circle 12,12 12,2' -fill none -stroke white -strokewidth 1.5 \
  -draw 'ellipse 12,12 4,9 0,360' -draw 'line 3,12 21,12' -draw 'line 5,7 19,7' -draw 'line 5,17 19,17'
name=open icon -fill '#d9a53a' -draw 'polygon 2,6 9,6 11,8 21,8 21,20 2,20' -fill '#f3c75f' \
  -draw 'polygon 5,11 23,11 20,20 2,20'
name=current icon -fill '#ffffff' -stroke '#2f5d8a' -strokewidth 1.5 -draw 'rectangle 4,2 19,21' \
  -stroke '#2f5d8a' -strokewidth 1.5 -draw 'line 7,7 16,7' -draw 'line 7,11 16,11' -draw 'line 7,15 13,15'
name=clear icon -fill '#7f8c8d' -draw 'rectangle 5,7 18,21' -fill '#95a5a6' -draw 'rectangle 3,4 20,6' \
  -draw 'rectangle 9,2 14,4' -stroke white -strokewidth 1.5 -draw 'line 9,10 9,18' -draw 'line 14,10 14,18'
name=compare icon -fill '#ffffff' -stroke '#2f5d8a' -strokewidth 1.5 -draw 'rectangle 2,3 10,20' \
  -draw 'rectangle 13,3 21,20' -stroke '#c0392b' -draw 'line 4,8 8,8' -draw 'line 15,8 19,8' \
  -stroke '#2f5d8a' -draw 'line 4,12 8,12' -draw 'line 15,12 19,12' -stroke '#27ae60' -draw 'line 15,16 19,16'
echo "pictures written in $here"
