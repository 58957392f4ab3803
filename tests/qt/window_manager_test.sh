#!/usr/bin/env bash
# The main window under a real window manager (openbox on a private Xvfb display): the whole window,
# frame included, has the design size from the first moment, and after a large resize attempt it
# snaps back to that size, centred on the screen.
#   window_manager_test.sh PROGRAM
set -euo pipefail
program=$(realpath "$1")
for tool in Xvfb openbox xdotool xwininfo xprop; do
  command -v $tool >/dev/null || { echo "SKIP: $tool is missing"; exit 77; }
done
work=$(mktemp -d); trap 'kill $app $wm $x 2>/dev/null || true; rm -rf "$work"' EXIT
cp "$program" "$work/"
printf '[Options]\r\nLogTimers=1\r\nDisableACCPAC=1\r\n[General]\r\nSplashScreen=0\r\nDisableEmail=0\r\nEmailTo=x\r\nAutoSend=0\r\nAutoClose=0\r\n' >"$work/Nimbrel.ini"
for n in $(seq 1 50); do disp=$((400 + (RANDOM % 500))); [ -e /tmp/.X$disp-lock ] || break; done
Xvfb ":$disp" -screen 0 1600x1200x24 -dpi 96 -nolisten tcp >/dev/null 2>&1 & x=$!
export DISPLAY=":$disp"
for n in $(seq 1 50); do xprop -root >/dev/null 2>&1 && break; sleep 0.1; done
openbox >/dev/null 2>&1 & wm=$!
sleep 0.5
# Nothing may leave the machine: both addresses point at a closed local port.
NIMBREL_VENDOR_URL=http://127.0.0.1:9 NIMBREL_CHECKIP_URL=http://127.0.0.1:9/ "$work/$(basename "$program")" noprocessing \
  >/dev/null 2>&1 & app=$!
win=""
for n in $(seq 1 100); do
  win=$(xdotool search --pid $app --onlyvisible --name '^Nimbrel' 2>/dev/null | head -n 1 || true)
  [ -n "$win" ] && break; sleep 0.1
done
[ -n "$win" ] || { echo "FAIL: the main window never showed"; exit 1; }

# The frame's outer rectangle: the client's place and size grown by _NET_FRAME_EXTENTS (left, right, top, bottom).
outer() {
  local info ext x y w h l r t b
  info=$(xwininfo -id "$win")
  x=$(sed -n 's/.*Absolute upper-left X: *//p' <<<"$info"); y=$(sed -n 's/.*Absolute upper-left Y: *//p' <<<"$info")
  w=$(sed -n 's/.*Width: *//p' <<<"$info"); h=$(sed -n 's/.*Height: *//p' <<<"$info")
  ext=$(xprop -id "$win" _NET_FRAME_EXTENTS | sed 's/.*= *//; s/,//g')
  read -r l r t b <<<"${ext:-0 0 0 0}"
  echo "$((x - l)) $((y - t)) $((w + l + r)) $((h + t + b))"
}
# 15160 x 8435 twips at 96 dpi, centred on 1600 x 1200 (within a pixel of rounding).
check() {
  local got; sleep 1; got=$(outer); read -r X Y W H <<<"$got"
  echo "$1: frame at $X,$Y size ${W}x$H"
  [ "$W" -eq 1011 ] && [ "$H" -eq 562 ] || { echo "FAIL: $1: the whole window is not 1011x562"; exit 1; }
  [ $(( (2 * X + W - 1600) ** 2 )) -le 4 ] && [ $(( (2 * Y + H - 1200) ** 2 )) -le 4 ] ||
    { echo "FAIL: $1: the window is not centred"; exit 1; }
}
check "first shown"
xdotool windowsize "$win" 1400 1000
check "after a large resize"
echo "PASS"
