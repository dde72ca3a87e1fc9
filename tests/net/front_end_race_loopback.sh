#!/usr/bin/env bash
# Network games through the game's own front end: headless qen_game
# --front-end machines on 127.0.0.1 in real time, each in a data directory of
# its own and played by a key script this file writes. Each case has a port of
# its own, free when it starts (or, with QEN_TEST_PORT_BASE set, counted up
# from it past the other loopback scripts' ports); the cases run side by side.
# Every machine is bounded by `timeout`; there are no sleeps.
#   front_end_race_loopback.sh qen_datagen qen_game qen_netpeer WORK_DIRECTORY
#
# Writing a case: `menus FILE` starts a machine's script (Esc through the
# title slides, the pointer in the middle of the menus); `click`, `key`,
# `hold`, `release` and `type_keys` add to it at a moment in ms of the
# machine's real clock (the machines of a case start together);
# `menus_again FILE` notes that the menus opened again after a race (the
# pointer is back in the middle); `quit_from FILE MS` ends the game once it is
# back in the menus after the last race (MS falls after that race began). `start NAME FILE FRAMES` runs a
# machine (its data in NAME/, its trace in NAME/trace.txt, races of FRAMES
# frames), `finish NAME` waits for it and checks its exit status, `wait_for
# NAME TEXT` blocks until its trace holds a line and `kill_machine NAME` ends
# it at once. A machine that quits a race from its pause menu is Space, then
# Esc and Y, at moments after the race began (the pause menu reads the pedals
# and the gear-up key too: a throttle held moves its marker); one that is
# lost is `wait_for` one of the race's lines, then `kill_machine`.
set -u
datagen="$1"
game="$2"
peer="$3"
work="$4"
rm -rf "$work"
mkdir -p "$work"
cd "$work" || exit 1
export QEN_HOST=headless QEN_HEADLESS_TIME=real QEN_NET=udp
export QEN_NET_BIND=127.0.0.1 QEN_NET_PEERS=127.0.0.1 QEN_NET_DEAD_MS=2000
"$datagen" data >/dev/null || exit 1

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# Where the generated menus put what the scripts click; the pointer is in the
# middle of the 640 x 480 screen whenever the menus open.
MIDDLE=(320 240)
RACE_TAB=(221 71) GAME_TAB=(365 72) NETWORK_TAB=(110 403)
DIFFICULTY_DOWN=(283 187) CARS_DOWN=(240 229)                  # the race tab's "<"
NAME_ITEM=(210 201)                                            # the game tab's
HOST_ITEM=(210 187) FIND_ITEM=(210 201) JOIN_ITEM=(210 215)    # the lobby's
FIRST_CHOICE=(210 159)
SC_ESC=1 SC_BACKSPACE=14 SC_Y=21 SC_P=25 SC_ENTER=28 SC_A=30 SC_N=49
# By this moment the menus are up, whatever the start took.
MENUS_MS=3000
# Race frames: the start lights go out near frame 560, and the host drives
# for the rest.
FRAMES=800

declare -A X Y PID
line() { echo "$2 $3" >> "$1"; }
key() {
  line "$1" "$2" "key $3"
  line "$1" $(($2 + 60)) "up $3"
}
hold() { line "$1" "$2" "key $3"; }
release() { line "$1" "$2" "up $3"; }
click() {
  local file="$1" ms="$2" x="$3" y="$4"
  line "$file" "$ms" "mouse $((x - X[$file])) $((y - Y[$file])) 0"
  line "$file" $((ms + 40)) "mouse 0 0 1"
  line "$file" $((ms + 100)) "mouse 0 0 0"
  X[$file]=$x
  Y[$file]=$y
}
# Keys by their scan codes, one every 100 ms from ms.
type_keys() {
  local file="$1" ms="$2"
  shift 2
  for scan in "$@"; do
    key "$file" "$ms" "$scan"
    ms=$((ms + 100))
  done
}
menus_again() {
  X[$1]=${MIDDLE[0]}
  Y[$1]=${MIDDLE[1]}
}
# Esc through the three title slides; a press a slide missed, or one more that
# reaches the menus, opens the quit question, which N closes.
menus() {
  : > "$1"
  for ms in 500 1000 1500 2000 2500; do
    key "$1" "$ms" $SC_ESC
    key "$1" $((ms + 200)) $SC_N
  done
  menus_again "$1"
}
# Esc and Y once a second: a race takes no notice, the menus quit.
quit_from() {
  for ((ms = $2; ms < $2 + 100000; ms += 1000)); do
    key "$1" "$ms" $SC_ESC
    key "$1" $((ms + 300)) $SC_Y
  done
}

