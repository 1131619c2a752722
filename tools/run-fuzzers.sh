#!/usr/bin/env bash
# Runs every fuzz target of a fuzz build for a number of seconds, KEX_FUZZ_JOBS at once (4 unless
# told), from the seeds our writers make and the corpus earlier runs left; then prints each
# target's executions and coverage. A crash, leak, hang over 10 s or allocation over 2 GB fails
# the target: its input is kept in <build>/fuzz/artifacts, its output in <build>/fuzz/logs.
#   tools/run-fuzzers.sh <build folder> <seconds> [target...]   (all targets unless named)
set -euo pipefail
build=$(cd "$1" && pwd)
seconds=$2
jobs=${KEX_FUZZ_JOBS:-4}
seeds=$build/fuzz/seeds
corpus=$build/fuzz/corpus
logs=$build/fuzz/logs
artifacts=$build/fuzz/artifacts
mkdir -p "$logs" "$artifacts"
export QT_QPA_PLATFORM=offscreen

"$build/bin/kex_fuzz_seeds" "$seeds" "$corpus"

run_one() {
  local target=$1
  if "$build/bin/fuzz_$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
       -malloc_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$artifacts/$target-" \
       "$corpus/$target" "$seeds/$target" >"$logs/$target.log" 2>&1; then
    echo ok >"$logs/$target.result"
  else
    echo FAILED >"$logs/$target.result"
  fi
}
export -f run_one
export build seconds seeds corpus logs artifacts

shift 2
if [ $# -gt 0 ]; then
  targets="$*"
else
  targets=$(cd "$build/bin" && ls fuzz_* | sed 's/^fuzz_//')
fi
for target in $targets; do rm -f "$logs/$target.result"; done
echo "$targets" | tr ' ' '\n' | xargs -P "$jobs" -I{} bash -c 'run_one {}'

failed=0
printf '%-28s %-7s %12s %8s %8s\n' target result executions cov ft
for target in $targets; do
  log=$logs/$target.log
  result=$(cat "$logs/$target.result" 2>/dev/null || echo FAILED)
  runs=$(grep -o 'stat::number_of_executed_units: [0-9]*' "$log" | grep -o '[0-9]*$' || true)
  cov=$(grep -o 'cov: [0-9]*' "$log" | tail -1 | grep -o '[0-9]*$' || true)
  ft=$(grep -o 'ft: [0-9]*' "$log" | tail -1 | grep -o '[0-9]*$' || true)
  printf '%-28s %-7s %12s %8s %8s\n' "$target" "$result" "${runs:--}" "${cov:--}" "${ft:--}"
  [ "$result" = ok ] || failed=1
done
exit $failed
