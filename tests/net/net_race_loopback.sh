#!/usr/bin/env bash
# Network races between processes on 127.0.0.1: three qen_netrace, each in a
# data directory of its own, on a port free for each run (or, with
# QEN_TEST_PORT_BASE set, on ports counted up from it). Every machine is
# bounded by `timeout`; waits for a line use `tail -f`, and the only sleep is
# the stop of a machine for longer than the dead time.
#   net_race_loopback.sh qen_datagen qen_netrace qen_netpeer qen_netrelay WORK_DIRECTORY
set -u
datagen="$1"
race="$2"
peer="$3"
relay="$4"
work="$5"
rm -rf "$work"
mkdir -p "$work"
cd "$work" || exit 1
export QEN_HOST=headless QEN_HEADLESS_TIME=real QEN_NET=udp
export QEN_NET_BIND=127.0.0.1 QEN_NET_PEERS=127.0.0.1 QEN_NET_DEAD_MS=1000
failures=0
"$datagen" data >/dev/null || exit 1

fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

show() {
  sed "s/^/  $1| /" "$1/out.txt" | grep -v '| frame ' | tail -40
}

# A machine of the run: NAME ARGS...; its data in NAME/, its output NAME/out.txt.
# Its directory is made before the machine starts in the background.
prepare() {
  for name in "$@"; do
    rm -rf "$name"
    cp -r data "$name"
    : > "$name/out.txt"
  done
}
run() {
  local name="$1"
  shift
  timeout 120 "$race" --data "$name" "$@" > "$name/out.txt" 2>&1
}
# The same with the joining machines' port (a relay's) in place of the host's.
run_via() {
  local port="$1"
  shift
  QEN_NET_PORT="$port" run "$@"
}
# Kills the machine's own process (its first line names it).
kill_machine() {
  kill -9 "$(grep -m1 '^pid ' "$1/out.txt" | cut -d' ' -f2)"
}

expect_status() {
  if [ "$3" != "$2" ]; then
    fail "$1 exited $3, expected $2"
    show "$1"
  fi
}

has() {
  grep -q -- "$2" "$1/out.txt" || { fail "$1 lacks \"$2\""; show "$1"; }
}

# Blocks until the machine's output holds the line (or it has ended).
wait_for() {
  timeout 110 tail -n +1 -f "$1/out.txt" | grep -q -m1 -- "$2"
}

ports_used=0
free_port() {
  if [ -n "${QEN_TEST_PORT_BASE:-}" ]; then
    echo $((QEN_TEST_PORT_BASE + ports_used))
  else
    "$peer" --free-port
  fi
}
new_port() {
  QEN_NET_PORT=$(free_port) || exit 1
  ports_used=$((ports_used + 1))
  export QEN_NET_PORT
}

hashes() { grep '^frame ' "$1/out.txt"; }
cars() { grep -o "$2 car .*" "$1/out.txt"; }
# How long the machine's race took (a day when it never raced).
race_ms() {
  local ms
  ms=$(grep -o 'race [0-9]* ms' "$1/out.txt" | cut -d' ' -f2)
  echo "${ms:-86400000}"
}
ended() { grep '^ended on frame ' "$1/out.txt"; }
peak_kb() {
  local kb
  kb=$(grep -o '^peak [0-9]*' "$1/out.txt" | cut -d' ' -f2)
  echo "${kb:-0}"
}
# The line of the frame a machine ended on, as its own hash line shows it.
ended_line() {
  local frame
  frame=$(ended "$1" | cut -d' ' -f4)
  grep "^frame $frame " "$1/out.txt" | cut -d' ' -f1,2,8
}

