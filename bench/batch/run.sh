#!/usr/bin/env bash
# Times the program's Split batch (batch_split_driver) on 100 short stereo WAV files against a sox
# shell loop writing the same 200 mono files, prints the per-file ratio of the medians and checks
# every output sample by sample against sox's.
# Usage: bench/batch/run.sh [build-dir]   (a configured build, Release or RelWithDebInfo)
#   RUNS (10), FILES (100)
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build}
runs=${RUNS:-10}
files=${FILES:-100}
cmake --build "$build" --target talvorn batch_split_driver >/dev/null

work=$(mktemp -d /tmp/batch-bench-XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/src" "$work/out-batch" "$work/out-sox"
echo "generating $files stereo 24-bit 48 kHz WAV files of 2 s in $work/src"
# Each file and each channel its own tone, so an output written from the wrong file or channel
# shows in the sample check.
for i in $(seq -w 1 "$files"); do
  n=$((10#$i))
  sox -n -r 48000 -b 24 -c 2 "$work/src/take$i.wav" synth 2 sine $((200 + 7 * n)) sine $((3000 + 11 * n))
done

cat > "$work/sox-loop.sh" <<LOOP
for f in "$work"/src/*.wav; do
  base=\$(basename "\$f" .wav)
  sox "\$f" "$work/out-sox/\$base.l.wav" remix 1
  sox "\$f" "$work/out-sox/\$base.r.wav" remix 2
done
LOOP

hyperfine --warmup 1 --runs "$runs" --export-csv "$work/times.csv" \
  -n batch "$build/bin/batch_split_driver $work/src $work/out-batch" \
  -n sox-loop "bash $work/sox-loop.sh"

# Both wrote the same files, with the same samples in the same format.
[ "$(ls "$work/out-batch")" = "$(ls "$work/out-sox")" ] || { echo "the batch wrote other files than sox"; exit 1; }
shape() { echo "$(soxi -c "$1") $(soxi -r "$1") $(soxi -b "$1")"; }
for f in "$work"/out-sox/*.wav; do
  out="$work/out-batch/$(basename "$f")"
  if ! { [ "$(shape "$out")" = "$(shape "$f")" ] && cmp -s <(sox "$f" -t raw -) <(sox "$out" -t raw -); }; then
    echo "sample mismatch: $(basename "$f")"
    exit 1
  fi
done
echo "outputs: $(ls "$work/out-batch" | wc -l) files, samples equal to sox's"

# Medians: other work on the machine makes single runs stall on the disk.
# Columns of hyperfine's CSV: command, mean, stddev, median, user, system, min, max.
awk -F, -v n="$files" 'NR > 1 { median[$1] = $4 }
  END {
    printf "median seconds for %d files: batch %.3f, sox loop %.3f\n", n, median["batch"], median["sox-loop"]
    printf "per file: batch %.2f ms, sox loop %.2f ms\n", 1000 * median["batch"] / n, 1000 * median["sox-loop"] / n
    printf "batch / sox loop per file = %.2f (target <= 1)\n", median["batch"] / median["sox-loop"]
  }' "$work/times.csv"
