#!/usr/bin/env bash
# Times vzk_mux_adm (through norvelle_mux_driver) against cp of the master and sox doing the same
# channel replacement, on a 10-minute 16-channel 24-bit 48 kHz master with chna and axml and a
# 2-channel WAV of the same length; then checks the muxer's output sample by sample.
# Usage: bench/norvelle/run.sh [build-dir]   (a configured build, Release or RelWithDebInfo)
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build}
runs=${RUNS:-5}
seconds=${SECONDS_OF_AUDIO:-600}
cmake --build "$build" --target norvelle norvelle_mux_driver norvelle_bench_tool >/dev/null

work=$(mktemp -d /tmp/norvelle-bench-XXXXXX)
trap 'rm -rf "$work"' EXIT
echo "generating a ${seconds} s 16-channel 24-bit master and a 2-channel WAV in $work"
sox -n -r 48000 -b 24 -c 16 "$work/master.wav" synth "$seconds" whitenoise
"$build/bin/norvelle_bench_tool" add-adm "$work/master.wav"
sox -n -r 48000 -b 24 -c 2 "$work/stems.wav" synth "$seconds" sine 440 sine 660
ls -l "$work"

driver="$build/bin/norvelle_mux_driver"
# sox -M puts the WAV's 2 channels first, then the master's 16; keep 1-2 and the master's 3-16.
remix="1 2 $(seq -s ' ' 5 18)"
hyperfine --warmup 1 --runs "$runs" --export-csv "$work/times.csv" \
  --prepare "rm -f $work/out.wav $work/copy.wav $work/sox.wav" \
  -n muxer "$driver $work/master.wav $work/stems.wav $work/out.wav" \
  -n cp "cp $work/master.wav $work/copy.wav" \
  -n sox "sox -M $work/stems.wav $work/master.wav -b 24 $work/sox.wav remix $remix"

awk -F, 'NR > 1 { mean[$1] = $2 }
  END {
    printf "mean seconds: muxer %.3f, cp %.3f, sox %.3f\n", mean["muxer"], mean["cp"], mean["sox"]
    printf "muxer / cp  = %.2f (target <= 1.5)\n", mean["muxer"] / mean["cp"]
    printf "muxer / sox = %.2f (target < 1)\n", mean["muxer"] / mean["sox"]
  }' "$work/times.csv"

"$driver" "$work/master.wav" "$work/stems.wav" "$work/out.wav" 2>/dev/null
"$build/bin/norvelle_bench_tool" check "$work/master.wav" "$work/stems.wav" "$work/out.wav"