# Three machines race: the host, a joiner and an enquirer that joins, each
# with its own seed, screen and detail.
three() {
  local tag="$1" pause_h="$2" pause_j="$3" pause_e="$4"
  new_port
  prepare "$tag-host" "$tag-join" "$tag-enq"
  run "$tag-host" --host --session "R$tag$$" --name Hosty --players 3 --seed 11 --frames 600 \
    --screen 640x480 --detail 2 $pause_h & h=$!
  run "$tag-join" --join --session "R$tag$$" --name Jo --seed 22 --frames 600 \
    --screen 320x200 --detail 0 $pause_j & j=$!
  run "$tag-enq" --enquire --session "R$tag$$" --name En --seed 33 --frames 600 \
    --screen 512x384 --detail 1 $pause_e & e=$!
  wait $h; hs=$?
  wait $j; js=$?
  wait $e; es=$?
  expect_status "$tag-host" 0 $hs
  expect_status "$tag-join" 0 $js
  expect_status "$tag-enq" 0 $es
  has "$tag-host" "After SetUpNetworkGame NetworkGame.status=5"
  has "$tag-join" "After SetUpNetworkGame NetworkGame.status=6"
  has "$tag-enq" "After SetUpNetworkGame NetworkGame.status=6"
  for m in join enq; do
    for i in 0 1 2; do
      cmp -s "$tag-host/NETgame$i.jfg" "$tag-$m/NETgame$i.jfg" || fail "$tag: NETgame$i.jfg of host and $m differ"
    done
    cmp -s "$tag-host/munged.jfg" "$tag-$m/munged.jfg" && fail "$tag: munged.jfg of host and $m alike despite own screens"
    [ "$(grep '^shared ' "$tag-host/out.txt")" = "$(grep '^shared ' "$tag-$m/out.txt")" ] ||
      fail "$tag: merged settings of host and $m differ beyond the machine's own fields"
    [ "$(hashes "$tag-host" | wc -l)" = 600 ] || fail "$tag: the host hashed $(hashes "$tag-host" | wc -l) frames"
    cmp -s <(hashes "$tag-host") <(hashes "$tag-$m") || fail "$tag: hash lines of host and $m differ"
    cmp -s <(cars "$tag-host" end) <(cars "$tag-$m" end) || fail "$tag: end positions of host and $m differ"
  done
  [ "$(cars "$tag-host" end | wc -l)" = 3 ] || fail "$tag: not three human cars at the end"
  while read -r line; do
    car=$(echo "$line" | cut -d' ' -f3)
    [ "$line" = "$(cars "$tag-host" end | grep "^end car $car ")" ] && fail "$tag: car $car has not moved"
  done < <(cars "$tag-host" start | sed 's/^start/end/')
  grep -h '^exchange ' "$tag-host/out.txt"
}

# Three machines racing $3 frames: the host, a joiner and an enquirer; the
# joining machines look for the session on port $2 (a relay's) or the host's.
race_three() {
  local tag="$1" port="$2" frames="$3"
  prepare "$tag-host" "$tag-join" "$tag-enq"
  run "$tag-host" --host --session "R$tag$$" --name Hosty --players 3 --seed 11 --frames "$frames" & h=$!
  run_via "$port" "$tag-join" --join --session "R$tag$$" --name Jo --seed 22 --frames "$frames" & j=$!
  run_via "$port" "$tag-enq" --enquire --session "R$tag$$" --name En --seed 33 --frames "$frames" & e=$!
}

# Every machine of the run ended normally (its exit statuses given in order),
# ran its $2 frames alike and lost no one.
all_alike() {
  local tag="$1" frames="$2"
  expect_status "$tag-host" 0 "$3"
  expect_status "$tag-join" 0 "$4"
  expect_status "$tag-enq" 0 "$5"
  for m in host join enq; do
    [ "$(hashes "$tag-$m" | wc -l)" = "$frames" ] || fail "$tag-$m hashed $(hashes "$tag-$m" | wc -l) frames"
    grep -q "lost" "$tag-$m/out.txt" && fail "$tag-$m declared a live machine lost"
    cmp -s <(hashes "$tag-host") <(hashes "$tag-$m") || fail "$tag: hash lines of host and $m differ"
    [ "$(ended "$tag-$m")" = "$(ended "$tag-host")" ] || fail "$tag: $m ended elsewhere than the host"
  done
}

# 1. Through the lobby and the exchange, then 600 frames in lockstep.
three a "" "" ""

# 2. The same with one machine pressing Space at frame 200: every machine
#    pauses after the same frame and the race stays identical.
three b "" "" "--pause-at 200"
for m in b-host b-join b-enq; do has "$m" "pause menu at frame 201"; done

