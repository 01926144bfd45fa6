#!/usr/bin/env bash
# Runs every fuzz_* target of a fuzz build for the given number of seconds, with its seed corpus
# (fuzz/<area>/corpus/<target>/ when present). Any crash, leak-free timeout or sanitizer report fails.
# The targets run side by side, one per core (FUZZ_JOBS to change that), each for the full seconds;
# their results are printed in name order once all have finished, so the output and the exit status
# do not depend on which target ends first.
set -euo pipefail
build=${1:-build-fuzz}
seconds=${2:-20}
jobs=${FUZZ_JOBS:-$(nproc)}
cd "$(dirname "$0")/.."
export ASAN_OPTIONS=detect_leaks=0
out=$(mktemp -d)
# An interrupted run takes its targets down with it.
trap 'kill $(jobs -p) 2>/dev/null || true; wait; rm -rf "$out"' EXIT

targets=()
for target in "$build"/bin/fuzz_*; do
  [ -x "$target" ] && targets+=("$target")
done

# Leaves <name>.log and <name>.status in $out; a missing status counts as a failure.
run_target() {
  local target=$1 name work status
  name=$(basename "$target")
  work="$out/$name.corpus"
  mkdir "$work"
  for seed in fuzz/*/corpus/"$name"; do
    if [ -d "$seed" ]; then cp -r "$seed"/. "$work"/; fi
  done
  if "$target" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 -max_len=65536 \
     -print_final_stats=0 "$work" >"$out/$name.log" 2>&1; then
    status=0
  else
    status=$?
  fi
  rm -rf "$work"
  echo "$status" >"$out/$name.status"
}

echo "fuzzing ${#targets[@]} targets for ${seconds}s each, $jobs at a time"
running=0
for target in "${targets[@]}"; do
  if [ "$running" -ge "$jobs" ]; then
    wait -n || true
    running=$((running - 1))
  fi
  run_target "$target" &
  running=$((running + 1))
done
wait

status=0
for target in "${targets[@]}"; do
  name=$(basename "$target")
  echo "== $name (${seconds}s)"
  if [ "$(cat "$out/$name.status" 2>/dev/null)" = 0 ]; then
    tail -n 1 "$out/$name.log"
  else
    tail -n 60 "$out/$name.log" 2>/dev/null || true
    echo "FUZZ FAILED: $name"
    status=1
  fi
done
echo "fuzz targets run: ${#targets[@]}"
exit $status
