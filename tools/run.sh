#!/usr/bin/env bash
# Installs what the build needs, builds the engine and runs its smoke programs on
# a freshly generated data set in ./run.
set -euo pipefail
cd "$(dirname "$0")/.."
. tools/packages.sh
install_packages g++ cmake make libgtest-dev libbenchmark-dev zlib1g-dev libdeflate-dev libsdl2-dev libegl-dev libgl-dev libegl-mesa0 libgl1-mesa-dri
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
# The game from its front end: the title slides, the menus, a race, its results
# and back to the menus until a quit. In a window the player plays; headless the
# generated key script plays it (Esc through the slides, the race tab's START,
# the throttle held through a race of 600 frames, the results, Esc and Y).
if [ "${QEN_HOST:-}" != headless ] && [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  ../build/game/qen_game --front-end
else
  ../build/game/qen_game --front-end --script frontend.script --race-frames 600
fi
