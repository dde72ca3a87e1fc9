#!/usr/bin/env bash
# Installs what the build needs, builds the engine and runs its smoke programs on
# a freshly generated data set in ./run.
set -euo pipefail
cd "$(dirname "$0")/.."
export DEBIAN_FRONTEND=noninteractive
if command -v apt-get >/dev/null; then
  apt-get update -qq
  apt-get install -y -qq g++ cmake make libgtest-dev libbenchmark-dev zlib1g-dev libdeflate-dev libsdl2-dev >/dev/null
fi
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DQEN_TESTS=OFF
cmake --build build -j"$(nproc)"
rm -rf run
build/tools/qen_datagen run
cd run
for smoke in ../build/tools/smoke_*; do
  "$smoke"
done
# A race of the generated circuit without a picture: its trace and the result.
../build/tools/qen_race . --frames 300
