#!/usr/bin/env bash
# A lap driven at the keys through the game as it ships: the driver program
# drives player 1's car round a lap of a fresh data set, as qen_game
# --front-end runs the game (the generated front-end script to START, then
# gear up, throttle, steering and brakes), and writes each press with its
# moment; qen_game then plays that script on another fresh copy of the data
# set and leaves the same lap time for the player in results.txt.
# Arguments: qen_datagen, the lap driver, qen_game, a scratch directory.
set -euo pipefail
datagen="$(realpath "$1")"
driver="$(realpath "$2")"
game="$(realpath "$3")"
dir="$4"
rm -rf "$dir"
fail() { echo "qen_game_lap: $*"; exit 1; }
export QEN_HOST=headless
"$datagen" "$dir/driven" >/dev/null
cp -r "$dir/driven" "$dir/played"

cd "$dir/driven"
frames=$("$driver" lap.script 2>driver.txt) || fail "the driver did not drive a lap: $(tail -3 driver.txt)"
for key in 25 30 44 51 52; do
  grep -q "^[0-9]* key $key\$" lap.script || fail "the lap script never presses key $key"
done

# The player's car (7, the generated grid's last) and its first lap's time
# in ticks, from the results file.
lap_time() {
  awk -F'[=,]' '/^Time[A-Z0-5]=/ { for (k = 2; k <= NF; ++k) t[n++] = $k } END { print t[700] + 0 }' "$1"
}
driven=$(lap_time results.txt)
[ "$driven" -gt 2000 ] || fail "the driven lap's time is $driven"

cd "$dir/played"
"$game" --front-end --script ../driven/lap.script --race-frames "$frames" >out.txt 2>&1 ||
  fail "qen_game ended with $?"
played=$(lap_time results.txt)
[ "$played" = "$driven" ] || fail "qen_game's lap took $played ticks, the driven one $driven"
echo "qen_game_lap: passed, a lap of $driven ticks in $frames frames"
