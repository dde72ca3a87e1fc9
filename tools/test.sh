#!/usr/bin/env bash
# Installs what the build needs, builds everything with AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs every test; then the SDL host's threaded
# tests once more under ThreadSanitizer, and the handling model's determinism
# in that optimised tree.
set -euo pipefail
cd "$(dirname "$0")/.."
. tools/packages.sh
install_packages g++ cmake make libgtest-dev libbenchmark-dev zlib1g-dev libdeflate-dev libsdl2-dev libx11-dev xvfb xauth libegl-dev libgl-dev libegl-mesa0 libgl1-mesa-dri
cmake -S . -B build-test -DQEN_SANITIZE=ON -DQEN_BENCH=ON -DCMAKE_BUILD_TYPE=Debug
cmake --build build-test -j"$(nproc)"
# A test that hangs fails after ten minutes instead of holding the run. The
# 3D device's tests fail, rather than skip, when no GL context can be made, and
# the SDL host's tests when no display can be opened.
export QEN_REQUIRE_DEVICE=1 QEN_REQUIRE_DISPLAY=1 LP_NUM_THREADS=0
ctest --test-dir build-test -j"$(nproc)" --output-on-failure --timeout 600
bash tools/tsan.sh
# The handling model's scripted drive ends on the same CRC when optimised, in
# tools/tsan.sh's optimised tree: its instrumentation of memory accesses
# leaves the arithmetic as the optimiser made it.
cmake --build build-tsan -j"$(nproc)" --target test_model_determinism
TSAN_OPTIONS="halt_on_error=1 exitcode=66" QEN_HOST=headless build-tsan/tests/test_model_determinism
