#!/usr/bin/env bash
# The player's set-up through the game as it ships, played by key scripts on a
# fresh data set: the README's front-end script leaves every set-up file as the
# generator wrote it; a workshop edit, START, a second edit of the same value,
# START leaves the second edit in the track's set-up file and its racing copy;
# with two players, player 1's edit is the one the shared file keeps.
# Arguments: qen_datagen, qen_game, a scratch directory.
set -euo pipefail
datagen="$(realpath "$1")"
game="$(realpath "$2")"
dir="$3"
rm -rf "$dir"
"$datagen" "$dir/data" >/dev/null
cp -r "$dir/data/setups" "$dir/generated"
cd "$dir/data"
fail() { echo "qen_game_setups: $*"; exit 1; }
export QEN_HOST=headless

"$game" --front-end --script frontend.script --race-frames 600 >readme.txt 2>&1 || fail "the README's script ended with $?"
diff -r "$dir/generated" setups >setups.diff || fail "set-up files changed: $(cat setups.diff)"

# The generated menu's layout as the pointer tests it (the script's
# coordinates): the tabs RACE and WORKSHOP; the race tab's START; the
# workshop's rows from y 143, 14 apart, the right arrow of its sliders at x 325
# (steering lock: row 16).
race_tab="221 71"; workshop_tab="224 104"; start="217 313"; lock_up="325 367"
ms=0 x=320 y=240
script=""
at() { ms=$((ms + $1)); }
event() { script+="$ms $*"$'\n'; }
key() { event key "$1"; at 50; event up "$1"; at 450; }
click() {
  event mouse $(($1 - x)) $(($2 - y)) 0; at 20
  event mouse 0 0 1; at 60
  event mouse 0 0 0; at 420
  x=$1 y=$2
}
race() {
  click $start
  # The menus open again with the pointer in the middle; the results page.
  at 25000; x=320 y=240
  key 28
}
at 1000
for k in 1 2 3; do key 1; at 500; done
click $workshop_tab; click $lock_up
click $race_tab; race
click $workshop_tab; click $lock_up
click $race_tab; race
key 1; key 21
printf '%s' "$script" >edits.script

"$game" --front-end --script edits.script --race-frames 300 >edits.txt 2>&1 || fail "the edits' script ended with $?"
[ "$(grep -c 'LoadGame( Track 0 )' edits.txt)" = 2 ] || fail "two races were not run"
# The workshop steps the steering lock by 40, from the step nearest the
# generated lock: stepped up once and twice.
lock=$(sed -n 's/^StMax=//p' "$dir/generated/circuit.0")
[ -n "$lock" ] || fail "the generated set-up has no steering lock"
once=$(( (lock + 20) / 40 * 40 + 40 )); twice=$(( once + 40 ))
for f in circuit.0 racecar.0; do
  grep -qx "StMax=$twice" "setups/$f" || fail "setups/$f: $(grep -a StMax "setups/$f" || echo no StMax)"
done
# Every other value the generator gave is still there.
missing=$(grep -v '^StMax=' "$dir/generated/circuit.0" | grep -vxFf setups/circuit.0 || true)
[ -z "$missing" ] || fail "set-up values lost: $missing"
# Two players (the GAME tab's Two): player 1's edit of the file both players'
# set-ups come from is kept, not player 2's untouched copy; the split-screen
# race loads both players' set-ups and runs to its end.
cp "$dir/generated/circuit.0" setups/circuit.0
rm -f setups/racecar.0
game_tab="365 72"; two="304 144"
ms=0 x=320 y=240 script=""
at 1000
for k in 1 2 3; do key 1; at 500; done
click $game_tab; click $two
click $workshop_tab; click $lock_up
click $race_tab; race
key 1; key 21
printf '%s' "$script" >players.script
"$game" --front-end --script players.script --race-frames 300 >players.txt 2>&1 || fail "the players' script ended with $?"
grep -q '^Loading .*racecar.0 carset up' players.txt || fail "no second player's set-up was loaded"
grep -qx "StMax=$once" setups/circuit.0 || fail "two players: setups/circuit.0: $(grep -a StMax setups/circuit.0)"
echo "qen_game_setups: passed"
