#!/usr/bin/env bash
# Starts the Release build's program on the simulated instrument under Xvfb
# with real window managers (openbox, fluxbox, icewm) on a 1366 x 768 laptop
# screen and a 1920 x 1080 one, each window manager and screen on a display of
# its own, all side by side, and checks from the X server's own view
# (Dotfield/tests/Desktop) that its windows stand where an operator can use
# them: every frame wholly on the screen and no smaller than its minimum, no
# window over the main window (and, on the larger screen, none over another),
# the main window with the keyboard on a desktop that has stopped changing,
# and no other window of the program holding the keyboard at any moment from
# the start; at start (each positioner model on some of the desktops), and on
# the DropwrightIIb with a pattern document open and while it prints. The
# program runs in the test harness (dotfield-test-harness), which presses
# Print once the document can print and the check has judged the desktop
# with the document open. Saves a picture of the screen for each
# check in <build-dir>/screenshots/desktop-<wm>-<screen>-<phase>.png. Beside
# them it shows that the check fails a desktop that never settles and one
# where a window took the keyboard for a moment, on a tiny stand-in client.
# Usage: scripts/desktop-check.sh [build-dir]   (default build-rel)
# DESKTOP_CHECK_FIRST_DISPLAY=N runs the desktops on displays :N, :N+1, ...
# instead of free ones Xvfb picks itself; DESKTOP_CHECK_WINDOW_MANAGERS and
# DESKTOP_CHECK_SCREENS (words such as "openbox icewm", "1280x720") check
# other window managers and screens.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build-rel}" && pwd)
program="$build/Dotfield/tests/Harness/dotfield-test-harness"
check="$build/Dotfield/tests/Desktop/dotfield-desktop-check"
fake="$build/Dotfield/tests/Desktop/dotfield-desktop-fake"
shots="$build/screenshots"
read -r -a window_managers <<<"${DESKTOP_CHECK_WINDOW_MANAGERS:-openbox fluxbox icewm}"
read -r -a screens <<<"${DESKTOP_CHECK_SCREENS:-1366x768 1920x1080}"
models=(IIa Desktop Proto)
mkdir -p "$shots"
for tool in Xvfb "${window_managers[@]}"; do
  command -v "$tool" >/dev/null || { echo "desktop-check: $tool is missing (scripts/install-deps.sh installs it)" >&2; exit 1; }
done
[ -x "$program" ] && [ -x "$check" ] && [ -x "$fake" ] ||
  { echo "desktop-check: build dotfield-test-harness, dotfield-desktop-check and dotfield-desktop-fake in $build first" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Each job below runs in the background, in a shell of its own, and kills
# what it started (the pids it lists) as it ends.
pids=()
stop_all() {
  local p
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  for p in "${pids[@]}"; do wait "$p" 2>/dev/null || true; done
}

# open_display <folder> <screen> <index> <window manager>: an X server of its
# own with the window manager running; sets DISPLAY and HOME.
open_display() {
  local dir=$1 screen=$2 index=$3 wm=$4 number
  mkdir -p "$dir/home/bin"
  # The window managers keep their settings in the home folder: one of its own.
  export HOME="$dir/home"
  # fluxbox asks fbsetbg for a wallpaper, which opens a message window when
  # it finds no tool to set one: there is nothing to set.
  printf '#!/bin/sh\nexit 0\n' >"$dir/home/bin/fbsetbg"
  chmod +x "$dir/home/bin/fbsetbg"
  # Xvfb writes the number of its display (a free one unless named) once it
  # accepts clients.
  local named=()
  [ -z "${DESKTOP_CHECK_FIRST_DISPLAY:-}" ] || named=(":$((DESKTOP_CHECK_FIRST_DISPLAY + index))")
  exec {displayfd}<> <(:)
  Xvfb "${named[@]}" -displayfd "$displayfd" -screen 0 "${screen}x24" -nolisten tcp >"$dir/xvfb.log" 2>&1 &
  pids+=($!)
  read -r -t 30 -u "$displayfd" number || { echo "Xvfb did not start"; cat "$dir/xvfb.log"; return 1; }
  export DISPLAY=":$number"
  unset QT_QPA_PLATFORM
  case $wm in
    openbox) openbox --sm-disable ;;
    fluxbox) PATH="$dir/home/bin:$PATH" fluxbox ;;
    *) "$wm" ;;
  esac >"$dir/wm.log" 2>&1 &
  pids+=($!)
  "$check" --wait-for-window-manager 30 || { echo "$wm did not start"; cat "$dir/wm.log"; return 1; }
}

