#!/usr/bin/env bash
# Installs what the build needs, builds the engine and runs its smoke programs on
# a freshly generated data set in ./run, then the headless races and the game.
# What it prints is a short account of each step and its results; each step's
# whole output, the engine's trace among it, is kept in run/logs/.
set -euo pipefail
cd "$(dirname "$0")/.."
. tools/packages.sh
logs=run/logs
steps=7
step=0

# A step's heading: "[n/7] what".
heading() {
  step=$((step + 1))
  printf '[%d/%d] %s\n' "$step" "$steps" "$1"
}

# Runs a command with all its output in a log; on failure shows the log's end
# and stops the run.
logged() {
  local log="$1"
  shift
  local status=0
  "$@" >"$log" 2>&1 || status=$?
  if [ "$status" != 0 ]; then
    echo "      failed (exit code $status); the end of $log:"
    tail -n 20 "$log" | sed 's/^/      | /'
    exit "$status"
  fi
}

# As logged, with the standard output (the program's own lines) kept apart
# from the trace on the error stream.
logged_apart() {
  local out="$1" log="$2"
  shift 2
  local status=0
  "$@" >"$out" 2>"$log" || status=$?
  if [ "$status" != 0 ]; then
    echo "      failed (exit code $status); the end of $log and $out:"
    tail -n 12 "$log" | sed 's/^/      | /'
    tail -n 8 "$out" | sed 's/^/      | /'
    exit "$status"
  fi
}

echo "Qen racing: build and run on a generated data set (whole output of each step in $logs/)"
rm -rf run
mkdir -p "$logs"

heading "Packages the build needs"
logged "$logs/packages.log" install_packages g++ cmake make libgtest-dev libbenchmark-dev zlib1g-dev libdeflate-dev libsdl2-dev libegl-dev libgl-dev libegl-mesa0 libgl1-mesa-dri
echo "      installed"

heading "Build (Release) in build/"
logged "$logs/build.log" sh -c "cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DQEN_TESTS=OFF && cmake --build build -j$(nproc)"
echo "      built"

heading "Data set in run/"
logged "$logs/datagen.log" build/tools/qen_datagen run
echo "      generated ($(find run -type f -not -path "run/logs/*" | wc -l) files)"

cd run
logs=logs
export LP_NUM_THREADS=0
windowed=
if [ "${QEN_HOST:-}" != headless ] && [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then windowed=1; fi
if [ -n "$windowed" ]; then
  heading "Smoke programs (each that shows a window waits for Esc; checks in run/logs/)"
else
  heading "Smoke programs (each check in run/logs/smoke_*.txt)"
fi
for smoke in ../build/tools/smoke_*; do
  name=$(basename "$smoke")
  logged_apart "$logs/$name.txt" "$logs/$name.log" "$smoke"
  # The checks that passed and the stage times stay in the file; the findings
  # and the verdict are shown.
  grep -v -e ': ok: ' -e ' ms$' "$logs/$name.txt" | sed 's/^/      /' || true
done
echo "      pictures: $(ls scene*.png 2>/dev/null | tr '\n' ' ')"

heading "Headless race of the generated circuit, 300 passes"
logged_apart "$logs/race300.txt" "$logs/race300.log" ../build/tools/qen_race . --frames 300
echo "      $(tail -n 1 "$logs/race300.txt") (the passes run and the event's result, 0: it ran)"

heading "A whole race of 24 computer cars over 3 laps, seed 42"
logged_apart "$logs/race24.txt" "$logs/race24.log" ../build/tools/qen_race --data . --cars 24 --laps 3 --seed 42
sed -e '/^$/d' -e 's/^/      /' "$logs/race24.txt"

# The game from its front end: the title slides, the menus, a race, its results
# and back to the menus until a quit. In a window the player plays; headless the
# generated key script plays it (Esc through the slides, the race tab's START,
# the throttle held through a race of 600 frames, the results, Esc and Y).
if [ -n "$windowed" ]; then
  heading "The game from its front end, in a window (Esc, then Y, leaves it)"
  logged "$logs/qen_game.log" ../build/game/qen_game --front-end
else
  heading "The game from its front end, played by its key script (frontend.script)"
  logged "$logs/qen_game.log" ../build/game/qen_game --front-end --script frontend.script --race-frames 600
fi
echo "      ended with exit code 0"
echo "Done: the data set, pictures and logs are in run/"
