#!/usr/bin/env bash
# The programs as a user meets them with odd command lines and missing or
# damaged files: each ends with its own report naming what it could not take,
# never a crash, a hang or a silent success. Arguments: qen_datagen, qen_race,
# qen_game, a scratch directory.
set -euo pipefail
datagen="$1"
race="$2"
game="$3"
dir="$4"
rm -rf "$dir"
mkdir -p "$dir"
cd "$dir"
"$datagen" data >/dev/null
fail() { echo "qen_inputs: $*"; exit 1; }
# A run that would hang is cut off and counts as a failure.
run() { timeout 60 "$@"; }

# The generator's help says how it is used and writes nothing.
run "$datagen" --help >help.txt || fail "qen_datagen --help ended with $?"
grep -q '^usage: qen_datagen DIR' help.txt || fail "qen_datagen --help: $(cat help.txt)"
[ ! -e --help ] || fail "qen_datagen --help wrote a folder named --help"
status=0
run "$datagen" -x 2>err.txt || status=$?
[ "$status" = 2 ] && [ ! -e -x ] && grep -q '^usage:' err.txt || fail "qen_datagen -x ended with $status"

# A replay name as the last word of a bare environment's command line is read
# to its end, not past it.
status=0
env -i "$race" data --play zz >out.txt 2>err.txt || status=$?
[ "$status" = 1 ] || fail "env -i qen_race data --play zz ended with $status"
grep -qx 'qen_race: replay zz not found' err.txt || fail "--play zz: $(tail -3 err.txt)"

# The data set named by an absolute path is no switch.
run "$race" "$PWD/data" --frames 5 >out.txt 2>err.txt || fail "qen_race $PWD/data ended with $?"
grep -qx 'frames 5 result 0' out.txt || fail "qen_race $PWD/data: $(tail -1 out.txt)"

# A track the list lacks: the settings' message, and the first listed track races.
run "$race" data --frames 5 /t5 >out.txt 2>err.txt || fail "/t5 ended with $?"
grep -qF 'names track 5, which the track list lacks: track 0 races' err.txt || fail "/t5: no report"
grep -qF 'LoadGame( Track 0 )' err.txt || fail "/t5: track 0 did not race"

# The saved replay's line gives a path to pass back to --play, and a copy of
# the file outside the data set plays by its absolute path.
run "$race" data --human --frames 200 --save-replay >out.txt 2>err.txt || fail "--save-replay ended with $?"
saved=$(sed -n 's/^saved replay //p' out.txt)
case "$saved" in /*) ;; *) fail "saved replay $saved is no absolute path" ;; esac
[ -f "$saved" ] || fail "saved replay $saved is no file"
mkdir -p elsewhere
cp "$saved" elsewhere/mine.pbf
run "$race" data --hash=replay --play "$PWD/elsewhere/mine.pbf" >out.txt 2>err.txt ||
  fail "--play $PWD/elsewhere/mine.pbf ended with $?: $(grep qen_race err.txt)"
[ "$(grep -c '^replay ' out.txt)" -gt 100 ] || fail "--play of the absolute path played no frames"

# Files --play refuses, each saying what: a pipe and a directory are not read;
# a car count or settings that do not fit the race.
mkfifo data/pipe.pbf
mkdir data/folder.pbf
cars=$((4 + 2244 + 4))
n=0
for value in '\x00\x00' '\xff\xff' '\xff\x7f'; do
  cp "$saved" "data/cars$((++n)).pbf"
  printf "$value" | dd of="data/cars$n.pbf" bs=1 seek=$cars conv=notrunc status=none
done
cp "$saved" data/flags.pbf
printf '\xff\xff\xff\xff' | dd of=data/flags.pbf bs=1 seek=$((4 + 4 + 96 + 4)) conv=notrunc status=none
while read -r name expect; do
  status=0
  run "$race" data --play "$name" >out.txt 2>err.txt || status=$?
  [ "$status" = 1 ] || fail "--play $name ended with $status"
  grep -qF "replay $name $expect" err.txt || fail "--play $name: $(grep qen_race err.txt)"
done <<FILES
pipe.pbf refused (not a regular file)
folder.pbf refused (not a regular file)
cars1.pbf refused (CARS 0, the race has 8 cars)
cars2.pbf refused (CARS -1, the race has 8 cars)
cars3.pbf refused (CARS 32767, the race has 8 cars)
flags.pbf refused (TYPE
FILES

# A front end without its menu description (missing, or a folder in its place)
# ends with the report naming it.
mv data/d/menu.mnu menu.kept
for kind in missing folder; do
  [ "$kind" = folder ] && mkdir data/d/menu.mnu
  status=0
  (cd data && QEN_HOST=headless run "$game" --front-end >../out.txt 2>&1) || status=$?
  [ "$status" = 2 ] || fail "front end with its menu $kind ended with $status"
  grep -q "Can't read the menu description. .*d.menu.mnu" out.txt || fail "front end with its menu $kind: no report"
done
rmdir data/d/menu.mnu
mv menu.kept data/d/menu.mnu

# A track list that names no track is reported by name in every program.
list=data/z/OW/demotrks.txt
cp "$list" list.kept
awk 'BEGIN { srand(7); for (i = 0; i < 300; ++i) printf "%c", int(rand() * 256) }' >random.bin
for damage in empty byte random ff; do
  case $damage in
    empty) : >"$list" ;;
    byte) printf 'T' >"$list" ;;
    random) cp random.bin "$list" ;;
    ff) head -c 64 /dev/zero | tr '\0' '\377' >"$list" ;;
  esac
  for program in race demo front; do
    status=0
    case $program in
      race) run "$race" data --frames 5 >out.txt 2>&1 || status=$? ;;
      demo) (cd data && QEN_HOST=headless run "$game" --race-frames 5 >../out.txt 2>&1) || status=$? ;;
      front) (cd data && QEN_HOST=headless run "$game" --front-end >../out.txt 2>&1) || status=$? ;;
    esac
    [ "$status" = 2 ] || fail "$program with a track list $damage ended with $status"
    grep -q 'Track list ".*demotrks.txt" lists no track' out.txt || fail "$program with a track list $damage: no report"
  done
done
cp list.kept "$list"
echo "1 passed, 0 failed"
