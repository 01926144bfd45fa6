#!/usr/bin/env bash
# Times talvorn's split and combine against cat (and sox, ffmpeg), and its 48 -> 44.1 kHz convert
# against ffmpeg's soxr at precision 20 and sox, all in one run; checks that the outputs hold the
# same samples as sox's (split, combine) and as the one-resampler convert loop (convert); reports
# talvorn's peak memory. Everything is generated under a scratch folder and deleted afterwards.
#
#   bench/talvorn/run.sh                 one-hour files, 3 timed runs per command
#   DURATION=600 RUNS=5 bench/talvorn/run.sh
#   WORK_DIR=/some/disk BUILD_DIR=/tmp/build-bench bench/talvorn/run.sh
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
duration=${DURATION:-3600}
runs=${RUNS:-3}
build=${BUILD_DIR:-$root/build-bench}

for tool in sox soxi ffmpeg hyperfine python3 cmake ninja; do
  command -v "$tool" >/dev/null || { echo "run.sh: $tool is needed" >&2; exit 1; }
done
[ -x /usr/bin/time ] || { echo "run.sh: /usr/bin/time is needed" >&2; exit 1; }

echo "== building talvorn_cli and talvorn_one_soxr (Release) in $build"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVANTREL_GUI=OFF -DVANTREL_TESTS=OFF \
  -DVANTREL_SANITIZE=OFF -DVANTREL_BENCH=ON >/dev/null
cmake --build "$build" --target talvorn_cli talvorn_one_soxr -j 3 >/dev/null
cli=$build/bin/talvorn_cli
one_soxr=$build/bin/talvorn_one_soxr

work=$(mktemp -d "${WORK_DIR:-/tmp}/talvorn-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"
mkdir out

echo "== generating ${duration} s of 48 kHz 24-bit audio in $work"
sox -n -r 48000 -b 24 -c 2 stereo.wav synth "$duration" whitenoise vol 0.5
sox -n -r 48000 -b 24 -c 1 left.wav synth "$duration" pinknoise vol 0.5
sox -n -r 48000 -b 24 -c 1 right.wav synth "$duration" brownnoise vol 0.5
ls -l stereo.wav left.wav right.wav
echo "cores: $(nproc); load before timing: $(cut -d' ' -f1-3 /proc/loadavg)"

# Every timed run writes fresh files: the outputs of the previous run are removed and flushed first.
prepare="rm -f $work/out/*; sync"
ff="ffmpeg -nostdin -v error -y"

time_group() {  # name, then hyperfine's command arguments
  local name=$1
  shift
  echo "== timing $name"
  hyperfine --style basic --warmup 1 --runs "$runs" --prepare "$prepare" --export-json "$work/$name.json" "$@" \
    >/dev/null
}

time_group split \
  -n talvorn "$cli split stereo.wav out/t_l.wav out/t_r.wav" \
  -n "sox remix 1, remix 2" "sox stereo.wav out/s_l.wav remix 1 && sox stereo.wav out/s_r.wav remix 2" \
  -n "ffmpeg channelsplit" "$ff -i stereo.wav -filter_complex 'channelsplit=channel_layout=stereo[l][r]' -map '[l]' -c:a pcm_s24le out/f_l.wav -map '[r]' -c:a pcm_s24le out/f_r.wav" \
  -n cat "cat stereo.wav > out/c.wav"

time_group combine \
  -n talvorn "$cli combine left.wav right.wav out/t_lr.wav" \
  -n "sox -M" "sox -M left.wav right.wav out/s_lr.wav" \
  -n cat "cat left.wav right.wav > out/c_lr.wav"

time_group convert \
  -n talvorn "$cli convert stereo.wav out/t_441.wav 44100" \
  -n "one soxr, 1 thread (before)" "$one_soxr stereo.wav out/o_441.wav 44100 1" \
  -n "one soxr, libsoxr 2 threads" "$one_soxr stereo.wav out/o2_441.wav 44100 2" \
  -n "ffmpeg aresample soxr precision 20" "$ff -i stereo.wav -af aresample=resampler=soxr:precision=20 -ar 44100 -c:a pcm_s24le out/f_441.wav" \
  -n "sox rate -h" "sox -D stereo.wav -b 24 out/s_441.wav rate -h 44100" \
  -n cat "cat stereo.wav > out/c.wav"

echo "== checking samples and measuring talvorn's peak memory"
rm -f out/*
peak() {  # prints the peak resident set of the command in MiB
  /usr/bin/time -v "$@" 2>"$work/time.txt" >/dev/null
  awk '/Maximum resident set size/ { printf "%.1f", $6 / 1024 }' "$work/time.txt"
}
split_mib=$(peak "$cli" split stereo.wav out/t_l.wav out/t_r.wav)
combine_mib=$(peak "$cli" combine left.wav right.wav out/t_lr.wav)
convert_mib=$(peak "$cli" convert stereo.wav out/t_441.wav 44100)
sox stereo.wav out/s_l.wav remix 1
sox stereo.wav out/s_r.wav remix 2
sox -M left.wav right.wav out/s_lr.wav
"$one_soxr" stereo.wav out/o_441.wav 44100 1
"$one_soxr" stereo.wav out/o2_441.wav 44100 2
verdict() { if "$cli" same "$1" "$2"; then echo "identical"; else echo "DIFFERENT"; fi; }
split_left=$(verdict out/t_l.wav out/s_l.wav)
split_right=$(verdict out/t_r.wav out/s_r.wav)
combined=$(verdict out/t_lr.wav out/s_lr.wav)
converted=$(verdict out/t_441.wav out/o_441.wav)
soxr_threads=$(verdict out/o2_441.wav out/o_441.wav)
frames() { soxi -s "$1"; }

python3 - "$work" "$duration" <<'PY'
import json, sys
work, duration = sys.argv[1], int(sys.argv[2])
def means(name):
    with open(f"{work}/{name}.json") as f:
        return {r["command"]: r["mean"] for r in json.load(f)["results"]}
def table(title, results, against):
    print(f"\n{title}")
    print(f"  {'command':38s} {'mean s':>8s} {'x ' + against:>40s}")
    for name, mean in results.items():
        print(f"  {name:38s} {mean:8.3f} {mean / results[against]:40.2f}")
length = f"{duration // 60} min" if duration % 60 == 0 else f"{duration} s"
table(f"split: {length} 48 kHz 24-bit stereo -> two mono files", means("split"), "cat")
table(f"combine: two {length} 48 kHz 24-bit mono files -> stereo", means("combine"), "cat")
table(f"convert: {length} 48 kHz 24-bit stereo -> 44.1 kHz", means("convert"), "ffmpeg aresample soxr precision 20")
PY

echo
echo "samples: split left vs sox remix 1: $split_left; split right vs sox remix 2: $split_right;" \
  "combine vs sox -M: $combined"
echo "samples: convert vs one soxr, 1 thread: $converted; one soxr with libsoxr's threads vs 1 thread: $soxr_threads"
echo "frames at 44.1 kHz: talvorn $(frames out/t_441.wav), one soxr $(frames out/o_441.wav)"
echo "talvorn peak memory: split ${split_mib} MiB, combine ${combine_mib} MiB, convert ${convert_mib} MiB"
