# SPDX-License-Identifier: MIT
# Sourced by the scripts that drive real programs in a virtual X server or on a private bus.
# Defines: work (a fresh folder, removed on exit), program_pid (set it when the program runs),
# fail MESSAGE, patience (seconds any awaited state gets), wait_for COMMAND..., start_xvfb
# (exports DISPLAY), start_openbox (a real window manager on it), focus WINDOW, frame_of WINDOW
# and wait_gone NAME-REGEX.
# The caller sets `me` (its name, for messages) first, and may set `screen` (WIDTHxHEIGHT,
# 1024x768 unless set) for the size of the X server's screen.

work=$(mktemp -d)
xvfb_pid=""
wm_pid=""
program_pid=""
cleanup() {
  [ -z "$program_pid" ] || kill "$program_pid" 2>/dev/null || true
  [ -z "$wm_pid" ] || kill "$wm_pid" 2>/dev/null || true
  [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "$me: $*" >&2; exit 1; }

# A state that comes at all comes within seconds, but a loaded machine (parallel builds and
# tests) can stall a fresh X client for tens of them; one that never comes fails after this.
patience=60

# Runs COMMAND until it succeeds: status 0 then, 1 once `patience` seconds have passed. The
# caller says what did not happen (`wait_for ... || fail ...`), with the logs read only then.
wait_for() {
  local deadline=$((SECONDS + patience))
  until "$@"; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.1  # only the pause between two looks at the state waited for
  done
}

start_xvfb() {
  # Xvfb picks a free display itself and writes its number.
  Xvfb -displayfd 3 -screen 0 "${screen:-1024x768}x24" -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
  xvfb_pid=$!
  wait_for test -s "$work/display" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
  export DISPLAY=":$(head -n1 "$work/display")"
  unset WAYLAND_DISPLAY QT_QPA_PLATFORM
  export XDG_RUNTIME_DIR="$work/runtime"
  mkdir -m 700 "$XDG_RUNTIME_DIR"
}

# openbox with its stock settings (title bars, focus and activation as on a desktop); returns
# once it manages the screen.
start_openbox() {
  mkdir -p "$work/home"
  HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" openbox --sm-disable \
    >"$work/openbox.log" 2>&1 &
  wm_pid=$!
  wait_for manages_screen || fail "openbox did not start: $(cat "$work/openbox.log")"
}
# True once openbox runs and has announced itself on the root window; fails the script at once
# when it has ended instead.
manages_screen() {
  kill -0 "$wm_pid" 2>/dev/null || fail "openbox ended: $(cat "$work/openbox.log")"
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'
}

# Gives WINDOW the keyboard: through the window manager where there is one, as a click on it
# would; directly where there is none.
focus() {
  if [ -n "$wm_pid" ]; then
    xdotool windowactivate --sync "$1"
  else
    xdotool windowfocus --sync "$1"
  fi
}

# The window manager's frame around WINDOW (title bar and border), or WINDOW itself when
# nothing frames it.
frame_of() {
  local window=$1 parent
  while parent=$(xwininfo -id "$window" -tree | sed -n 's/^ *Parent window id: \(0x[0-9a-f]*\).*/\1/p')
        [ -n "$parent" ] && ! xwininfo -id "$parent" | grep -q '(the root window)'; do
    window=$parent
  done
  echo "$window"
}

# Waits until no visible window's name matches the regex.
wait_gone() {
  wait_for gone "$1" || fail "the window '$1' did not close"
}
gone() { ! xdotool search --onlyvisible --name "$1" >/dev/null; }
