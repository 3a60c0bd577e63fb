#!/usr/bin/env bash
# Starts the Release build's program on the simulated instrument under Xvfb
# (a 1920 x 1080 screen) with a real window manager (openbox) and checks, from
# the X server's own view (Dotfield/tests/Desktop), that its windows stand
# where an operator can use them: every frame wholly on screen, no window over
# another (so none over Abort or the jog pad), the main window with the
# keyboard; at start for every positioner model, and on the DropwrightIIb
# with a pattern document open and while it prints. Saves a picture of the
# screen for each check in <build-dir>/screenshots/desktop-*.png.
# Usage: scripts/desktop-check.sh [build-dir]   (default build-rel)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build-rel}" && pwd)
program="$build/Dotfield/dotfield"
check="$build/Dotfield/tests/Desktop/dotfield-desktop-check"
shots="$build/screenshots"
mkdir -p "$shots"
for tool in Xvfb openbox; do
  command -v "$tool" >/dev/null || { echo "desktop-check: $tool is missing (scripts/install-deps.sh installs it)" >&2; exit 1; }
done
[ -x "$program" ] && [ -x "$check" ] || { echo "desktop-check: build dotfield and dotfield-desktop-check in $build first" >&2; exit 1; }

work=$(mktemp -d)
pids=()
cleanup() {
  local pid
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

# A display of our own; Xvfb writes its number once it accepts clients.
exec {displayfd}<> <(:)
Xvfb -displayfd "$displayfd" -screen 0 1920x1080x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
read -r -t 30 -u "$displayfd" number || { echo "desktop-check: Xvfb did not start" >&2; cat "$work/xvfb.log" >&2; exit 1; }
export DISPLAY=":$number"
unset QT_QPA_PLATFORM
openbox --sm-disable >"$work/openbox.log" 2>&1 &
pids+=($!)

failed=0
pid=
log=
# start <name> <program arguments...>: the program with settings of its own.
start() {
  local home="$work/$1"
  shift
  mkdir -p "$home"/{config,data,state}
  log="$home/program.log"
  echo "== dotfield $*"
  XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" XDG_STATE_HOME="$home/state" \
    "$program" "$@" >"$log" 2>&1 &
  pid=$!
}
# check <picture name> <check arguments...>: waits until the checks hold (at
# most a minute) and says what it saw.
check() {
  local name=$1
  shift
  if ! "$check" "$@" --deadline 60 --screenshot "$shots/desktop-$name.png"; then
    echo "desktop-check: $name FAILED; the program said:" >&2
    cat "$log" >&2
    failed=1
  fi
}
stop() {
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}

for model in IIa Desktop Proto; do
  start "$model" --simulated-instrument="$model"
  check "$model" --expect Camera --expect Humidity
  stop
done
# The DropwrightIIb with a document: as it opens, then while it prints (the
# program presses Print and keeps the file while the print runs).
export DOTFIELD_PRINT_FOR_DESKTOP_CHECK="$work/printing"
start IIb --simulated-instrument=IIb "$root/examples/two-solutions.pattern"
check document --expect Camera --expect Humidity --expect two-solutions
check printing --expect Camera --expect Humidity --expect two-solutions --while "$DOTFIELD_PRINT_FOR_DESKTOP_CHECK"
stop
exit "$failed"
