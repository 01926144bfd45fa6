#!/usr/bin/env bash
# Times talvorn against its peers, each group side by side in one hyperfine run, and reports medians:
#   split and combine against the same bytes made durable (dd bs=1M conv=fdatasync), with the
#   unsynced copies (dd without the sync, cat) beside them and sox as the audio peer;
#   the 48 -> 44.1 kHz convert against ffmpeg's soxr at precision 20, sox and the one-resampler
#   loop, wall and CPU time (user + system), on all cores and pinned to two (taskset -c 0,1).
# Every generated file with several channels has a generator per channel, so a swapped or
# duplicated channel shows. Every output is then checked sample for sample against an independent
# reference (sox for split and combine, libsoxr and libsndfile's plain loop for convert), and
# talvorn's peak memory is reported. Everything is made under a scratch folder and deleted.
#
#   bench/talvorn/run.sh                 ten-minute files, 5 timed runs per command
#   DURATION=3600 RUNS=3 bench/talvorn/run.sh
#   WORK_DIR=/some/disk BUILD_DIR=/tmp/build-bench bench/talvorn/run.sh
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
duration=${DURATION:-600}
runs=${RUNS:-5}
build=$(realpath -m "${BUILD_DIR:-$root/build-bench}")  # the script works in a scratch folder

for tool in sox soxi ffmpeg hyperfine python3 cmake ninja dd taskset; do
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
mkdir out cpu

echo "== generating ${duration} s of 48 kHz 24-bit audio in $work"
sox -n -r 48000 -b 24 -c 2 stereo.wav synth "$duration" whitenoise pinknoise vol 0.5
sox -n -r 48000 -b 24 -c 1 left.wav synth "$duration" pinknoise vol 0.5
sox -n -r 48000 -b 24 -c 1 right.wav synth "$duration" brownnoise vol 0.5
ls -l stereo.wav left.wav right.wav
echo "cores: $(nproc); load before timing: $(cut -d' ' -f1-3 /proc/loadavg)"

# Every timed run writes fresh files: the outputs of the previous run are removed and written back
# first, so that no run pays for another's writeback.
prepare="rm -f $work/out/*; sync"
ff="ffmpeg -nostdin -v error -y"
# CPU time of every run of a command, appended to cpu/NAME (hyperfine keeps only means).
cpu() { echo "/usr/bin/time -f '%U %S' -a -o $work/cpu/$1"; }

time_group() {  # name, then hyperfine's command arguments
  local name=$1
  shift
  echo "== timing $name"
  hyperfine --style basic --warmup 1 --runs "$runs" --prepare "$prepare" --export-json "$work/$name.json" "$@" \
    >/dev/null
}

time_group split \
  -n talvorn "$cli split stereo.wav out/t_l.wav out/t_r.wav" \
  -n "dd bs=1M conv=fdatasync" "dd if=stereo.wav of=out/d.wav bs=1M conv=fdatasync status=none" \
  -n "dd bs=1M" "dd if=stereo.wav of=out/d.wav bs=1M status=none" \
  -n cat "cat stereo.wav > out/c.wav" \
  -n "sox remix 1, remix 2" "sox stereo.wav out/s_l.wav remix 1 && sox stereo.wav out/s_r.wav remix 2"

time_group combine \
  -n talvorn "$cli combine left.wav right.wav out/t_lr.wav" \
  -n "dd bs=1M conv=fdatasync" "cat left.wav right.wav | dd of=out/d_lr.wav bs=1M iflag=fullblock conv=fdatasync status=none" \
  -n "dd bs=1M" "cat left.wav right.wav | dd of=out/d_lr.wav bs=1M iflag=fullblock status=none" \
  -n cat "cat left.wav right.wav > out/c_lr.wav" \
  -n "sox -M" "sox -M left.wav right.wav out/s_lr.wav"

ffmpeg_convert="$ff -i stereo.wav -af aresample=resampler=soxr:precision=20 -ar 44100 -c:a pcm_s24le"
time_group convert \
  -n talvorn "$(cpu talvorn) $cli convert stereo.wav out/t_441.wav 44100" \
  -n "ffmpeg aresample soxr precision 20" "$(cpu ffmpeg) $ffmpeg_convert out/f_441.wav" \
  -n "one soxr, 1 thread (reference)" "$(cpu one_soxr) $one_soxr stereo.wav out/o_441.wav 44100 1" \
  -n "sox rate -h" "$(cpu sox) sox -D stereo.wav -b 24 out/s_441.wav rate -h 44100"

time_group convert_two_cores \
  -n talvorn "$(cpu talvorn_2) taskset -c 0,1 $cli convert stereo.wav out/t_441.wav 44100" \
  -n "ffmpeg aresample soxr precision 20" "$(cpu ffmpeg_2) taskset -c 0,1 $ffmpeg_convert out/f_441.wav" \
  -n "one soxr, 1 thread (reference)" "$(cpu one_soxr_2) taskset -c 0,1 $one_soxr stereo.wav out/o_441.wav 44100 1"