# fakes <index>: the check itself, on a tiny client standing in for the
# program: it must pass a still desktop and fail one that never settles and
# one where another window took the keyboard for a second.
fakes() {
  trap stop_all EXIT
  open_display "$work/fakes" 1920x1080 "$1" openbox
  local mode expected status failed=0
  for mode in still:0 moving:1 grabbing:1; do
    expected=${mode#*:}
    mode=${mode%%:*}
    "$fake" "$mode" >/dev/null 2>&1 &
    pids+=($!)
    echo "== the check on a fake program: $mode"
    status=0
    "$check" --at-least 5 --phase "$mode" --expect Side --deadline 8 || status=$?
    kill "${pids[-1]}" 2>/dev/null || true
    wait "${pids[-1]}" 2>/dev/null || true
    if [ "$status" != "$expected" ]; then
      echo "desktop-check: the check ended with status $status on the fake program's $mode desktop, not $expected"
      failed=1
    fi
  done
  return "$failed"
}

# desktop <window manager> <screen> <index>: one display with its window
# manager and the program's runs on it; fails when a check failed.
desktop() {
  local wm=$1 screen=$2 index=$3
  local dir="$work/$wm-$screen" failed=0 pid
  trap stop_all EXIT
  open_display "$dir" "$screen" "$index" "$wm"

  # Where the screen is short of room, the windows that matter less (the
  # camera, the humidity window, the state panels titled "Dotfield") may
  # overlap the others, and any window may stand behind the main window
  # (stacked under it, so it and its Abort stay in sight), never over it.
  local overlaps=()
  [ "$screen" = 1920x1080 ] ||
    overlaps=(--may-overlap Camera --may-overlap Humidity --may-overlap "Dotfield" --may-stand-behind-main yes)
  # run <name> <check arguments...> -- <harness arguments...>: a run of the
  # program with settings of its own, checked from its start.
  run() {
    local name=$1 home="$dir/$1" checks=()
    shift
    while [ "$1" != -- ]; do checks+=("$1"); shift; done
    shift
    mkdir -p "$home"/{config,data,state}
    XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" XDG_STATE_HOME="$home/state" \
      "$program" "$@" >"$home/program.log" 2>&1 &
    pid=$!
    pids+=($pid)
    echo "== $wm, $screen: dotfield $*"
    if ! "$check" "${checks[@]}"; then
      echo "desktop-check: $wm, $screen, $name FAILED; the program said:"
      cat "$home/program.log"
      failed=1
    fi
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  }
  local model=${models[$((index % ${#models[@]}))]} picture="$shots/desktop-$wm-$screen"
  # Windows that come late (a state panel once the dispenser is calibrated)
  # are still seen: the first run is watched for 20 s at least.
  run start --at-least 20 --phase "at start ($model)" --expect Camera --expect Humidity "${overlaps[@]}" \
    --deadline 60 --screenshot "$picture-start.png" -- --simulated-instrument="$model"
  run document \
    --phase "with a document open" --expect Camera --expect Humidity --expect two-solutions "${overlaps[@]}" \
    --deadline 60 --screenshot "$picture-document.png" --done "$dir/judged" \
    --phase "while printing" --expect Camera --expect Humidity --expect two-solutions "${overlaps[@]}" \
    --while "$dir/printing" --deadline 60 --screenshot "$picture-printing.png" \
    -- --print-while "$dir/printing" --print-after "$dir/judged" \
    -- --simulated-instrument=IIb "$root/examples/two-solutions.pattern"
  return "$failed"
}

desktops=()
fakes 0 >"$work/fakes.out" 2>&1 &
desktops+=("$!:fakes")
index=1
for wm in "${window_managers[@]}"; do
  for screen in "${screens[@]}"; do
    desktop "$wm" "$screen" "$index" >"$work/$wm-$screen.out" 2>&1 &
    desktops+=("$!:$wm-$screen")
    index=$((index + 1))
  done
done
failed=()
for entry in "${desktops[@]}"; do
  if ! wait "${entry%%:*}"; then
    failed+=("${entry#*:}")
  fi
  cat "$work/${entry#*:}.out"
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "desktop-check: FAILED on ${failed[*]}" >&2
  exit 1
fi
echo "desktop-check: every desktop passed"
