#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# bmpconv where no display can be opened: one line of its own and exit status 1; --help and
# --version answer without any display.
# Usage: no-display.sh PROGRAM VERSION
set -uo pipefail
program=$1
version=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "no-display: $*" >&2; failed=1; }

# run NAME ENV... -- ARGS...: runs the program without any display but what ENV gives.
run() {
  local name=$1
  shift
  local env=()
  while [ "$1" != "--" ]; do env+=("$1"); shift; done
  shift
  status=0
  env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM XDG_RUNTIME_DIR="$work" "${env[@]}" \
    "$program" "$@" >"$work/$name.out" 2>"$work/$name.err" </dev/null || status=$?
}

line="bmpconv: cannot open a display; for batches use moe2bmp"
# No display at all, an X display that nobody serves, and a Wayland socket that is not there.
for case in "none" "DISPLAY=:97" "QT_QPA_PLATFORM=xcb DISPLAY=:97" "WAYLAND_DISPLAY=gone-0"; do
  read -ra settings <<<"$([ "$case" = none ] || echo "$case")"
  run window "${settings[@]}" --
  [ "$status" -eq 1 ] || fail "$case: exit status $status, expected 1"
  [ "$(cat "$work/window.err")" = "$line" ] || fail "$case: stderr is '$(cat "$work/window.err")'"
  [ ! -s "$work/window.out" ] || fail "$case: stdout is '$(cat "$work/window.out")'"
done

run help -- --help
[ "$status" -eq 0 ] || fail "--help: exit status $status"
head -n1 "$work/help.out" | grep -qx 'Usage: bmpconv \[FOLDER | FILE...\]' ||
  fail "--help printed '$(cat "$work/help.out")'"
[ ! -s "$work/help.err" ] || fail "--help: stderr is '$(cat "$work/help.err")'"

run version -- --version
[ "$status" -eq 0 ] || fail "--version: exit status $status"
[ "$(cat "$work/version.out")" = "bmpconv $version" ] ||
  fail "--version printed '$(cat "$work/version.out")'"

# A help that cannot be written says why.
status=0
env -u DISPLAY "$program" --help >/dev/full 2>"$work/full.err" || status=$?
[ "$status" -eq 1 ] || fail "--help to a full device: exit status $status"
grep -q "No space left on device" "$work/full.err" || fail "--help to a full device: '$(cat "$work/full.err")'"

exit "$failed"
