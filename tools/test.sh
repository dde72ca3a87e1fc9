#!/usr/bin/env bash
# Installs what the build needs, builds everything with AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs every test; then the SDL host's threaded
# tests once more under ThreadSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
. tools/packages.sh
install_packages g++ cmake make libgtest-dev libbenchmark-dev zlib1g-dev libdeflate-dev libsdl2-dev libx11-dev xvfb xauth libegl-dev libgl-dev libegl-mesa0 libgl1-mesa-dri
cmake -S . -B build-test -DQEN_SANITIZE=ON -DQEN_BENCH=ON -DCMAKE_BUILD_TYPE=Debug
cmake --build build-test -j"$(nproc)"
# A test that hangs fails after ten minutes instead of holding the run. The
# 3D device's tests fail, rather than skip, when no GL context can be made.
export QEN_REQUIRE_DEVICE=1 LP_NUM_THREADS=0
ctest --test-dir build-test -j"$(nproc)" --output-on-failure --timeout 600
# The handling model's scripted drive ends on the same CRC when optimised.
cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DQEN_BENCH=OFF
cmake --build build-release -j"$(nproc)" --target test_race
QEN_HOST=headless build-release/tests/test_race --gtest_filter='ModelDeterminism.*'
bash tools/tsan.sh
