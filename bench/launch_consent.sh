#!/usr/bin/env bash
# Launch to the first drawn frame of the first scene (the privacy consent), offscreen, as a
# whole process: the program starts with a fresh data folder, draws one frame and ends.
# Prints the median and the spread of RUNS runs (default 15) of wall time and the median
# processor time (user + system, all threads), with the headless run (no drawing) beside it
# for comparison. On a loaded machine the wall time waits for a core; the processor time is
# what the launch costs. Usage: bench/launch_consent.sh [RUNS]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
game="${KM_GAME:-$root/build/release/kestrel-moto}"
runs="${1:-15}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

measure() {  # mode
  for ((i = 0; i < runs; i++)); do
    rm -rf "$work/data"
    /usr/bin/time -o "$work/time" -f "%e %U %S" "$game" "--$1" --data-dir "$work/data" --frames 1 \
      >/dev/null 2>&1
    awk '{ printf "%.0f %.0f\n", $1 * 1000, ($2 + $3) * 1000 }' "$work/time"
  done >"$work/$1"
  local wall cpu
  wall=$(cut -d' ' -f1 "$work/$1" | sort -n | awk '{ v[NR] = $1 } END { printf "median %4d ms (min %d, max %d)", v[int((NR + 1) / 2)], v[1], v[NR] }')
  cpu=$(cut -d' ' -f2 "$work/$1" | sort -n | awk '{ v[NR] = $1 } END { printf "median %4d ms", v[int((NR + 1) / 2)] }')
  printf '%-10s wall %s   cpu (user+sys) %s   %d runs\n' "$1" "$wall" "$cpu" "$runs"
}

grep -q '"ConsentScene"' "$root/assets/Scenes/build.json" || { echo "no consent scene first" >&2; exit 1; }
measure offscreen
measure headless
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
