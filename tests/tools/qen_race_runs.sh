#!/usr/bin/env bash
# The headless race as separate processes: the whole race of 24 computer cars
# prints one result line per position, its trace shows the cars' contacts
# where contact spins start, and two runs print the same per-frame hashes for
# each tick schedule, with and without a human car, while another seed prints
# others; an option value it cannot take is refused by name.
# Arguments: qen_datagen, qen_race, a scratch directory.
set -euo pipefail
datagen="$1"
race="$2"
dir="$3"
rm -rf "$dir"
"$datagen" "$dir/data" >/dev/null
cd "$dir"
fail() { echo "qen_race_runs: $*"; exit 1; }

# A value the race cannot take ends the run with code 2 and a line naming it.
while read -r option value; do
  status=0
  "$race" --data data "$option" $value >bad.txt 2>&1 || status=$?
  [ "$status" = 2 ] || fail "$option $value ended with $status"
  grep -qF -- "$option takes" bad.txt && grep -qF -- "\"$value\"" bad.txt || fail "$option $value: $(cat bad.txt)"
done <<'VALUES'
--cars 0
--cars 25
--cars -1
--cars x
--cars 8x
--laps 0
--laps -1
--laps x
--seed junk
--seed -3
--seed 4294967296
--frames 0
--ticks 2,x
VALUES
if "$race" --data data --save-replay >bad.txt 2>&1; then fail "--save-replay without --human ran"; fi
grep -qF -- "--save-replay needs --human" bad.txt || fail "--save-replay without --human: $(cat bad.txt)"

"$race" --data data --cars 24 --laps 3 --seed 42 >race.txt
# The standard output holds the program's own lines: the trace is elsewhere,
# and the result lines start their own lines under the heading of their columns.
grep -qF 'LoadGame(' race.txt && fail "the trace is in the standard output"
grep -q '^1\. Car [0-9]* \[[0-9]*\]' race.txt || fail "the first result line does not start a line"
grep -B1 '^1\. Car ' race.txt | head -1 | grep -q 'player.s car$' || fail "no heading right above the result lines"
grep -qF '[lap]     the lap the car was on' race.txt || fail "the heading does not explain [lap]"
grep -qF 'best lap  m:ss:hh' race.txt || fail "the heading does not explain the best lap"
grep -oE '[0-9]+\. Car [0-9]+ \[[0-9]+\]' race.txt | sed 's/\..*//' | sort -n >positions.txt
seq 1 24 | diff -q - positions.txt >/dev/null || fail "result lines are not positions 1..24 once"
grep -qE '^frames [0-9]+ result 0$' race.txt || fail "no frames line"

# The trace's contact bits are those the cars had as they touched: the field
# bunched off the grid (two cars start contact spins by pass 520 with seed 3)
# shows them on the pass each spin starts, a car alone never.
"$race" --data data --cars 24 --seed 3 --frames 800 --trace trace.txt >/dev/null
awk '{ if ($16 > 0 && spin[$3] == 0) { starts++; if ($15 == "00") bare++ } spin[$3] = $16 }
     END { exit !(starts > 0 && bare == 0) }' trace.txt || fail "a contact spin starts on a pass with no contact in the trace"
"$race" --data data --cars 1 --frames 300 --trace alone.txt >/dev/null
awk '$15 != "00" { exit 1 }' alone.txt || fail "a car alone has contacts in the trace"

hashes() { "$race" --data data --cars 24 --seed "$1" --frames 300 --ticks "$2" --hash $3 | grep '^frame '; }
for ticks in 2 10 3,7,2,10,5,1,25; do
  for human in "" --human; do
    hashes 42 "$ticks" "$human" >a.txt
    hashes 42 "$ticks" "$human" >b.txt
    [ -s a.txt ] || fail "no hash lines ($ticks $human)"
    cmp -s a.txt b.txt || fail "two runs differ ($ticks $human)"
  done
done
hashes 43 2 "" >c.txt
hashes 42 2 "" >a.txt
cmp -s a.txt c.txt && fail "seeds 42 and 43 hash alike"
tail -1 a.txt
echo "1 passed, 0 failed"
