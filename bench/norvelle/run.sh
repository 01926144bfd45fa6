#!/usr/bin/env bash
# Times vzk_mux_adm (through norvelle_mux_driver) against the same bytes copied and made durable
# (dd conv=fdatasync), copied without a sync (cat, cp) and sox doing the same channel replacement,
# on 1-minute and 10-minute 16-channel 24-bit 48 kHz masters with chna and axml and a 2-channel
# 24-bit WAV of the same length, all in one hyperfine run (warm cache, outputs removed and written
# back before each run). Prints median ratios and the muxer's peak memory, then checks the muxer's
# outputs sample by sample through libsndfile.
# Usage: bench/norvelle/run.sh [build-dir]   (a configured Release build with VANTREL_BENCH=ON)
#   RUNS (15), DURATIONS in seconds ("60 600"), WORK_DIR (/tmp; a disk, not tmpfs, or a sync is free)
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build}
runs=${RUNS:-15}
durations=${DURATIONS:-60 600}
cmake --build "$build" --target norvelle norvelle_mux_driver norvelle_bench_tool >/dev/null

work=$(mktemp -d "${WORK_DIR:-/tmp}/norvelle-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT
echo "work folder $work on $(df --output=fstype "$work" | tail -1)"
driver="$build/bin/norvelle_mux_driver"
tool="$build/bin/norvelle_bench_tool"
# One generator per channel, so that a channel moved, dropped or repeated by the muxer shows in the
# sample check: four kinds of noise, then tones of distinct frequencies.
generators="whitenoise pinknoise brownnoise tpdfnoise"
for c in $(seq 5 16); do generators+=" sine $((97 * c + 13))"; done
# sox -M puts the WAV's 2 channels first, then the master's 16; keep 1-2 and the master's 3-16.
remix="1 2 $(seq -s ' ' 5 18)"
commands=()
for s in $durations; do
  echo "generating a ${s} s 16-channel 24-bit master and a 2-channel WAV in $work"
  # shellcheck disable=SC2086 # one word per generator
  sox -n -r 48000 -b 24 -c 16 "$work/master$s.wav" synth "$s" $generators
  "$tool" add-adm "$work/master$s.wav"
  sox -n -r 48000 -b 24 -c 2 "$work/stems$s.wav" synth "$s" sine 440 sine 660
  commands+=(-n "muxer-$s" "$driver $work/master$s.wav $work/stems$s.wav $work/out$s.wav"
             -n "dd-fdatasync-$s" "dd if=$work/master$s.wav of=$work/copy$s.wav bs=1M conv=fdatasync status=none"
             -n "cat-$s" "cat $work/master$s.wav > $work/copy$s.wav"
             -n "cp-$s" "cp $work/master$s.wav $work/copy$s.wav"
             -n "sox-$s" "sox -M $work/stems$s.wav $work/master$s.wav -b 24 $work/sox$s.wav remix $remix")
done
# The material itself: every channel of a master differs from every other.
first=${durations%% *}
distinct=$(for c in $(seq 1 16); do sox "$work/master$first.wav" -t raw - trim 0 1 remix "$c" | md5sum; done | sort -u | wc -l)
[ "$distinct" -eq 16 ] || { echo "the generated master repeats a channel ($distinct distinct of 16)" >&2; exit 1; }
ls -l "$work"
# One untimed pass of every command first, so the first group timed does not pay for what the
# generation left behind (dirty pages, cold binaries); then everything is written back.
for ((i = 2; i < ${#commands[@]}; i += 3)); do bash -c "${commands[i]}" >/dev/null 2>&1; done
rm -f "$work"/out*.wav "$work"/copy*.wav "$work"/sox*.wav
sync

hyperfine --warmup 2 --runs "$runs" --export-csv "$work/times.csv" \
  --prepare "rm -f $work/out*.wav $work/copy*.wav $work/sox*.wav; sync" "${commands[@]}"

for s in $durations; do
  # Medians: other work on the machine delays single runs far more than it moves the middle one.
  # Columns of hyperfine's CSV: command, mean, stddev, median, user, system, min, max.
  awk -F, -v s="$s" 'NR > 1 { median[$1] = $4 }
    END {
      m = median["muxer-" s]; d = median["dd-fdatasync-" s]; c = median["cat-" s]
      printf "%s s master, median seconds: muxer %.3f, dd fdatasync %.3f, cat %.3f, cp %.3f, sox %.3f\n", s, m, d, c, median["cp-" s], median["sox-" s]
      printf "  muxer / dd fdatasync = %.2f (target <= 1.3)\n", m / d
      printf "  unsynced: muxer / cat = %.2f, muxer / cp = %.2f; durability costs dd fdatasync / cat = %.2f\n", m / c, m / median["cp-" s], d / c
      printf "  muxer / sox = %.2f\n", m / median["sox-" s]
    }' "$work/times.csv"
  rm -f "$work/out$s.wav"
  kib=$(/usr/bin/time -f %M "$driver" "$work/master$s.wav" "$work/stems$s.wav" "$work/out$s.wav" 2>&1 >/dev/null | tail -1)
  echo "  muxer peak memory: $((kib / 1024)) MiB"
  "$tool" check "$work/master$s.wav" "$work/stems$s.wav" "$work/out$s.wav"
  rm -f "$work/out$s.wav"
done
