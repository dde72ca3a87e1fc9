#!/usr/bin/env bash
# Sessions between processes on 127.0.0.1: a host, joiners and enquirers, each
# one qen_netpeer in a directory of its own, on a port free for this run (or,
# with QEN_TEST_PORT_BASE set, on ports counted up from it). Every
# wait is bounded by `timeout`; the run as a whole by the test's own limit.
#   net_sessions_loopback.sh PATH/TO/qen_netpeer WORK_DIRECTORY
set -u
peer="$1"
work="$2"
rm -rf "$work"
mkdir -p "$work"
cd "$work" || exit 1
export QEN_HOST=headless QEN_HEADLESS_TIME=real QEN_NET=udp
export QEN_NET_BIND=127.0.0.1 QEN_NET_PEERS=127.0.0.1 QEN_NET_DEAD_MS=1000
failures=0

fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# Runs one machine in its own directory: NAME ARGS...; output in NAME/out.txt.
run() {
  local name="$1"
  shift
  mkdir -p "$name"
  (cd "$name" && exec timeout 50 "$peer" "$@" > out.txt 2>&1)
}

# The exit status a machine must have, its output kept for the log on failure.
expect_status() {
  local name="$1" want="$2" got="$3"
  if [ "$got" != "$want" ]; then
    fail "$name exited $got, expected $want"
    sed "s/^/  $name| /" "$name/out.txt"
  fi
}

has() {
  grep -q -- "$2" "$1/out.txt" || fail "$1 lacks \"$2\""
}

no_unknown_packets() {
  for d in "$@"; do
    if [ -f "$d/network.log" ] && grep -q "Unknown packet" "$d/network.log"; then
      fail "$d/network.log holds Unknown packet"
    fi
  done
}

# A port free now, or with QEN_TEST_PORT_BASE set the next counted up from it.
ports_used=0
new_port() {
  if [ -n "${QEN_TEST_PORT_BASE:-}" ]; then
    QEN_NET_PORT=$((QEN_TEST_PORT_BASE + ports_used))
  else
    QEN_NET_PORT=$("$peer" --free-port) || exit 1
  fi
  ports_used=$((ports_used + 1))
  export QEN_NET_PORT
}

# 1. Enquirers, an enquire-then-join from one socket, the start, greetings, the
#    chunked block both ways, sends to all, and a stall beyond the dead time.
new_port
mkdir -p s1 && cd s1
run host --role host --session Loop --name Hosty --info 261 --players 3 \
  hello block spam after pipes & h=$!
run peek --role enquire --session Loop --name Peek & e=$!
run ann --role enquire-join --session Loop --name Ann hello block spam after & a=$!
run bob --role join --session Loop --name Bob hello block spam stall:3000 after & b=$!
wait $h; expect_status host 0 $?
wait $e; expect_status peek 0 $?
wait $a; expect_status ann 0 $?
wait $b; expect_status bob 0 $?
has peek "enquired Hosty,"
has host "started local 0 players 3 pipes-to 1 2 status 1 flags 263"
has ann "status 3 flags 263"
has bob "status 3 flags 263"
# The joiners hold indices 1 and 2 in the order they joined; each one's pipes
# lead to the host and then to the other.
ann_local=$(sed -n 's/^started local \([0-9]*\).*/\1/p' ann/out.txt)
bob_local=$(sed -n 's/^started local \([0-9]*\).*/\1/p' bob/out.txt)
[ "$((ann_local + bob_local))" = 3 ] && [ "$ann_local" != "$bob_local" ] ||
  fail "joiners' local indices '$ann_local' and '$bob_local'"
has ann "started local $ann_local players 3 pipes-to 0 $bob_local status"
has bob "started local $bob_local players 3 pipes-to 0 $ann_local status"
# The enquirer behind Ann left before Ann herself arrived, and Ann is someone new.
awk '/Enquiring player left session./ {left = 1} /^.Ann. created/ {made = left}
     END {exit !made}' host/out.txt ||
  fail "host: no enquirer left before 'Ann' was created"
enquirer=$(sed -n 's/^enquirer id //p' ann/out.txt)
joined=$(sed -n 's/^My DpId = //p' ann/out.txt | tail -1)
[ -n "$enquirer" ] && [ -n "$joined" ] && [ "$enquirer" != "$joined" ] ||
  fail "ann: enquirer id '$enquirer' and player id '$joined' should differ"
