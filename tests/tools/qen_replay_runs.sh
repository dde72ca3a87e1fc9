#!/usr/bin/env bash
# The headless race's replays as separate processes: a 1-lap race of a scripted
# user car and 5 computer cars, weather on, then its replay, prints replay
# hashes equal to the live ones frame for frame; the file it saved, played by a
# fresh process, prints them again; files that cannot be played are refused
# by name; a race of computer cars only reports that it has no user car to
# replay and ends. Arguments: qen_datagen, qen_race, a
# scratch directory.
set -euo pipefail
datagen="$1"
race="$2"
dir="$3"
rm -rf "$dir"
"$datagen" "$dir/data" >/dev/null
cd "$dir"
fail() { echo "qen_replay_runs: $*"; exit 1; }

# Throttle, steering both ways, brake, gear down and up, tyre change. The
# race fades in over its first 8 display frames (133 ms), which its clock does
# not count: the drive is timed from after them. The throttle comes off once
# the gear down has put the car in reverse: backing on at full throttle can
# take it into the pit lane's far end, which puts the car out and ends the
# session before the replay has its frames.
cat >drive.txt <<'SCRIPT'
# ms  event
0 key 30
2133 key 51
2633 up 51
4133 key 44
4633 up 44
5133 key 29
5233 up 29
6133 key 38
6233 up 38
6733 up 30
7133 key 52
7533 up 52
SCRIPT

"$race" --data data --cars 6 --laps 1 --seed 42 /w2 --human --script drive.txt --ticks 10 \
  --hash=replay --replay --save-replay >live.txt
saved=$(sed -n 's/^saved replay //p' live.txt)
[ -n "$saved" ] || fail "no replay saved"
grep '^frame ' live.txt | cut -d' ' -f3- >frames.txt
grep '^replay ' live.txt | cut -d' ' -f3- >replay.txt
[ "$(wc -l <replay.txt)" -gt 1000 ] || fail "the replay is short"
first=$(head -1 replay.txt)
start=$(grep -n -m1 -F "$first" frames.txt | cut -d: -f1)
[ -n "$start" ] || fail "the replay's first frame is not a live frame"
# The session's time limit (30,000 ticks) finishes the cars that are still
# out in the live race only: the frames before it must agree.
before() { awk '$2 < 30000'; }
tail -n +"$start" frames.txt | head -n "$(wc -l <replay.txt)" | before >live_part.txt
before <replay.txt | cmp -s live_part.txt - || fail "the replay's hashes differ from the live race's"

"$race" --data data --hash=replay --play "$saved" >play.txt
grep '^replay ' play.txt | cut -d' ' -f3- >played.txt
# Saved as the session ended, the file holds the frames up to there.
[ "$(wc -l <played.txt)" -gt 1000 ] || fail "the saved replay is short"
head -n "$(wc -l <played.txt)" replay.txt | cmp -s - played.txt ||
  fail "the saved replay hashes differently in a fresh process"

# A race that ends within its replay ring (1 lap: 3,600 frames; the session's
# time limit comes after 3,000 at 10 ticks a frame), played with no frame
# count: the result lines of the race that saved it, and the frames the file
# holds, as many as it plays.
results() { sed -n '/^[0-9]*\. Car /p' "$1"; }
mkdir -p short wrapped
"$datagen" short/data >/dev/null
"$race" --data short/data --cars 8 --laps 1 --human --save-replay --ticks 10 >short/live.txt
name=$(sed -n 's/^saved replay //p' short/live.txt)
"$race" --data short/data --hash=replay --play "$name" >short/play.txt
[ "$(results short/live.txt | wc -l)" = 8 ] || fail "the short race has no result lines"
results short/live.txt | cmp -s - <(results short/play.txt) || fail "the short race's replay ends on other result lines"
# The frames recorded: the file's count after its "IIND" tag.
file="$name"
at=$(grep -obUa IIND "$file" | head -1 | cut -d: -f1)
recorded=$(od -An -tu4 -j $((at + 4)) -N4 "$file" | tr -d ' ')
[ "$recorded" -gt 2000 ] || fail "the short race recorded $recorded frames"
grep -qx "frames $recorded result 0" short/play.txt || fail "the short race's replay counts other frames than it recorded"
grep -q '^replay wrapped' short/play.txt && fail "the short race's replay says it wrapped"
# A race longer than its ring (7,500 frames at 4 ticks): the replay says the
# recording filled it, and plays the ring's 3,600 frames.
"$datagen" wrapped/data >/dev/null
"$race" --data wrapped/data --cars 8 --laps 1 --human --save-replay >wrapped/live.txt
name=$(sed -n 's/^saved replay //p' wrapped/live.txt)
"$race" --data wrapped/data --play "$name" >wrapped/play.txt
grep -q '^replay wrapped: its 3600 frames filled the recording' wrapped/play.txt || fail "the wrapped replay does not say so"
grep -qx 'frames 3600 result 0' wrapped/play.txt || fail "the wrapped replay does not count its ring"

# Files that cannot be played end the run with code 1 and a line naming them:
# missing, empty, not a replay, cut short, and one whose computer car stands
# on a section the track does not have.
disk="$saved"
: >data/empty.pbf
cp data/magdemo.jfg data/settings.pbf
head -c 60000 "$disk" >"data/cut.pbf"
autr=$(grep -obUa AUTR "$disk" | head -1 | cut -d: -f1)
cp "$disk" data/crafted.pbf
# The first computer car's section (offset 224 of its record) set to 30000.
printf '\x30\x75' | dd of=data/crafted.pbf bs=1 seek=$((autr + 4 + 224)) conv=notrunc status=none
while read -r name expect; do
  status=0
  "$race" --data data --play "$name" >bad.txt 2>&1 || status=$?
  [ "$status" = 1 ] || fail "--play $name ended with $status"
  grep -qF "replay $name $expect" bad.txt || fail "--play $name: $(grep qen_race bad.txt)"
done <<FILES
none.pbf not found
empty.pbf refused
settings.pbf refused
cut.pbf refused
crafted.pbf refused (car TrackSection 30000)
FILES

"$race" --data data --cars 6 --laps 1 --seed 42 --replay --ticks 10 >auto.txt 2>&1
grep -qF 'PlayBack() No user cars !' auto.txt || fail "no report of a race without user cars"
grep -q '^replay ' auto.txt && fail "a race without user cars replayed"
grep -qE '^frames [0-9]+ result 0$' auto.txt || fail "the race without user cars did not end"
echo "$(wc -l <replay.txt) replayed frames equal"
echo "1 passed, 0 failed"
