#!/usr/bin/env bash
# Imports every hostile file in a fresh process pinned to one core, as the
# program opens a file, and prints each one's processor time (user + system),
# peak resident memory, size and outcome from /usr/bin/time -v.
# Use: bench/ImportBudget/time-hostile-imports.sh BUILD_DIR [FOLDER]
# IMPORT_ONCE names another importing program (an older build's), and
# TIME_LIMIT the seconds after which an import is stopped (default 120).
set -euo pipefail
build=${1:?build directory (a Release tree with benchmarks)}
folder=${2:-$(mktemp -d)}
import_once=${IMPORT_ONCE:-$build/bench/FreshImport/DotfieldImportOnce}
time_limit=${TIME_LIMIT:-120}
"$build/bench/ImportBudget/WriteHostileImportFiles" "$folder" >/dev/null
printf '%-28s %8s %10s %9s  %s\n' file "MB" "cpu s" "peak MB" outcome
for path in "$folder"/*; do
  case "$path" in *.dxf) kind=dxf ;; *.gbr) kind=gerber ;; *) continue ;; esac
  log=$(mktemp)
  outcome=$( { taskset -c 0 /usr/bin/time -v timeout "$time_limit" "$import_once" "$kind" "$path" 2>"$log" >/dev/null && echo imported; } || head -c 160 "$log" | head -n 1)
  user=$(awk -F': ' '/User time/ {print $2}' "$log")
  system=$(awk -F': ' '/System time/ {print $2}' "$log")
  peak=$(awk -F': ' '/Maximum resident/ {print $2}' "$log")
  size=$(stat -c %s "$path")
  printf '%-28s %8.1f %10.2f %9.0f  %s\n' "$(basename "$path")" "$(echo "$size / 1048576" | bc -l)" \
    "$(echo "$user + $system" | bc -l)" "$(echo "$peak / 1024" | bc -l)" "$outcome"
  rm -f "$log"
done
