#!/usr/bin/env bash
# The peak memory of a 10 s offscreen ride on Level1 beside the GL driver's floor
# (kestrel-gl-floor: a bare SDL + GL program clearing a 1280 x 720 frame for 10 s), each the
# maximum resident set that /usr/bin/time reports, round by round, with medians.
#
#   bench/peak_memory.sh [--rounds N] [--cores LIST] [--build DIR] [--breakdown]
#
# --rounds N     rounds of both measurements (default 3). The rounds share one data folder, so
#                the first fills its kept programs (compiled, as in a player's first run) and
#                the later ones load them: the median is a returning player's ride
# --cores LIST   the cores both run on (default 4: taskset -c LIST); resident memory hardly
#                depends on the load, the ride's length in wall time does
# --build DIR    the build tree holding kestrel-moto and kestrel-gl-floor (default build/release)
# --breakdown    once more each, sampling /proc/PID/smaps every 0.2 s: where the resident memory
#                lies at each one's peak (the heap, anonymous maps, each library), biggest first
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build/release"
rounds=3
cores=4
breakdown=0
while (($#)); do
  case "$1" in
    --rounds) rounds="$2"; shift ;;
    --cores) cores="$2"; shift ;;
    --build) build="$2"; shift ;;
    --breakdown) breakdown=1 ;;
    *) echo "peak_memory: unknown option $1" >&2; exit 2 ;;
  esac
  shift
done
[[ "$rounds" =~ ^[1-9][0-9]*$ ]] || { echo "peak_memory: --rounds takes a whole number" >&2; exit 2; }
for tool in kestrel-moto kestrel-gl-floor; do
  [[ -x "$build/$tool" ]] || { echo "peak_memory: build $build/$tool first" >&2; exit 1; }
done

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/data" "$work/out"
ride=("$build/kestrel-moto" --offscreen --data-dir "$work/data" --scene Level1
      --script "$root/bench/ride_10s.txt")
floor=("$build/kestrel-gl-floor" 10)

# Peak resident set in kB of one run of the given command.
peak_kb() {
  (cd "$work/out" && /usr/bin/time -f '%M' taskset -c "$cores" "$@" 2>&1 >/dev/null | tail -n 1)
}

median() { printf '%s\n' "$@" | sort -g | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2}'; }

echo "round  ride_MB  floor_MB  above_MB"
rides=(); floors=(); aboves=()
for ((r = 1; r <= rounds; r++)); do
  ride_kb="$(peak_kb "${ride[@]}")"
  floor_kb="$(peak_kb "${floor[@]}")"
  [[ "$ride_kb" =~ ^[0-9]+$ && "$floor_kb" =~ ^[0-9]+$ ]] ||
    { echo "peak_memory: a run printed no peak ($ride_kb / $floor_kb)" >&2; exit 1; }
  rides+=("$((ride_kb / 1024))"); floors+=("$((floor_kb / 1024))")
  aboves+=("$(((ride_kb - floor_kb) / 1024))")
  printf '%5d  %7d  %8d  %8d\n' "$r" "${rides[-1]}" "${floors[-1]}" "${aboves[-1]}"
done
echo "peak memory (medians): ride $(median "${rides[@]}") MB, GL floor $(median "${floors[@]}") MB," \
  "above the floor $(median "${aboves[@]}") MB"

((breakdown)) || exit 0
# Resident memory by mapping at the sample with the largest total.
smaps_peak() {
  (cd "$work/out" && python3 - taskset -c "$cores" "$@" <<'EOF'
import collections, os, re, subprocess, sys, time
p = subprocess.Popen(sys.argv[1:], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
best, best_total, best_at, start = collections.Counter(), 0, 0.0, time.time()
while p.poll() is None:
    maps, name = collections.Counter(), None
    try:
        with open(f"/proc/{p.pid}/smaps") as f:
            for line in f:
                if re.match(r"^[0-9a-f]+-[0-9a-f]+ ", line):
                    fields = line.split()
                    name = os.path.basename(fields[5]) if len(fields) > 5 else "[anon]"
                elif line.startswith("Rss:"):
                    maps[name] += int(line.split()[1])
    except OSError:
        pass
    if sum(maps.values()) > best_total:
        best, best_total, best_at = maps, sum(maps.values()), time.time() - start
    time.sleep(0.2)
print(f"  peak {best_total / 1024:.1f} MB at {best_at:.1f} s")
for name, kb in best.most_common(12):
    print(f"  {kb / 1024:7.1f} MB  {name}")
EOF
  )
}
echo "ride, resident memory at its peak:"
smaps_peak "${ride[@]}"
echo "GL floor, resident memory at its peak:"
smaps_peak "${floor[@]}"
