# Helpers of the scripts that drive the window on a virtual X display
# (Xvfb, with the Japanese fonts and Qt translations that install-deps
# brings). Source it after `set -euo pipefail`, with `work` set to a
# scratch folder; it sets DISPLAY and XDG_CONFIG_HOME, and the caller's
# cleanup calls stop_desktop.

xvfb_pid=
app_pid=

stop_desktop() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
}

# Starts Xvfb on a display nobody uses (it writes the number once it takes
# connections) and points DISPLAY at it.
start_desktop() {
  Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
  xvfb_pid=$!
  local display=
  for _ in $(seq 100); do
    display="$(tr -dc 0-9 <"$work/display")"
    [ -n "$display" ] && xdpyinfo -display ":$display" >/dev/null 2>&1 && break
    kill -0 "$xvfb_pid" 2>/dev/null || { echo "Xvfb did not start" >&2; exit 1; }
    display=
    sleep 0.1
  done
  [ -n "$display" ] || { echo "the X server did not come up within 10 s" >&2; exit 1; }
  # Settings of their own, with the key present: no first-run box over the window.
  mkdir -p "$work/config/Velmoria"
  echo '{}' >"$work/config/Velmoria/Zumoreka.json"
  export DISPLAY=":$display" XDG_CONFIG_HOME="$work/config"
}

# The id of the top-level window whose title and size match, once it shows.
find_window() {
  local title="$1" size="$2" id
  for _ in $(seq 100); do
    id="$(xwininfo -root -tree 2>/dev/null | awk -v t="\"$title\"" -v s="$size" \
      'index($0, t) && (s == "" || index($0, s)) {print $1; exit}')"
    [ -n "$id" ] && { echo "$id"; return; }
    sleep 0.1
  done
  echo "the window \"$title\" did not appear" >&2
  exit 1
}

# Takes the screen's area LEFTxTOP+WIDTHxHEIGHT into TARGET once two pictures
# in a row agree (what a window shows is drawn after it first maps).
shoot_area() {
  local area="$1" target="$2" previous=
  for _ in $(seq 50); do
    import -window root -crop "$area" +repage "ppm:$work/shot.ppm"
    [ -n "$previous" ] && cmp -s "$work/shot.ppm" "$previous" && break
    mv "$work/shot.ppm" "$work/previous.ppm"
    previous="$work/previous.ppm"
    sleep 0.2
  done
  mkdir -p "$(dirname "$target")"
  convert "$work/shot.ppm" "$target"
  echo "$target"
}

# Takes the screen's area of WINDOW into TARGET: the screen rather than the
# window itself, so that a menu open over the window is in the picture.
shoot() {
  local window="$1" target="$2" left top width height
  read -r left top width height < <(xwininfo -id "$window" | awk '
    /Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF}
    /Width:/ {w=$NF} /Height:/ {h=$NF} END {print x, y, w, h}')
  shoot_area "${width}x${height}+${left}+${top}" "$target"
}