echo "== checking samples and measuring talvorn's peak memory"
rm -f out/*
peak() {  # prints the peak resident set of the command in MiB
  /usr/bin/time -v "$@" 2>"$work/time.txt" >/dev/null
  awk '/Maximum resident set size/ { printf "%.1f", $6 / 1024 }' "$work/time.txt"
}
split_mib=$(peak "$cli" split stereo.wav out/t_l.wav out/t_r.wav)
combine_mib=$(peak "$cli" combine left.wav right.wav out/t_lr.wav)
convert_mib=$(peak "$cli" convert stereo.wav out/t_441.wav 44100)
dd_mib=$(peak dd if=stereo.wav of=out/d.wav bs=1M conv=fdatasync status=none)
sox stereo.wav out/s_l.wav remix 1
sox stereo.wav out/s_r.wav remix 2
sox -M left.wav right.wav out/s_lr.wav
"$one_soxr" stereo.wav out/o_441.wav 44100 1
verdict() { if "$cli" same "$1" "$2"; then echo "identical"; else echo "DIFFERENT"; fi; }
# The material itself: channels that were alike would hide a swap.
distinct=$(if "$cli" same out/s_l.wav out/s_r.wav || "$cli" same left.wav right.wav; then echo "NO"; else echo "yes"; fi)
split_left=$(verdict out/t_l.wav out/s_l.wav)
split_right=$(verdict out/t_r.wav out/s_r.wav)
combined=$(verdict out/t_lr.wav out/s_lr.wav)
converted=$(verdict out/t_441.wav out/o_441.wav)
frames() { soxi -s "$1"; }

python3 - "$work" "$duration" <<'PY'
import json, statistics, sys
work, duration = sys.argv[1], int(sys.argv[2])
def medians(name):
    with open(f"{work}/{name}.json") as f:
        return {r["command"]: r["median"] for r in json.load(f)["results"]}
def cpu(name):  # median user + system of the timed runs (the first line is the warm-up)
    with open(f"{work}/cpu/{name}") as f:
        runs = [sum(map(float, line.split())) for line in f if line.strip()][1:]
    return statistics.median(runs)
def table(title, results, columns):
    print(f"\n{title}")
    print(f"  {'command':38s} {'median s':>9s}" + "".join(f" {'x ' + c:>26s}" for c in columns))
    for name, median in results.items():
        print(f"  {name:38s} {median:9.3f}" + "".join(f" {median / results[c]:26.2f}" for c in columns))
length = f"{duration // 60} min" if duration % 60 == 0 else f"{duration} s"
durable = "dd bs=1M conv=fdatasync"
split, combine = medians("split"), medians("combine")
table(f"split: {length} 48 kHz 24-bit stereo -> two mono files", split, [durable, "cat"])
table(f"combine: two {length} 48 kHz 24-bit mono files -> stereo", combine, [durable, "cat"])
for name, results in (("split", split), ("combine", combine)):
    ratio = results["talvorn"] / results[durable]
    print(f"  {name} / durable copy: {ratio:.2f} (target <= 1.3), / unsynced dd: "
          f"{results['talvorn'] / results['dd bs=1M']:.2f}")

ffmpeg = "ffmpeg aresample soxr precision 20"
for group, suffix, cores, target in (("convert", "", "all cores", 0.5), ("convert_two_cores", "_2", "taskset -c 0,1", 0.6)):
    walls = medians(group)
    cpus = {"talvorn": cpu("talvorn" + suffix), ffmpeg: cpu("ffmpeg" + suffix),
            "one soxr, 1 thread (reference)": cpu("one_soxr" + suffix)}
    if not suffix:
        cpus["sox rate -h"] = cpu("sox")
    print(f"\nconvert: {length} 48 kHz 24-bit stereo -> 44.1 kHz, {cores}")
    print(f"  {'command':38s} {'wall s':>8s} {'cpu s':>8s} {'wall x ffmpeg':>14s} {'cpu x ffmpeg':>13s}")
    for name, wall in walls.items():
        print(f"  {name:38s} {wall:8.3f} {cpus[name]:8.3f} {wall / walls[ffmpeg]:14.2f} {cpus[name] / cpus[ffmpeg]:13.2f}")
    print(f"  talvorn: wall {walls['talvorn'] / walls[ffmpeg]:.2f} x ffmpeg (target <= {target}), "
          f"cpu {cpus['talvorn'] / cpus[ffmpeg]:.2f} x ffmpeg (target <= 1.1)")
PY

echo
echo "samples: material has distinct channels: $distinct"
echo "samples: split left vs sox remix 1: $split_left; split right vs sox remix 2: $split_right;" \
  "combine vs sox -M: $combined; convert vs one soxr, 1 thread: $converted"
echo "frames at 44.1 kHz: talvorn $(frames out/t_441.wav), one soxr $(frames out/o_441.wav)"
echo "peak memory: talvorn split ${split_mib} MiB, combine ${combine_mib} MiB, convert ${convert_mib} MiB;" \
  "dd bs=1M conv=fdatasync ${dd_mib} MiB"
