#!/usr/bin/env bash
# Runs the SDL host's threaded tests (the timer thread, the sound device's mixer
# thread, the CD music) under ThreadSanitizer on a virtual X server. A build of
# its own, so it stays out of the sanitizer build the test command makes.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs="${JOBS:-$(nproc)}"
cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=Debug -DQEN_BENCH=OFF \
  -DCMAKE_CXX_FLAGS="-fsanitize=thread -fno-omit-frame-pointer -O1" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=thread"
cmake --build build-tsan -j"$jobs" --target test_platform_sdl
# Every report fails the run; the death tests' own children are checked too.
export TSAN_OPTIONS="halt_on_error=1 exitcode=66 second_deadlock_stack=1"
export QEN_HOST=sdl SDL_AUDIODRIVER=dummy
xvfb-run -a -s '-screen 0 1024x768x24' build-tsan/tests/test_platform_sdl \
  --gtest_filter='*Timer*:*Sound*' --gtest_repeat="${REPEAT:-3}"
