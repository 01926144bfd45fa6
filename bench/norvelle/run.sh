#!/usr/bin/env bash
# Times vzk_mux_adm (through norvelle_mux_driver) against cat and cp of the master and sox doing
# the same channel replacement, on 1-minute and 10-minute 16-channel 24-bit 48 kHz masters with
# chna and axml and a 2-channel 24-bit WAV of the same length, all in one hyperfine run (warm
# cache, outputs removed and written back before each run); then checks the muxer's outputs
# sample by sample.
# Usage: bench/norvelle/run.sh [build-dir]   (a configured Release build with VANTREL_BENCH=ON)
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build}
runs=${RUNS:-15}
durations=${DURATIONS:-60 600}
cmake --build "$build" --target norvelle norvelle_mux_driver norvelle_bench_tool >/dev/null

work=$(mktemp -d /tmp/norvelle-bench-XXXXXX)
trap 'rm -rf "$work"' EXIT
driver="$build/bin/norvelle_mux_driver"
tool="$build/bin/norvelle_bench_tool"
# sox -M puts the WAV's 2 channels first, then the master's 16; keep 1-2 and the master's 3-16.
remix="1 2 $(seq -s ' ' 5 18)"
commands=()
for s in $durations; do
  echo "generating a ${s} s 16-channel 24-bit master and a 2-channel WAV in $work"
  sox -n -r 48000 -b 24 -c 16 "$work/master$s.wav" synth "$s" whitenoise
  "$tool" add-adm "$work/master$s.wav"
  sox -n -r 48000 -b 24 -c 2 "$work/stems$s.wav" synth "$s" sine 440 sine 660
  commands+=(-n "muxer-$s" "$driver $work/master$s.wav $work/stems$s.wav $work/out$s.wav"
             -n "cat-$s" "cat $work/master$s.wav > $work/copy$s.wav"
             -n "cp-$s" "cp $work/master$s.wav $work/copy$s.wav"
             -n "sox-$s" "sox -M $work/stems$s.wav $work/master$s.wav -b 24 $work/sox$s.wav remix $remix")
done
ls -l "$work"
# One untimed pass of every command first, so the first group timed does not pay for what the
# generation left behind (dirty pages, cold binaries); then everything is written back.
for ((i = 2; i < ${#commands[@]}; i += 3)); do bash -c "${commands[i]}" >/dev/null 2>&1; done
rm -f "$work"/out*.wav "$work"/copy*.wav "$work"/sox*.wav
sync

hyperfine --warmup 2 --runs "$runs" --export-csv "$work/times.csv" \
  --prepare "rm -f $work/out*.wav $work/copy*.wav $work/sox*.wav; sync" "${commands[@]}"

for s in $durations; do
  target=1.3
  [ "$s" -ge 600 ] && target=1.2
  # Medians: other work on the machine delays single runs far more than it moves the middle one.
  awk -F, -v s="$s" -v target="$target" 'NR > 1 { median[$1] = $4 }
    END {
      m = median["muxer-" s]; c = median["cat-" s]
      printf "%s s master, median seconds: muxer %.3f, cat %.3f, cp %.3f, sox %.3f\n", s, m, c, median["cp-" s], median["sox-" s]
      printf "  muxer / cat = %.2f (target <= %s), muxer / cp = %.2f, muxer / sox = %.2f\n", m / c, target, m / median["cp-" s], m / median["sox-" s]
    }' "$work/times.csv"
  "$driver" "$work/master$s.wav" "$work/stems$s.wav" "$work/out$s.wav" 2>/dev/null
  "$tool" check "$work/master$s.wav" "$work/stems$s.wav" "$work/out$s.wav"
  rm -f "$work/out$s.wav"
done
