#!/usr/bin/env bash
# Opens each Gerber file in the program (OpenDocumentOnce: file to drawn
# preview, and to the print order ready, offscreen) and renders it with the
# peer's own viewer to a 1600 x 1000 image (gerbv -x png -w 1600x1000), each in
# a fresh process on the same one processor, alternately (who goes first
# alternates too), and prints the median and range of each figure: wall
# times first, then processor times (ours: every thread of the process from
# the start of the opening; gerbv: user and system time of the whole run),
# which other work on a shared machine does not count.
#   open-beside-gerbv.sh OPEN_DOCUMENT_ONCE ROUNDS CPU FILE...
set -euo pipefail
open_once=$1 rounds=$2 cpu=$3
shift 3
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# Median and range of the numbers on standard input.
spread() {
    sort -g | awk '{ v[NR] = $1 } END {
        m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
        printf "%.0f [%.0f-%.0f]", m, v[1], v[NR] }'
}

ours() {
    taskset -c "$cpu" "$open_once" "$1" "$scratch/report" 2>/dev/null
    read -r drawn ready peak drawnCpu readyCpu <"$scratch/report"
    echo "$drawn" >>"$scratch/drawn"
    echo "$ready" >>"$scratch/ready"
    echo "$peak" >>"$scratch/peak"
    echo "$drawnCpu" >>"$scratch/drawn-cpu"
    echo "$readyCpu" >>"$scratch/ready-cpu"
}

peer() {
    /usr/bin/time -f "%e %M %U %S" -o "$scratch/time" taskset -c "$cpu" \
        gerbv -x png -w 1600x1000 -o "$scratch/render.png" "$1" >/dev/null 2>&1
    read -r seconds kilobytes user system <"$scratch/time"
    awk -v s="$seconds" 'BEGIN { print s * 1000 }' >>"$scratch/gerbv-ms"
    awk -v u="$user" -v s="$system" 'BEGIN { print (u + s) * 1000 }' >>"$scratch/gerbv-cpu"
    awk -v k="$kilobytes" 'BEGIN { print k / 1024 }' >>"$scratch/gerbv-mb"
}

format='%-28s %-22s %-22s %-18s %-18s %-14s %-22s %-22s %-18s\n'
printf "$format" file "open, drawn (ms)" "print ready (ms)" "gerbv render (ms)" "peak above idle" "gerbv peak" \
    "drawn, processor (ms)" "ready, processor (ms)" "gerbv processor (ms)"
for file in "$@"; do
    rm -f "$scratch"/drawn* "$scratch"/ready* "$scratch"/peak "$scratch"/gerbv-*
    ours "$file" >/dev/null && peer "$file" # one round unmeasured: both in the page cache
    rm -f "$scratch"/drawn* "$scratch"/ready* "$scratch"/peak "$scratch"/gerbv-*
    for ((round = 0; round < rounds; ++round)); do
        if ((round % 2 == 0)); then ours "$file"; peer "$file"; else peer "$file"; ours "$file"; fi
    done
    printf "$format" "$(basename "$file")" \
        "$(spread <"$scratch/drawn")" "$(spread <"$scratch/ready")" "$(spread <"$scratch/gerbv-ms")" \
        "$(spread <"$scratch/peak") MB" "$(spread <"$scratch/gerbv-mb") MB" \
        "$(spread <"$scratch/drawn-cpu")" "$(spread <"$scratch/ready-cpu")" "$(spread <"$scratch/gerbv-cpu")"
done