ports_used=0
new_port() {
  if [ -n "${QEN_TEST_PORT_BASE:-}" ]; then
    QEN_NET_PORT=$((QEN_TEST_PORT_BASE + 200 + ports_used))
  else
    QEN_NET_PORT=$("$peer" --free-port) || exit 1
  fi
  ports_used=$((ports_used + 1))
  export QEN_NET_PORT
}

start() {
  local name="$1" script="$2" frames="$3"
  rm -rf "$name"
  cp -r data "$name"
  (cd "$name" && exec timeout 150 "$game" --front-end --script "../$script" --race-frames "$frames" \
    > out.txt 2> trace.txt) &
  PID[$name]=$!
}
show() {
  grep -v "Trying JoinGameOpen\|Entering Join Game\|EnquireGameOpen returned Err\|User ID block" \
    "$1/trace.txt" | sed "s/^/  $1| /" | tail -40
}
finish() {
  wait "${PID[$1]}"
  local status=$?
  if [ "$status" != 0 ]; then
    fail "$1 exited $status"
    show "$1"
  fi
}
has() { grep -q -- "$2" "$1/trace.txt" || { fail "$1 lacks \"$2\""; show "$1"; }; }
lacks() { ! grep -q -- "$2" "$1/trace.txt" || { fail "$1 shows \"$2\""; show "$1"; }; }
wait_for() { timeout 140 tail -n +1 -f "$1/trace.txt" | grep -q -m1 -- "$2"; }
kill_machine() { kill -9 "$(pgrep -P "${PID[$1]}")"; }
# The machine's race ends, in order.
ends() { grep "^Network race ended on frame " "$1/trace.txt"; }

# Every machine ended each of its races on the race's last frame with the
# same state, and the last race's results.txt is the same everywhere.
all_alike() {
  local races="$1" first="$2"
  shift 2
  [ "$(ends "$first" | wc -l)" = "$races" ] || fail "$first ran $(ends "$first" | wc -l) races, not $races"
  while read -r end; do
    [ "$(echo "$end" | cut -d' ' -f6)" = "$FRAMES," ] || fail "$first: \"$end\" is not frame $FRAMES"
  done < <(ends "$first")
  for m in "$@"; do
    [ "$(ends "$m")" = "$(ends "$first")" ] ||
      fail "$m ended \"$(ends "$m" | tr '\n' ' ')\", $first \"$(ends "$first" | tr '\n' ' ')\""
    cmp -s "$first/results.txt" "$m/results.txt" || fail "results.txt of $first and $m differ"
  done
}

# 1. The lobby moves on without input: the host hosts; the joiner opens the
#    network tab and leaves the mouse alone. Its enquiry finds the game, the
#    host answers it, and three seconds on the lobby offers to join it: the
#    joiner's click there joins the game. A third machine looks on and is left
#    out when the host starts: its lobby shows the network off, and its Find
#    games there looks for games again.
lobby_case() {
  for m in a-host a-join a-late; do
    menus "$m.script"
    click "$m.script" $MENUS_MS "${NETWORK_TAB[@]}"
    quit_from "$m.script" $((MENUS_MS + 8000))
  done
  click a-host.script $((MENUS_MS + 500)) "${HOST_ITEM[@]}"
  click a-join.script $((MENUS_MS + 3000)) "${FIRST_CHOICE[@]}"
  click a-host.script $((MENUS_MS + 4000)) "${FIRST_CHOICE[@]}"
  click a-late.script $((MENUS_MS + 7000)) "${FIND_ITEM[@]}"
  for m in a-host a-join a-late; do start $m $m.script 1; done
  for m in a-host a-join a-late; do finish $m; done
  has a-join "EnquireGameOpen returned AOK"
  lacks a-join "Calling FENetworkClose"
  has a-host "Sending info (enquiry)"
  has a-host "'PLAYER 1' created"
  has a-late "The game started before I joined"
  sed -n '/The game started before I joined/,$p' a-late/trace.txt | grep -q "EnquireGameOpen returned AOK" ||
    fail "a-late did not look for games again with the network off"
}

