#!/usr/bin/env bash
# Runs the Release build's program on the simulated instrument, with the
# pattern document examples/two-solutions.pattern, on real desktops: a headless
# Wayland compositor (weston) and X servers (Xvfb) with window managers (jwm,
# whose focus follows the mouse, and xfwm4), each at 1024 x 768, 1280 x 720,
# 1920 x 1080 and 2560 x 1440 at twice the scale, every desktop on a display
# of its own,
# all side by side. The program runs in the test harness
# (dotfield-test-harness --desktop-check), whose observer looks from inside
# Qt at start, after opening every Windows menu entry (the document open) and
# while the document prints, types stray keys and Abort's shortcut, answers
# each question with Enter and, asked again, with Escape, and writes
# a report; dotfield-desktop-judge judges it (Dotfield/tests/Desktop) and
# prints each fault. Saves each phase's screen as
# <build-dir>/screenshots/desktop-<desktop>-<screen>-<phase>.png, and the
# report beside them as desktop-<desktop>-<screen>-report.txt. Beside them
# it shows the judgement fails a stand-in whose Abort is covered, that opens a
# second window or that starts with the keyboard in a field, and passes the
# stand-in without those faults.
# Usage: scripts/desktop-check.sh [build-dir]   (default build-rel)
# DESKTOP_CHECK_DESKTOPS and DESKTOP_CHECK_SCREENS (words such as "weston
# jwm", "1280x720 2560x1440@2") check other desktops and screens; on a screen
# ending in "+large" the desktop's fonts are set to 120 dots an inch for 96,
# from which Qt scales the whole window a quarter larger, as a desktop set to
# 125 % does (a 1280 x 720 screen holds 1024 x 576 of the program's pixels).
# The desktop's font is the machine's sans-serif: scripts/install-deps.sh
# installs the families desktops bring (Noto Sans, which fontconfig then
# prefers, and Liberation Sans beside DejaVu Sans).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build-rel}" && pwd)
program="$build/Dotfield/tests/Harness/dotfield-test-harness"
judge="$build/Dotfield/tests/Desktop/dotfield-desktop-judge"
fake="$build/Dotfield/tests/Desktop/dotfield-desktop-fake"
shots="$build/screenshots"
read -r -a desktops <<<"${DESKTOP_CHECK_DESKTOPS:-weston jwm xfwm4}"
read -r -a screens <<<"${DESKTOP_CHECK_SCREENS:-1024x768 1280x720 1280x720+large 1920x1080 2560x1440@2}"
# The longest a program run may take; only a hang comes near it.
run_limit=300
mkdir -p "$shots"
for tool in Xvfb xprop weston jwm "${desktops[@]}"; do
  command -v "$tool" >/dev/null || { echo "desktop-check: $tool is missing (scripts/install-deps.sh installs it)" >&2; exit 1; }
