#!/usr/bin/env bash
# The ride's drawing speed beside a peer game's, in the same run, on the same cores:
# BM_DrawRideFrame (kestrel-bench) and Debian's `supertuxkart` at its lowest settings racing
# on its lighthouse track (its own --profile-time counter, under Xvfb), interleaved round by
# round so both see the same load; then the peak memory of a 10 s offscreen ride beside the
# GL driver's floor (kestrel-gl-floor, a bare SDL + GL program).
#
#   bench/peer_compare.sh [--install-peer] [--rounds N] [--cores LIST] [--base DIR]
#
# --install-peer  installs the peer from Debian (apt-get install supertuxkart) when missing
# --rounds N      rounds of both measurements (default 3); medians and per-round ratios
# --cores LIST    the cores both run on (default 0,1: taskset -c LIST)
# --base DIR      also runs DIR/kestrel-bench each round (another build, to compare with)
# Needs build/release built with the benchmarks (kestrel-bench, kestrel-moto, kestrel-gl-floor).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build/release"
rounds=3
cores=0,1
install=0
base=""
while (($#)); do
  case "$1" in
    --install-peer) install=1 ;;
    --rounds) rounds="$2"; shift ;;
    --cores) cores="$2"; shift ;;
    --base) base="$2"; shift ;;
    *) echo "peer_compare: unknown option $1" >&2; exit 2 ;;
  esac
  shift
done
[[ "$rounds" =~ ^[1-9][0-9]*$ ]] || { echo "peer_compare: --rounds takes a whole number" >&2; exit 2; }

peer=/usr/games/supertuxkart
if [[ ! -x "$peer" ]]; then
  if ((install)); then
    apt-get install -y --no-install-recommends supertuxkart xvfb xauth
  else
    echo "peer_compare: $peer is missing (run with --install-peer)" >&2
    exit 1
  fi
fi
for tool in kestrel-bench kestrel-moto kestrel-gl-floor; do
  [[ -x "$build/$tool" ]] || { echo "peer_compare: build $build/$tool first" >&2; exit 1; }
done

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# Frames per second of our ride, and its counters, as "fps cpu_ms gl_calls draw_calls draw_calls_max allocs_second_ride".
ours() {
  local bin="$1" out="$work/bench.json"
  SDL_VIDEODRIVER=offscreen taskset -c "$cores" "$bin" --benchmark_filter='^BM_DrawRideFrame' \
    --benchmark_out="$out" --benchmark_out_format=json >/dev/null 2>&1
  python3 - "$out" <<'EOF'
import json, sys
b = json.load(open(sys.argv[1]))["benchmarks"][0]
print(" ".join(str(round(b.get(k, 0), 2)) for k in
               ("fps", "cpu_ms", "gl_calls", "draw_calls", "draw_calls_max", "allocs_second_ride")))
EOF
}

# The peer's average frames per second over a 10 s profiled race (its own config kept apart).
theirs() {
  local home="$work/peer-home"
  mkdir -p "$home"
  HOME="$home" taskset -c "$cores" xvfb-run -a -s "-screen 0 1280x720x24" "$peer" \
    --no-start-screen --track=lighthouse --numkarts=1 --laps=1 --profile-time=10 \
    --screensize=1280x720 --windowed --disable-particles --disable-animated-characters \
    --disable-motion-blur --disable-mlaa --disable-ssao --disable-ibl --disable-hd-textures \
    --disable-dynamic-lights --anisotropic=0 --shadows=0 --no-console-log >/dev/null 2>&1 || true
  local log
  log="$(find "$home" -name stdout.log | head -n 1)"
  sed -n 's/.*Average FPS: *\([0-9.]*\).*/\1/p' "$log" | tail -n 1
  rm -rf "$home"
}

median() { printf '%s\n' "$@" | sort -g | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2}'; }

echo "round  ours_fps  peer_fps  ratio$( [[ -n $base ]] && echo '  base_fps  ours/base')  cpu_ms gl_calls draws draws_max allocs"
our_fps=(); peer_fps=(); ratios=(); base_fps=(); base_ratios=()
for ((r = 1; r <= rounds; r++)); do
  read -r fps cpu gl draws drawsmax allocs < <(ours "$build/kestrel-bench")
  pfps="$(theirs)"
  [[ -n "$pfps" ]] || { echo "peer_compare: the peer printed no frame rate" >&2; exit 1; }
  ratio="$(awk -v a="$fps" -v b="$pfps" 'BEGIN {printf "%.2f", a / b}')"
  our_fps+=("$fps"); peer_fps+=("$pfps"); ratios+=("$ratio")
  line="$(printf '%5d  %8.1f  %8.1f  %5s' "$r" "$fps" "$pfps" "$ratio")"
  if [[ -n "$base" ]]; then
    read -r bfps _ < <(ours "$base/kestrel-bench")
    bratio="$(awk -v a="$fps" -v b="$bfps" 'BEGIN {printf "%.2f", a / b}')"
    base_fps+=("$bfps"); base_ratios+=("$bratio")
    line+="$(printf '  %8.1f  %9s' "$bfps" "$bratio")"
  fi
  echo "$line  $cpu $gl $draws $drawsmax $allocs"
done
echo "median ours $(median "${our_fps[@]}") fps, peer $(median "${peer_fps[@]}") fps, ratio $(median "${ratios[@]}") (rounds: ${ratios[*]})"
[[ -n "$base" ]] && echo "median base $(median "${base_fps[@]}") fps, ours/base $(median "${base_ratios[@]}") (rounds: ${base_ratios[*]})"

# Peak memory: a 10 s offscreen ride, and the driver's floor beside it.
mkdir -p "$work/data" "$work/out"
ride_kb="$(cd "$work/out" && /usr/bin/time -f '%M' taskset -c "$cores" "$build/kestrel-moto" --offscreen \
  --data-dir "$work/data" --scene Level1 --script "$root/bench/ride_10s.txt" 2>&1 >/dev/null | tail -n 1)"
floor_kb="$(/usr/bin/time -f '%M' taskset -c "$cores" "$build/kestrel-gl-floor" 10 2>&1 >/dev/null | tail -n 1)"
echo "peak memory: ride $((ride_kb / 1024)) MB, GL floor $((floor_kb / 1024)) MB, above the floor $(((ride_kb - floor_kb) / 1024)) MB"