# 3. Player 2 killed at frame 300: the others end the race, reach the results,
#    end on the same frame with the same state and agree on every frame up to
#    it (one of them may have stepped one more, with the killed machine's last
#    record).
new_port
prepare c-host c-join c-enq
run c-host --host --session "C$$" --name Hosty --players 3 --seed 11 --frames 600 & h=$!
run c-join --join --session "C$$" --name Jo --seed 22 --frames 600 --screen 320x200 & j=$!
run c-enq --enquire --session "C$$" --name En --seed 33 --frames 600 & e=$!
wait_for c-join "^local player"
wait_for c-enq "^local player"
if grep -q "^local player 2" c-join/out.txt; then victim=c-join; vp=$j; other=c-enq; op=$e; else victim=c-enq; vp=$e; other=c-join; op=$j; fi
wait_for "$victim" "^frame 300 "
kill_machine "$victim"
wait "$h"; hs=$?
wait "$op"; os=$?
wait "$vp"
expect_status c-host 0 $hs
expect_status "$other" 0 $os
for m in c-host "$other"; do
  has "$m" "Network player 2 lost, race ended"
  has "$m" "^frames [0-9]* result"
done
[ -n "$(ended c-host)" ] && [ "$(ended c-host)" = "$(ended "$other")" ] ||
  fail "c: the survivors ended apart: $(ended c-host) / $(ended "$other")"
agreed=$(ended c-host | cut -d' ' -f4)
cmp -s <(hashes c-host | head -n "${agreed:-0}") <(hashes "$other" | head -n "${agreed:-0}") ||
  fail "c: the survivors' hash lines differ"
# As far as both printed: the host may not have stepped the killed one's last.
last=$(hashes "$victim" | tail -1 | cut -d' ' -f2)
printed=$(hashes c-host | wc -l)
[ "$printed" -lt "${last:-0}" ] || printed=${last:-0}
cmp -s <(hashes "$victim" | head -n "$printed") <(hashes c-host | head -n "$printed") ||
  fail "c: the killed machine's frames differ from the host's"

# 4. The host killed during the exchange: the others abandon it, go back to
#    the lobby with the settings they had before, and end normally.
new_port
prepare d-host d-join d-enq
run d-host --host --session "D$$" --name Hosty --players 3 --seed 11 & h=$!
run d-join --join --session "D$$" --name Jo --seed 22 & j=$!
run d-enq --enquire --session "D$$" --name En --seed 33 & e=$!
wait_for d-host "Received data from Player 1"
kill_machine d-host
wait "$h"
wait "$j"; js=$?
wait "$e"; es=$?
expect_status d-join 0 $js
expect_status d-enq 0 $es
for m in d-join d-enq; do
  has "$m" "Network exchange abandoned"
  has "$m" "back in the lobby"
  [ "$(grep -c '^settings ' "$m/out.txt")" = 2 ] && [ "$(grep '^settings ' "$m/out.txt" | sort -u | wc -l)" = 1 ] ||
    fail "$m: the settings after the return differ from those before the start"
done

base_ms=$(race_ms a-host)

# 5. Captured datagrams sent again: the joining machines reach the host through
#    a relay that, from frame 20, sends every datagram it has forwarded again
#    from the address it came from, 2,000 a second, over a race of 1,200
#    frames. No hash changes, nobody is lost, and each frame takes at most
#    twice its undisturbed time (run 1's) and some seconds in all.
new_port
relay_port=$(free_port) || exit 1
ports_used=$((ports_used + 1))
"$relay" --listen "$relay_port" --host "$QEN_NET_PORT" --rate 2000 > relay.txt 2>&1 & r=$!
timeout 10 tail -n +1 -f relay.txt | grep -q -m1 "relay ready" || fail "the relay did not start"
race_three e "$relay_port" 1200
wait_for e-host "^frame 20 "
kill -USR1 "$r"
wait $h; hs=$?
wait $j; js=$?
wait $e; es=$?
kill "$r"
wait "$r"
grep -q "^replaying " relay.txt || fail "e: nothing was sent again"
all_alike e 1200 $hs $js $es
[ "$(race_ms e-host)" -le $((2 * base_ms * 1200 / 600 + 5000)) ] ||
  fail "e: 1,200 frames took $(race_ms e-host) ms, 600 undisturbed $base_ms ms"
