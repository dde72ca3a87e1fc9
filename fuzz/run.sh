#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in their own build directory and runs
# each for the given number of seconds (default 60) from a scratch directory,
# printing the executions each one made.
set -euo pipefail
seconds="${1:-60}"
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build-fuzz"
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DQEN_FUZZ=ON -DQEN_TESTS=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)" --target $(cd "$root/fuzz" && ls *_fuzz.cpp | sed 's/\.cpp$//')

# The targets write their input to a file on every run: memory-backed storage
# keeps that from dominating the run.
scratch="$(mktemp -d /dev/shm/qenfuzz.XXXXXX 2>/dev/null || mktemp -d /tmp/qenfuzz.XXXXXX)"
trap 'rm -rf "$scratch"' EXIT
status=0
summary=""
for src in "$root"/fuzz/*_fuzz.cpp; do
  name="$(basename "$src" .cpp)"
  mkdir -p "$scratch/$name/corpus"
  # A target may start from seed inputs of its own.
  if [ -d "$root/fuzz/seeds/$name" ]; then cp "$root/fuzz/seeds/$name"/* "$scratch/$name/corpus/"; fi
  cd "$scratch/$name"
  echo "== $name (${seconds}s)"
  if "$build/fuzz/$name" -max_total_time="$seconds" -print_final_stats=1 -rss_limit_mb=2048 \
      -artifact_prefix="$root/build-fuzz/$name-" corpus >log.txt 2>&1; then
    result="ok"
  else
    result="FAILED (see $root/build-fuzz/$name-*)"
    status=1
    tail -n 40 log.txt
  fi
  runs="$(grep -o 'stat::number_of_executed_units: *[0-9]*' log.txt | grep -o '[0-9]*$' || echo 0)"
  summary+="$(printf '%-24s %12s executions  %s' "$name" "$runs" "$result")"$'\n'
done
echo
printf '%s' "$summary"
exit $status
