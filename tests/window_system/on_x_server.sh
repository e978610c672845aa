#!/usr/bin/env bash
# Runs a test program on a real X server of its own: an Xvfb of the given
# screen size, the desktop's font setting at the given dpi (Xft.dpi, as a
# desktop's font scaling sets it), and the openbox window manager.
#   on_x_server.sh WIDTHxHEIGHT DPI PROGRAM [ARGS...]
set -u
size=$1 dpi=$2; shift 2
for tool in Xvfb openbox xprop; do
  command -v "$tool" >/dev/null || { echo "on_x_server.sh: $tool is not installed (scripts/install-deps.sh installs it)" >&2; exit 1; }
done
work=$(mktemp -d)
xvfb_pid="" wm_pid=""
cleanup() {
  [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# The server picks a free display and writes its number to fd 3 once ready.
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 "${size}x24" -dpi "$dpi" -nolisten tcp -noreset +extension XTEST \
     >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
exec 3>&-
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  kill -0 "$xvfb_pid" 2>/dev/null || { cat "$work/xvfb.log" >&2; exit 1; }
  sleep 0.1
done
[ -s "$work/display" ] || { echo "on_x_server.sh: Xvfb did not start" >&2; cat "$work/xvfb.log" >&2; exit 1; }
export DISPLAY=":$(tr -dc 0-9 <"$work/display")"

xprop -root -format RESOURCE_MANAGER 8s -set RESOURCE_MANAGER "Xft.dpi:	$dpi"
# openbox with its defaults, whatever the user's own configuration says.
mkdir -p "$work/config/openbox"
cp /etc/xdg/openbox/rc.xml "$work/config/openbox/rc.xml" 2>/dev/null
XDG_CONFIG_HOME="$work/config" openbox --config-file "$work/config/openbox/rc.xml" >"$work/openbox.log" 2>&1 &
wm_pid=$!
for _ in $(seq 100); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  kill -0 "$wm_pid" 2>/dev/null || { cat "$work/openbox.log" >&2; exit 1; }
  sleep 0.1
done
xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' \
  || { echo "on_x_server.sh: openbox did not start" >&2; cat "$work/openbox.log" >&2; exit 1; }

export QT_QPA_PLATFORM=xcb
export ARQ_X_SCREEN="$size" ARQ_X_DPI="$dpi"
"$@"
exit $?
