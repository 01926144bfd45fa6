#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the benchmarks use.
set -euo pipefail
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq \
  build-essential cmake ninja-build pkg-config clang clang-format clang-tidy-22 lld libclang-rt-14-dev \
  qt6-base-dev libqt6svg6 libsndfile1-dev libsoxr-dev libtbb-dev googletest libgtest-dev \
  sox ffmpeg mediainfo hyperfine xvfb xauth libx11-dev libxtst6 fonts-dejavu-core time ca-certificates strace >/dev/null
