#!/usr/bin/env bash
# Times the program's Split batch (batch_split_driver) on 100 short stereo WAV files against a sox
# shell loop writing the same 200 mono files, and prints the per-file overhead ratio.
# Usage: bench/batch/run.sh [build-dir]   (a configured build, Release or RelWithDebInfo)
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
for i in $(seq -w 1 "$files"); do
  sox -n -r 48000 -b 24 -c 2 "$work/src/take$i.wav" synth 2 sine 440 sine 660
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

# Both wrote the same samples.
for f in "$work"/out-sox/*.wav; do
  cmp -s <(sox "$f" -t raw -) <(sox "$work/out-batch/$(basename "$f")" -t raw -) ||
    { echo "sample mismatch: $(basename "$f")"; exit 1; }
done
echo "outputs: $(ls "$work/out-batch" | wc -l) files, samples equal to sox's"

# Columns of hyperfine's CSV: command, mean, stddev, median, user, system, min, max. The median
# is printed too, as other work on the machine makes single runs stall on the disk.
awk -F, -v n="$files" 'NR > 1 { mean[$1] = $2; median[$1] = $4 }
  END {
    printf "mean seconds for %d files: batch %.3f, sox loop %.3f\n", n, mean["batch"], mean["sox-loop"]
    printf "per file (mean): batch %.2f ms, sox loop %.2f ms\n", 1000 * mean["batch"] / n, 1000 * mean["sox-loop"] / n
    printf "per file (median): batch %.2f ms, sox loop %.2f ms\n", 1000 * median["batch"] / n, 1000 * median["sox-loop"] / n
    printf "batch / sox loop per file = %.2f by mean, %.2f by median (target <= 1)\n",
      mean["batch"] / mean["sox-loop"], median["batch"] / median["sox-loop"]
  }' "$work/times.csv"