done
[ -x "$program" ] && [ -x "$judge" ] && [ -x "$fake" ] ||
  { echo "desktop-check: build dotfield-test-harness, dotfield-desktop-judge and dotfield-desktop-fake in $build first" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Each desktop below runs in the background, in a shell of its own, and
# kills what it started (the pids it lists) as it ends.
pids=()
stop_all() {
  local p
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  for p in "${pids[@]}"; do wait "$p" 2>/dev/null || true; done
}

# until_true <seconds> <command...>: waits until the command succeeds; fails
# when it has not within the time.
until_true() {
  local deadline=$((SECONDS + $1))
  shift
  until "$@" >/dev/null 2>&1; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.1
  done
}

# open_wayland <folder> <width>x<height> <scale>: a headless weston of its
# own; sets what Qt needs to show its windows there.
open_wayland() {
  local dir=$1 size=$2 scale=$3
  export XDG_RUNTIME_DIR="$dir/runtime"
  mkdir -p -m 700 "$XDG_RUNTIME_DIR"
  weston --backend=headless-backend.so --width="${size%x*}" --height="${size#*x}" --scale="$scale" \
    --socket=wayland-check --idle-time=0 --log="$dir/weston.log" >/dev/null 2>&1 &
  pids+=($!)
  until_true 30 test -S "$XDG_RUNTIME_DIR/wayland-check" || { echo "weston did not start"; cat "$dir/weston.log"; return 1; }
  export WAYLAND_DISPLAY=wayland-check QT_QPA_PLATFORM=wayland
  unset DISPLAY
}

# open_x11 <folder> <width>x<height> <scale> <window manager>: an X server of
# its own with the window manager running; sets DISPLAY and HOME.
open_x11() {
  local dir=$1 size=$2 scale=$3 wm=$4 number
  # The window managers keep their settings in the home folder: one of its own.
  export HOME="$dir/home"
  mkdir -p "$HOME"
  # Xvfb writes the number of its display (a free one) once it accepts clients.
  exec {displayfd}<> <(:)
  Xvfb -displayfd "$displayfd" -screen 0 "${size}x24" -nolisten tcp >"$dir/xvfb.log" 2>&1 &
  pids+=($!)
  read -r -t 30 -u "$displayfd" number || { echo "Xvfb did not start"; cat "$dir/xvfb.log"; return 1; }
  export DISPLAY=":$number" QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR="$scale"
  # mutter runs as an X11 window manager only when told so.
  local command=("$wm")
  [[ $wm != mutter ]] || command=(mutter --x11 --replace)
  # Some window managers (xfwm4) read their settings over the session bus
  # and never manage without one: a bus of its own where none is given.
  [ -n "${DBUS_SESSION_BUS_ADDRESS:-}" ] || command=(dbus-run-session -- "${command[@]}")
  "${command[@]}" >"$dir/wm.log" 2>&1 &
  pids+=($!)
  # A window manager announces itself on the root window once it manages.
  until_true 30 sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"' ||
    { echo "$wm did not start"; cat "$dir/wm.log"; return 1; }
}

# open_desktop <folder> <desktop> <screen>: screen is <width>x<height>, with
# "@<scale>" for a scaled one.
open_desktop() {
  local dir=$1 desktop=$2 screen=$3 scale=1 size=$3
  [[ $screen != *@* ]] || { scale=${screen#*@}; size=${screen%@*}; }
  mkdir -p "$dir"
  # A display server another program on the machine disturbs as it starts
  # (a display taken between its choice and its start) is started again.
  local attempt started
  for attempt in 1 2 3; do
    started=${#pids[@]}
    if [ "$desktop" = weston ]; then
      open_wayland "$dir" "$size" "$scale" && return 0
    else
      open_x11 "$dir" "$size" "$scale" "$desktop" && return 0
    fi
    local p
    for p in "${pids[@]:$started}"; do kill "$p" 2>/dev/null || true; wait "$p" 2>/dev/null || true; done
    pids=("${pids[@]:0:$started}")
    echo "desktop-check: starting $desktop failed (attempt $attempt)"
  done
  return 1
}

# judged <report> <log>: judges the report; prints the faults and the
# program's output when there are any.
judged() {
  if ! "$judge" "$1"; then
    echo "  the program said:"
    sed 's/^/    /' "$2"
    return 1
  fi
}

# program_run <desktop> <screen>: the program observed on the desktop.
program_run() {
  local desktop=$1 screen=$2 dir="$work/$1-$2"
  trap stop_all EXIT
  open_desktop "$dir" "$desktop" "${screen%+large}"
  if [[ $screen == *+large ]]; then export QT_FONT_DPI=120; fi
  mkdir -p "$dir"/{config,data,state}
  echo "== $desktop, $screen"
  local status=0
  # A report or picture left from an earlier run must not stand for this one.
  local report="$shots/desktop-$desktop-$screen-report.txt"
  rm -f "$shots/desktop-$desktop-$screen-"*
  XDG_CONFIG_HOME="$dir/config" XDG_DATA_HOME="$dir/data" XDG_STATE_HOME="$dir/state" \
    timeout "$run_limit" "$program" --desktop-check "$report" --desktop-pictures "$shots/desktop-$desktop-$screen" \
    -- --simulated-instrument=IIb "$root/examples/two-solutions.pattern" >"$dir/program.log" 2>&1 || status=$?
  judged "$report" "$dir/program.log" || return 1
  if [ "$status" != 0 ]; then
    echo "  the program ended with status $status; it said:"
    sed 's/^/    /' "$dir/program.log"
    return 1
  fi
}

# stand_ins: the judgement on the stand-in: it must pass the sound one and
# fail each fault for what it is.
stand_ins() {
  local dir="$work/stand-ins" mode expected status failed=0
  trap stop_all EXIT
  open_desktop "$dir" jwm 1280x720
  for mode in "sound:sound" "covered:Abort is covered" "second-window:besides the main window" \
    "keyboard-taken:stray keys typed to QDockWidget/panelField changed"; do
    expected=${mode#*:}
    mode=${mode%%:*}
    echo "== the stand-in: $mode"
    status=0
    timeout "$run_limit" "$fake" "$mode" "$dir/$mode.txt" "$dir/$mode" >"$dir/$mode.log" 2>&1 || status=$?
    [ "$status" = 0 ] || echo "  the stand-in ended with status $status"
    "$judge" "$dir/$mode.txt" >"$dir/$mode.judged" || true
    grep -F -m1 "$expected" "$dir/$mode.judged" || true
    if ! grep -qF "$expected" "$dir/$mode.judged"; then
      cat "$dir/$mode.judged" "$dir/$mode.log"
      echo "desktop-check: the judgement of the stand-in's $mode window does not say \"$expected\""
      failed=1
    fi
  done
  return "$failed"
}

echo "desktop-check: the desktops' font is $(fc-match -f '%{family[0]}' sans-serif)"
runs=()
stand_ins >"$work/stand-ins.out" 2>&1 &
runs+=("$!:stand-ins")
for desktop in "${desktops[@]}"; do
  for screen in "${screens[@]}"; do
    program_run "$desktop" "$screen" >"$work/$desktop-$screen.out" 2>&1 &
    runs+=("$!:$desktop-$screen")
  done
done
failed=()
for entry in "${runs[@]}"; do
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
