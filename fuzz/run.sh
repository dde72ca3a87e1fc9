#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in their own build directory and runs
# each for the given number of seconds (default 60) from a scratch directory,
# printing the executions each one made. Names after the seconds run only those
# targets: fuzz/run.sh 60 sound_fuzz cd_track_fuzz
#
# Each target starts from the files of a freshly generated data set that it
# reads, named by its "// Seeds:" line (patterns below the data directory), and
# from the dictionary fuzz/<target>.dict when there is one. JOBS caps the build's
# parallel jobs (default: every processor).
set -euo pipefail
seconds="${1:-60}"
shift || true
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build-fuzz"
if [ $# -gt 0 ]; then
  targets=("$@")
else
  targets=($(cd "$root/fuzz" && ls *_fuzz.cpp | sed 's/\.cpp$//'))
fi
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DQEN_FUZZ=ON -DQEN_TESTS=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"${JOBS:-$(nproc)}" --target qen_datagen "${targets[@]}"

# The targets write their input to a file on every run: memory-backed storage
# keeps that from dominating the run.
scratch="$(mktemp -d /dev/shm/qenfuzz.XXXXXX 2>/dev/null || mktemp -d /tmp/qenfuzz.XXXXXX)"
trap 'rm -rf "$scratch"' EXIT
"$build/tools/qen_datagen" "$scratch/data" >/dev/null
# The targets drive the headless host, whatever display there is.
export QEN_HOST=headless
status=0
summary=""
for name in "${targets[@]}"; do
  src="$root/fuzz/$name.cpp"
  mkdir -p "$scratch/$name/corpus" "$scratch/$name/seeds"
  for pattern in $(sed -n 's|^// Seeds: ||p' "$src"); do
    for file in "$scratch/data"/$pattern; do
      [ -f "$file" ] || continue
      relative="${file#"$scratch/data/"}"
      cp "$file" "$scratch/$name/seeds/${relative//\//_}"
    done
  done
  options=()
  [ -f "$root/fuzz/$name.dict" ] && options+=("-dict=$root/fuzz/$name.dict")
  seeds="$(ls "$scratch/$name/seeds" | wc -l)"
  cd "$scratch/$name"
  echo "== $name (${seconds}s, $seeds seed files)"
  if "$build/fuzz/$name" -max_total_time="$seconds" -print_final_stats=1 -rss_limit_mb=2048 \
      -artifact_prefix="$root/build-fuzz/$name-" "${options[@]}" corpus seeds >log.txt 2>&1; then
    result="ok"
  else
    result="FAILED (see $root/build-fuzz/$name-*)"
    status=1
    tail -n 40 log.txt
  fi
  runs="$(grep -o 'stat::number_of_executed_units: *[0-9]*' log.txt | grep -o '[0-9]*$' || echo 0)"
  summary+="$(printf '%-24s %12s executions  %2s seeds  %s' "$name" "$runs" "$seeds" "$result")"$'\n'
done
echo
printf '%s' "$summary"
exit $status
