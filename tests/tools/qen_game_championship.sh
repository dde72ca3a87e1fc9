#!/usr/bin/env bash
# A championship of two rounds from the front end, played by the generated
# championship.script with races long enough for every computer car's lap:
# round 1 loads the first track and round 2 the second; each round's stored
# results hold its laps and lap times (round 1's from a run stopped after it);
# the championship file holds both rounds' places and is back at its first
# round.
# Arguments: qen_datagen, qen_game, a scratch directory.
set -euo pipefail
datagen="$(realpath "$1")"
game="$(realpath "$2")"
dir="$3"
rm -rf "$dir"
fail() { echo "qen_game_championship: $*"; exit 1; }
export QEN_HOST=headless
frames=5000

# The stored results of a race of the generated 8 cars and 1 lap, raced for
# the frames given: the player's car (7) stood in neutral; the computer cars
# that took the flag (the winner and at least two more) have their lap and its
# time, those still out neither, every finish before the session's time limit
# (30000 ticks). A round ended at its first pass stores no lap at all.
check_results() {
  awk -F'[=,]' -v what="$1" '
    /^RaceFinishTime=/ { for (k = 0; k < 8; ++k) finish[k] = $(k + 2) }
    /^TotalLaps=/ { for (k = 0; k < 8; ++k) laps[k] = $(k + 2) }
    /^Time[A-Z0-5]=/ { for (k = 2; k <= NF; ++k) times[n++] = $k }
    END {
      bad = 0; finished = 0
      for (car = 0; car < 7; ++car) {
        lap = times[car * 100]
        if (laps[car] == 1 && lap >= 2000 && lap <= 12000 && finish[car] > lap && finish[car] < 30000)
          ++finished
        else if (laps[car] != 0 || lap != 0) {
          printf "%s: car %d laps %s lap time %s finish %s\n", what, car, laps[car], lap, finish[car]
          bad = 1
        }
      }
      if (finished < 3) { printf "%s: %d computer cars took the flag\n", what, finished; bad = 1 }
      if (laps[7] != 0) { printf "%s: the player'"'"'s car has %s laps\n", what, laps[7]; bad = 1 }
      exit bad
    }' results.txt || fail "$1's stored results"
}

# The places of a round: a row of the championship file holding each of the
# 8 cars once.
check_places() {
  grep "^$1=" champion.txt | cut -d= -f2 | tr ',' '\n' | head -8 | sort -n | tr '\n' ' ' |
    grep -qx '0 1 2 3 4 5 6 7 ' || fail "$1: $(grep "^$1=" champion.txt)"
}

# Round 1 alone: the script up to round 2's START, then the leave.
"$datagen" "$dir/round1" >/dev/null
cd "$dir/round1"
last=$(sed -n '/^# Back on the race tab/q;/^[0-9]/p' championship.script | tail -1 | cut -d' ' -f1)
{ sed '/^# Back on the race tab/q' championship.script
  echo "$((last + 1000)) key 1"; echo "$((last + 1050)) up 1"
  echo "$((last + 1500)) key 21"; echo "$((last + 1550)) up 21"; } >round1.script
"$game" --front-end --script round1.script --race-frames $frames >out.txt 2>&1 || fail "round 1's run ended with $?"
check_results "round 1"
grep -qx 'CurrentRound=1' champion.txt || fail "after round 1: $(grep CurrentRound champion.txt)"
check_places RaceResultsA

# Both rounds, as the README plays them.
"$datagen" "$dir/both" >/dev/null
cd "$dir/both"
"$game" --front-end --script championship.script --race-frames $frames >out.txt 2>&1 || fail "the run ended with $?"
awk '/LoadGame[(] Track 0 [)]/{a=1} a&&/LoadGame[(] Track 1 [)]/{b=1} END{exit !b}' out.txt ||
  fail "round 1 did not load track 0 and round 2 track 1"
check_results "round 2"
grep -qx 'CurrentRound=0' champion.txt || fail "after the last round: $(grep CurrentRound champion.txt)"
check_places RaceResultsA
check_places RaceResultsB
echo "qen_game_championship: passed"
