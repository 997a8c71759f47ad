#!/usr/bin/env bash
# Start-up to the first painted window against a minimal Qt Widgets program,
# both timed as whole processes: the two run in turn, and the median of the
# pairs' ratios is printed, so that a machine whose speed drifts during the
# run still compares like with like.
#
# usage: bench/startup_ratio.sh [--whole] [PAIRS]   (default 60 pairs)
#   run from the build folder, under an X display (DISPLAY) or with
#   QT_QPA_PLATFORM=offscreen; --whole times the processes' teardown too.
set -euo pipefail
whole=()
if [ "${1:-}" = "--whole" ]; then
  whole=(--whole)
  shift
fi
pairs="${1:-60}"
bench="$(dirname "$0")/startup_bench"
[ -x "$bench" ] || bench=./bench/startup_bench

# Microseconds for one run of the bench in the given mode.
run() {
  local t0=$EPOCHREALTIME
  "$bench" "${whole[@]}" "$1" >/dev/null 2>&1
  local t1=$EPOCHREALTIME
  echo $(((${t1/./} - ${t0/./})))
}

run --tovra >/dev/null  # both into the page cache
run --peer >/dev/null
ratios=() tovra=() peer=()
for ((i = 0; i < pairs; i++)); do
  a=$(run --tovra)
  b=$(run --peer)
  tovra+=("$a") peer+=("$b")
  ratios+=("$((a * 1000 / b))")
done
median() { printf '%s\n' "$@" | sort -n | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }
printf 'start-up to the first paint, %d pairs%s: program %.1f ms, minimal Qt program %.1f ms (medians)\n' \
  "$pairs" "${whole:+ (whole processes)}" "$(median "${tovra[@]}")e-3" "$(median "${peer[@]}")e-3"
printf 'ratio startup %.3f\n' "$(median "${ratios[@]}")e-3"
