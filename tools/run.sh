#!/usr/bin/env bash
# Installs what the build needs, builds the engine and runs its smoke programs on
# a freshly generated data set in ./run.
set -euo pipefail
cd "$(dirname "$0")/.."
export DEBIAN_FRONTEND=noninteractive
if command -v apt-get >/dev/null; then
  apt-get update -qq
  apt-get install -y -qq g++ cmake make libgtest-dev libbenchmark-dev zlib1g-dev libdeflate-dev libsdl2-dev libegl-dev libgl-dev libegl-mesa0 libgl1-mesa-dri >/dev/null
fi
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DQEN_TESTS=OFF
cmake --build build -j"$(nproc)"
rm -rf run
build/tools/qen_datagen run
cd run
export LP_NUM_THREADS=0
for smoke in ../build/tools/smoke_*; do
  "$smoke"
done
# A race of the generated circuit without a picture: its trace and the result;
# then a whole race of 24 computer cars over three laps and its result lines.
../build/tools/qen_race . --frames 300
../build/tools/qen_race --data . --cars 24 --laps 3 --seed 42
# The game: start-up, the intro slides, one race event of 600 frames, the outro
# slides (in a window a key ends them; headless they go on at once).
../build/game/qen_game --race-frames 600
