#!/usr/bin/env bash
# Runs the SDL host's tests (the timer thread and its hook, the sound device's
# mixer thread, the CD music, the window) under ThreadSanitizer on a virtual X
# server, then the network's UDP tests and its sessions between processes (the
# transport's service thread). A build tree of its own, beside the test
# command's sanitizer build, and optimised: the test command checks the
# handling model's determinism of an optimised build in it too, so nothing is
# built a third time.
set -euo pipefail
cd "$(dirname "$0")/.."
if ! command -v xvfb-run >/dev/null; then
  echo "tools/tsan.sh: xvfb-run is needed (apt-get install xvfb xauth)" >&2
  exit 1
fi
jobs="${JOBS:-$(nproc)}"
cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=Release -DQEN_BENCH=OFF \
  -DCMAKE_CXX_FLAGS="-fsanitize=thread -fno-omit-frame-pointer -g" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=thread"
cmake --build build-tsan -j"$jobs" --target test_platform_sdl test_platform qen_netpeer
# Any report fails the run, also in the death tests' own processes. Frames go
# through SDL's software renderer: the GL driver's own threads are not built for
# the sanitizer, which then reports the driver's locking as races.
export TSAN_OPTIONS="halt_on_error=1 exitcode=66 second_deadlock_stack=1"
# The 3D device's GL context is left out for the same reason.
export QEN_HOST=sdl SDL_AUDIODRIVER=dummy SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0
export QEN_DEVICE=none
unset QEN_REQUIRE_DEVICE
xvfb-run -a -s '-screen 0 1024x768x24' build-tsan/tests/test_platform_sdl \
  --gtest_repeat="${REPEAT:-3}" --gtest_brief=1
QEN_HOST=headless build-tsan/tests/test_platform --gtest_filter='Udp*:Net*' \
  --gtest_repeat="${REPEAT:-3}" --gtest_brief=1
QEN_HOST=headless bash tests/net/net_sessions_loopback.sh "$PWD/build-tsan/tools/qen_netpeer" \
  "$PWD/build-tsan/run_net_sessions_loopback"
