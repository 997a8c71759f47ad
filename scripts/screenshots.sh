#!/usr/bin/env bash
# Starts Tovra on a virtual X screen under a real window manager, opens every
# window and saves a PNG of the screen for each, so the look can be judged.
#
# usage: scripts/screenshots.sh [--dpi N] [--wm openbox|xfwm4|metacity]
#                               [--out DIR] [--build DIR] [--readme]
#   --dpi     screen density of the virtual screen (default 96)
#   --wm      window manager (default openbox)
#   --out     folder for the pictures (default ./screenshots)
#   --build   build folder holding bin/tovra (default ./build)
#   --readme  also write docs/tovra-main.png and docs/tovra-catalog.png
# Needs xvfb, xdotool, imagemagick, x11-utils and the window manager.
# Positions of every window (frame and client area) go to positions.txt.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
dpi=96
wm=openbox
out="$PWD/screenshots"
build="$here/build"
readme=0
while [ $# -gt 0 ]; do
  case "$1" in
    --dpi) dpi="$2"; shift 2 ;;
    --wm) wm="$2"; shift 2 ;;
    --out) out="$2"; shift 2 ;;
    --build) build="$2"; shift 2 ;;
    --readme) readme=1; shift ;;
    *) sed -n '5,12p' "$0" >&2; exit 2 ;;
  esac
done
# xfwm4 keeps its settings in xfconfd and metacity in GSettings: both want a
# session bus of their own.
if [ "$wm" != openbox ] && [ -z "${TOVRA_SHOTS_BUS:-}" ] && command -v dbus-run-session >/dev/null; then
  TOVRA_SHOTS_BUS=1 exec dbus-run-session -- "$0" --dpi "$dpi" --wm "$wm" --out "$out" --build "$build" \
    $([ "$readme" = 1 ] && echo --readme)
fi
for tool in Xvfb xdotool import convert xwininfo xprop "$wm"; do
  command -v "$tool" >/dev/null || { echo "missing: $tool" >&2; exit 1; }
done
build="$(cd "$build" 2>/dev/null && pwd || echo "$build")"
tovra="$build/bin/tovra"
[ -x "$tovra" ] || { echo "no $tovra: build Tovra first" >&2; exit 1; }
mkdir -p "$out"
out="$(cd "$out" && pwd)"

# A folder name that reads well in the pictures.
work="/tmp/tovra-screenshots"
[ -e "$work" ] && { echo "$work exists: is another run going on?" >&2; exit 1; }
mkdir -p "$work"
pids=()
cleanup() {
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[$i]}" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# A free display number.
display=90
while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do display=$((display + 1)); done
export DISPLAY=":$display"
Xvfb "$DISPLAY" -screen 0 1920x1080x24 -dpi "$dpi" -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
if [ "$wm" = metacity ]; then
  # GNOME's default layout offers a close box only, whatever the window asks
  # for; offer every box so the window's own hints decide, as on a desktop
  # that shows them. A settings file of this run, not the user's.
  export GSETTINGS_BACKEND=keyfile XDG_CONFIG_HOME="$work/config"
  gsettings set org.gnome.desktop.wm.preferences button-layout 'menu:minimize,maximize,close'
fi
"$wm" >"$work/wm.log" 2>&1 &
pids+=($!)
sleep 2

# Pictures to browse: landscape, portrait, Japanese and mixed names.
pics="$work/写真"
mkdir -p "$pics"
names=(sunset.jpg harbour.jpg 写真１.jpg 花火ｆｅｓ.jpg mixed名前_2024.jpg tower.bmp leaves.jpg
       night.jpg 夏の海.jpg clouds.jpg)
specs=("gradient:orange-purple" "plasma:steelblue-white" "gradient:yellow-red" "plasma:black-magenta"
       "gradient:green-khaki" "plasma:gray-skyblue" "plasma:darkgreen-yellow" "gradient:navy-black"
       "gradient:cyan-blue" "plasma:white-lightblue")
for i in "${!names[@]}"; do
  size=640x480
  [ $((i % 3)) -eq 1 ] && size=360x540
  convert -seed "$i" -size "$size" "${specs[$i]}" "$pics/${names[$i]}"
done

cd "$pics"
# Qt reads a screen's density from the Xft.dpi resource, which a bare Xvfb
# does not set; QT_FONT_DPI stands in for it.
QT_FONT_DPI="$dpi" QT_QPA_PLATFORM=xcb "$tovra" >"$work/tovra.log" 2>&1 &
pids+=($!)

window_of() {  # caption -> newest visible window id
  local id=""
  for _ in $(seq 50); do
    id="$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | tail -1 || true)"
    [ -n "$id" ] && break
    sleep 0.1
  done
  echo "$id"
}
# Frame and client position of a window, as the manager has placed it.
# Sets ax ay (client origin), rx ry (left and top border of the visible
# frame), w h (client size) for a window id. The borders come from
# _NET_FRAME_EXTENTS: some managers' X frames also hold invisible resize
# borders and shadows, which xwininfo would count.
geometry() {
  local info extents
  info="$(xwininfo -id "$1")"
  ax=$(awk '/Absolute upper-left X/ {print $4}' <<<"$info")
  ay=$(awk '/Absolute upper-left Y/ {print $4}' <<<"$info")
  w=$(awk '/Width:/ {print $2}' <<<"$info")
  h=$(awk '/Height:/ {print $2}' <<<"$info")
  extents="$(xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= *//p' | tr -d ' ')"
  if [ -n "$extents" ]; then
    IFS=, read -r rx _ ry _ <<<"$extents"
  else
    rx=$(awk '/Relative upper-left X/ {print $4}' <<<"$info")
    ry=$(awk '/Relative upper-left Y/ {print $4}' <<<"$info")
  fi
}
# The title-bar buttons the manager lets a window have, from the actions it
# allows (_NET_WM_ALLOWED_ACTIONS).
buttons() {  # window id
  local actions b=""
  actions="$(xprop -id "$1" _NET_WM_ALLOWED_ACTIONS 2>/dev/null)"
  case "$actions" in *_NET_WM_ACTION_MINIMIZE*) b="$b minimise" ;; esac
  case "$actions" in *_NET_WM_ACTION_MAXIMIZE*) b="$b maximise" ;; esac
  case "$actions" in *_NET_WM_ACTION_CLOSE*) b="$b close" ;; esac
  echo "${b# }"
}