# Races from the lobby, the joiners each naming their player in the game tab
# first. The host picks a difficulty without penalties (a car that moves
# before the lights is held on its handbrake) and eight cars, hosts, and starts
# once all are in; it drives with the throttle held and a gear up every 1.5 s.
# With `again`, both machines stay in the lobby after the first race and play
# a second: the host hosts and starts it again, the joiner joins it again.
# Arguments: the case's tag, once|again, and per joiner a name with the scan
# codes that type it ("ann:30,49,49").
race_case() {
  local tag="$1" races=1 next=0 names=() joiners=() m k
  [ "$2" = again ] && races=2
  shift 2
  local host="$tag-host.script"
  menus "$host"
  click "$host" $MENUS_MS "${RACE_TAB[@]}"
  click "$host" $((MENUS_MS + 200)) "${DIFFICULTY_DOWN[@]}"
  click "$host" $((MENUS_MS + 400)) "${DIFFICULTY_DOWN[@]}"
  click "$host" $((MENUS_MS + 600)) "${CARS_DOWN[@]}"
  click "$host" $((MENUS_MS + 1000)) "${NETWORK_TAB[@]}"
  click "$host" $((MENUS_MS + 1500)) "${HOST_ITEM[@]}"
  click "$host" $((MENUS_MS + 4000)) "${FIRST_CHOICE[@]}"
  hold "$host" $((MENUS_MS + 3500)) $SC_A
  for ((ms = MENUS_MS + 5000; ms < MENUS_MS + 90000; ms += 1500)); do key "$host" $ms $SC_P; done
  if [ $races = 2 ]; then
    # Well after the first race: host and start again from the lobby.
    next=35000
    menus_again "$host"
    click "$host" $next "${HOST_ITEM[@]}"
    click "$host" $((next + 500)) "${FIRST_CHOICE[@]}"
  fi
  quit_from "$host" $((MENUS_MS + next + 7000))
  k=1
  for spec in "$@"; do
    m="$tag-join$k.script"
    names+=("${spec%%:*}")
    joiners+=("$tag-join$k")
    menus "$m"
    click "$m" $MENUS_MS "${GAME_TAB[@]}"
    click "$m" $((MENUS_MS + 300)) "${NAME_ITEM[@]}"
    for i in 1 2 3 4 5 6 7 8 9 10; do key "$m" $((MENUS_MS + 400)) $SC_BACKSPACE; done
    IFS=, read -r -a scans <<< "${spec#*:}"
    type_keys "$m" $((MENUS_MS + 500)) "${scans[@]}"
    key "$m" $((MENUS_MS + 1200)) $SC_ENTER
    click "$m" $((MENUS_MS + 1500)) "${NETWORK_TAB[@]}"
    click "$m" $((MENUS_MS + 1800)) "${JOIN_ITEM[@]}"
    if [ $races = 2 ]; then
      menus_again "$m"
      click "$m" $next "${JOIN_ITEM[@]}"
    fi
    quit_from "$m" $((MENUS_MS + next + 7000))
    k=$((k + 1))
  done
  start "$tag-host" "$host" $FRAMES
  for m in "${joiners[@]}"; do start "$m" "$m.script" $FRAMES; done
  finish "$tag-host"
  for m in "${joiners[@]}"; do finish "$m"; done
  has "$tag-host" "After SetUpNetworkGame NetworkGame.status=5"
  for k in "${!joiners[@]}"; do
    m="${joiners[k]}"
    has "$m" "After SetUpNetworkGame NetworkGame.status=6"
    # The typed name is the one the host's lobby lists, the one every
    # machine races with, and the one the joiner's settings keep.
    has "$tag-host" "'${names[k]}' created"
    grep -qa "${names[k]}" "$m/magdemo.jfg" || fail "$m did not keep the name ${names[k]}"
  done
  for m in "$tag-host" "${joiners[@]}"; do
    for n in "${names[@]}"; do grep -qa "$n" "$m/munged.jfg" || fail "$m raced without the name $n"; done
  done
  all_alike $races "$tag-host" "${joiners[@]}"
  ends "$tag-host"
}

# 1, then two machines that play two races, and three machines, side by side;
# each case's own output and failures.
run_case() {
  local tag="$1"
  shift
  new_port
  ( failures=0; "$@"; exit $((failures > 0)) ) > "$tag.log" 2>&1 &
  PID[$tag]=$!
}
run_case a lobby_case
run_case b race_case b again "ann:30,49,49"
run_case c race_case c once "bob:48,24,48" "eve:18,47,18"
for tag in a b c; do
  wait "${PID[$tag]}" || failures=$((failures + 1))
  cat "$tag.log"
done

if [ "$failures" -ne 0 ]; then
  echo "$failures cases failed"
  exit 1
fi
echo "front_end_race_loopback: all passed"
