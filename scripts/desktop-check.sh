#!/usr/bin/env bash
# Starts the Release build's program on the simulated instrument under Xvfb
# with a real window manager (openbox) and checks, from the X server's own
# view, that its windows stand where an operator can use them: every frame
# wholly on screen, no window over another (so none over Abort or the jog
# pad), the main window with the keyboard; at start, with a pattern document
# open, and while that document prints. Runs for every positioner model.
# Saves a picture of the screen for each in build-rel/screenshots/.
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
# run <name> <check arguments...> -- <program arguments...>
run() {
  local name=$1
  shift
  local args=()
  while [ "$1" != "--" ]; do args+=("$1"); shift; done
  shift
  local home="$work/$name"
  mkdir -p "$home"/{config,data,state}
  XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" XDG_STATE_HOME="$home/state" \
    "$program" "$@" >"$home/program.log" 2>&1 &
  local pid=$!
  echo "== $name: dotfield $*"
  if ! "$check" "${args[@]}" --deadline 60 --screenshot "$shots/desktop-$name.png"; then
    echo "desktop-check: $name FAILED; the program said:" >&2
    cat "$home/program.log" >&2
    failed=1
  fi
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}

for model in IIa IIb Desktop Proto; do
  run "$model" --expect Camera -- --simulated-instrument="$model"
done
document="$root/examples/two-solutions.pattern"
run document --expect Camera --expect two-solutions -- --simulated-instrument "$document"
# The program presses Print and keeps the file while the print runs.
export DOTFIELD_PRINT_FOR_DESKTOP_CHECK="$work/printing"
run printing --expect Camera --expect two-solutions --while "$DOTFIELD_PRINT_FOR_DESKTOP_CHECK" \
  -- --simulated-instrument "$document"
exit "$failed"