echo "sent again: 1,200 frames in $(race_ms e-host) ms ($(peak_kb e-host) kB) against 600 in" \
  "$base_ms ms ($(peak_kb a-host) kB); $(tail -1 relay.txt)"

# 6. 20% of the arrivals lost on every machine: the race ends normally, alike
#    everywhere and with nobody declared lost, within four times its
#    undisturbed time and some seconds.
new_port
QEN_NET_DROP=20 race_three f "$QEN_NET_PORT" 600
wait $h; hs=$?
wait $j; js=$?
wait $e; es=$?
all_alike f 600 $hs $js $es
[ "$(race_ms f-host)" -le $((4 * base_ms + 5000)) ] || fail "f: the race took $(race_ms f-host) ms, undisturbed $base_ms ms"
echo "20% lost: race $(race_ms f-host) ms against $base_ms ms"

# 7. The host killed at frame 150: both others end on one frame and report
#    its state; their frames up to it are alike and the host's, as far as the
#    host printed them.
new_port
prepare g-host g-join g-enq
run g-host --host --session "G$$" --name Hosty --players 3 --seed 11 --frames 3000 & h=$!
run g-join --join --session "G$$" --name Jo --seed 22 --frames 3000 & j=$!
run g-enq --enquire --session "G$$" --name En --seed 33 --frames 3000 & e=$!
wait_for g-host "^frame 150 "
kill_machine g-host
wait "$h"
wait "$j"; js=$?
wait "$e"; es=$?
expect_status g-join 0 $js
expect_status g-enq 0 $es
for m in g-join g-enq; do
  has "$m" "Network player 0 lost, race ended"
  last=$(ended "$m" | cut -d' ' -f4)
  if [ -z "$last" ]; then
    fail "$m reports no end"
    continue
  fi
  printed=$(hashes g-host | wc -l)
  [ "$printed" -lt "$last" ] || printed=$last
  cmp -s <(hashes "$m" | head -n "$printed") <(hashes g-host | head -n "$printed") ||
    fail "$m: frames differ from the host's"
  [ "$(ended "$m" | cut -d' ' -f6)" = "$(ended_line "$m" | cut -d' ' -f3)" ] ||
    fail "$m: the state reported is not that of frame $last"
done
[ "$(ended g-join)" = "$(ended g-enq)" ] || fail "g: the two left ended apart: $(ended g-join) / $(ended g-enq)"
last=$(ended g-join | cut -d' ' -f4)
cmp -s <(hashes g-join | head -n "${last:-0}") <(hashes g-enq | head -n "${last:-0}") ||
  fail "g: the two left differ up to their end"
echo "host killed: $(ended g-join) / $(ended g-enq)"

# 8. The joiner stopped for twice the dead time: the others end alike, and the
#    joiner steps no frame after it resumes that they did not.
new_port
prepare k-host k-join k-enq
run k-host --host --session "K$$" --name Hosty --players 3 --seed 11 --frames 3000 & h=$!
run k-join --join --session "K$$" --name Jo --seed 22 --frames 3000 & j=$!
run k-enq --enquire --session "K$$" --name En --seed 33 --frames 3000 & e=$!
wait_for k-join "^frame 150 "
stopped=$(grep -m1 '^pid ' k-join/out.txt | cut -d' ' -f2)
kill -STOP "$stopped"
sleep 2
kill -CONT "$stopped"
wait "$h"; hs=$?
wait "$j"; js=$?
wait "$e"; es=$?
expect_status k-host 0 $hs
expect_status k-join 0 $js
expect_status k-enq 0 $es
[ "$(ended k-host)" = "$(ended k-enq)" ] || fail "k: host and enquirer ended apart"
last=$(hashes k-join | wc -l)
cmp -s <(hashes k-join) <(hashes k-host | head -n "$last") ||
  fail "k: the stopped joiner stepped a frame of its own"

if [ "$failures" -ne 0 ]; then
  echo "$failures failed"
  exit 1
fi
echo "net_race_loopback: all passed"