has host "Pipe #1 goes to ipx 2"
no_unknown_packets host peek ann bob
cd ..

# 2. A joiner that closes is destroyed at once; the others keep their indices.
new_port
mkdir -p s2 && cd s2
run host --role host --session Close --name Hosty --players 3 barrier waitdead & h=$!
run ann --role join --session Close --name Ann barrier close & a=$!
run bob --role join --session Close --name Bob barrier waitdead & b=$!
wait $h; expect_status host 0 $?
wait $a; expect_status ann 0 $?
wait $b; expect_status bob 0 $?
ms=$(sed -n 's/.*dead after \([0-9]*\) ms.*/\1/p' host/out.txt)
[ -n "$ms" ] && [ "$ms" -lt 1000 ] || fail "host: closed joiner seen dead after '$ms' ms"
local_before=$(sed -n 's/^started local \([0-9]*\).*/\1/p' bob/out.txt)
grep -q "local $local_before\$" bob/out.txt || fail "bob: local index changed"
cd ..

# 3. The host killed after the start: the joiners see it lost in time.
new_port
mkdir -p s3 && cd s3
run host --role host --session Kill --name Hosty --players 3 barrier die & h=$!
run ann --role join --session Kill --name Ann barrier hostlost & a=$!
run bob --role join --session Kill --name Bob barrier hostlost & b=$!
wait $h; expect_status host 137 $?
wait $a; expect_status ann 0 $?
wait $b; expect_status bob 0 $?
cd ..

# 4. A joiner killed after the start: its pipe is dead, the others' indices hold.
new_port
mkdir -p s4 && cd s4
run host --role host --session Kill --name Hosty --players 3 barrier waitdead & h=$!
run ann --role join --session Kill --name Ann barrier die & a=$!
run bob --role join --session Kill --name Bob barrier waitdead & b=$!
wait $h; expect_status host 0 $?
wait $a; expect_status ann 137 $?
wait $b; expect_status bob 0 $?
ann_index=$(sed -n 's/^started local \([0-9]*\).*/\1/p' ann/out.txt)
has host "to player $ann_index dead"
has bob "to player $ann_index dead"
local_before=$(sed -n 's/^started local \([0-9]*\).*/\1/p' bob/out.txt)
grep -q "dead after .* local $local_before\$" bob/out.txt || fail "bob: local index changed"
cd ..

# 5. Twelve members fill a session: the thirteenth is refused.
new_port
mkdir -p s5 && cd s5
mkdir -p host
exec 3< <(cd host && exec timeout 50 "$peer" --role host --session Full --name Hosty \
  --players 12 hold:3000 2>&1 | tee out.txt)
pids=()
for i in $(seq 1 11); do
  run "j$i" --role join --session Full --name "J$i" hold:3000 & pids+=($!)
done
started=0
while read -r line <&3; do
  case "$line" in started*) started=1; break ;; esac
done
[ $started = 1 ] || fail "host: the game of twelve never started"
run late --role join --session Full --name Late --expect-refused; expect_status late 0 $?
has late "Could not join session because of error 8877000c"
cat <&3 > /dev/null
for i in $(seq 1 11); do wait "${pids[$((i - 1))]}"; expect_status "j$i" 0 $?; done
exec 3<&-
cd ..

# 6. Host, close, host again on the same port.
new_port
mkdir -p s6 && cd s6
run host --role host --session Again --name Hosty --players 1 rehost close; expect_status host 0 $?
cd ..

# 7. A fifth of all arrivals lost: guaranteed blocks still arrive whole and in order.
new_port
mkdir -p s7 && cd s7
export QEN_NET_DROP=20
run host --role host --session Lossy --name Hosty --players 2 --guaranteed block after & h=$!
run ann --role join --session Lossy --name Ann --guaranteed block after & a=$!
wait $h; expect_status host 0 $?
wait $a; expect_status ann 0 $?
unset QEN_NET_DROP
cd ..

if [ $failures -ne 0 ]; then
  echo "net_sessions_loopback: $failures failures"
  exit 1
fi
echo "net_sessions_loopback: all passed"