record() {  # name caption
  local id ax ay rx ry w h
  id="$(window_of "$2")"
  [ -n "$id" ] || { echo "$1: no window \"$2\"" >>"$out/positions.txt"; return; }
  geometry "$id"
  echo "$1: frame $((ax - rx)),$((ay - ry)) client $ax,$ay ${w}x$h allowed: $(buttons "$id")" >>"$out/positions.txt"
}
shot() {  # name caption
  sleep 0.8
  record "$1" "$2"
  import -window root "$out/$1.png"
}
focus() { xdotool windowactivate --sync "$(window_of "$1")" 2>/dev/null || true; sleep 0.3; }
# Clicks a point given in design pixels of a window's client area; the two
# windows with a menu bar count from below it (about 24 design pixels).
click() {  # caption x y [button]
  local id y="$3"
  id="$(window_of "$1")"
  case "$1" in Tovra | 一覧表示) y=$((y + 24)) ;; esac
  # xwininfo, not xdotool: the latter adds the frame once more.
  local info X Y
  info="$(xwininfo -id "$id")"
  X=$(awk '/Absolute upper-left X/ {print $4}' <<<"$info")
  Y=$(awk '/Absolute upper-left Y/ {print $4}' <<<"$info")
  xdotool mousemove $((X + $2 * dpi / 120)) $((Y + y * dpi / 120))
  sleep 0.3
  xdotool click "${4:-1}"
  sleep 0.5
}
# Opens the n-th item (from 0) of a window's menu bar.
menu() {  # caption n [down]
  focus "$1"
  xdotool key alt
  sleep 0.2
  for _ in $(seq "$2"); do xdotool key Right; done
  if [ -n "${3:-}" ]; then
    xdotool key Down
    for _ in $(seq "$3"); do xdotool key Down; done
    xdotool key Return
  else
    xdotool key Return
  fi
  sleep 0.5
}
key() { xdotool key "$@"; sleep 0.4; }

: >"$out/positions.txt"
window_of Tovra >/dev/null
shot main Tovra
menu Tovra 6;            shot help Ｈｅｌｐ;     click Ｈｅｌｐ 300 417
shot main-after-help Tovra
menu Tovra 6;            shot help-again Ｈｅｌｐ; click Ｈｅｌｐ 300 417
menu Tovra 5;            shot resources " ";    key Return
menu Tovra 4 0;          shot net-connect ネットワークドライブの接続; key alt+F4
menu Tovra 4 1;          shot net-disconnect ネットワークドライブの切断; key alt+F4
# The first file, then its pop-up menu: information, copy, rename.
click Tovra 300 76
click Tovra 300 76 3;    key Down Return;   shot info Info; click Info 260 202
click Tovra 300 76 3;    key Down Down Return; shot destination " "; click " " 300 326
click Tovra 300 76 3;    key Down Down Down Down Return; shot rename 名前変更; click 名前変更 288 140
# The folder list's pop-up menu: new folder, rename folder.
click Tovra 60 90 3;     key Down Return;   shot mkdir 名前変更; click 名前変更 288 140
click Tovra 60 90 3;     key Down Down Return; shot rendir フオルダ－の名前変更; click フオルダ－の名前変更 317 116
# Conversion: destination, then the compression dialog.
menu Tovra 2 0;          shot convert-destination " "; click " " 436 326
shot compression 圧縮率; click 圧縮率 336 186
shot main-after-dialogs Tovra
# The catalog and what opens from it.
menu Tovra 1;            sleep 3; shot catalog 一覧表示
menu 一覧表示 9;         shot catalog-help Help; click Help 317 228
menu 一覧表示 7;         shot html "HTML 変換"; key alt+F4
menu 一覧表示 1;         shot save-dialog 名前を付けて保存; key Escape
menu 一覧表示 10;        shot catalog-resources " "; key Return
# A refusal: nothing selected to delete.
menu 一覧表示 5;         shot catalog-warning 警告; key Return
menu 一覧表示 0;         shot main-after-catalog Tovra

if [ "$readme" = 1 ]; then
  mkdir -p "$here/docs"
  crop() {  # caption file
    local ax ay rx ry w h
    geometry "$(window_of "$1")"
    import -window root -crop "$((w + 2 * rx))x$((h + ry + rx))+$((ax - rx))+$((ay - ry))" +repage "$2"
  }
  focus Tovra
  click Tovra 300 76
  crop Tovra "$here/docs/tovra-main.png"
  menu Tovra 1
  sleep 3
  crop 一覧表示 "$here/docs/tovra-catalog.png"
  menu 一覧表示 0
fi
echo "screenshots in $out"
