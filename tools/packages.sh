# Installs Debian packages for the set-up commands (sourced by tools/test.sh and
# tools/run.sh). Another apt-get or dpkg may hold the package lock (an update
# started by the system, another build's set-up): the install waits for it,
# up to QEN_APT_LOCK_WAIT seconds (600 by default), and says so when it never
# frees instead of failing on apt's first "Could not get lock".

# apt-get with its arguments; a lock held by another process is waited for.
# apt waits itself for the dpkg lock (DPkg::Lock::Timeout) but not for the
# lists lock that "update" takes, so a failure on a lock is tried again until
# the time is up.
apt_get_waiting() {
  local limit="${QEN_APT_LOCK_WAIT:-600}" start errors rc left
  start=$(date +%s)
  errors=$(mktemp)
  while :; do
    left=$((limit - ($(date +%s) - start)))
    [ "$left" -gt 0 ] || left=1
    rc=0
    apt-get -o DPkg::Lock::Timeout="$left" "$@" 2>"$errors" || rc=$?
    if [ "$rc" = 0 ]; then
      cat "$errors" >&2
      rm -f "$errors"
      return 0
    fi
    if ! grep -qE 'Could not get lock|Unable to lock|Unable to acquire the dpkg frontend lock' "$errors"; then
      cat "$errors" >&2
      rm -f "$errors"
      return "$rc"
    fi
    if [ $(($(date +%s) - start)) -ge "$limit" ]; then
      cat "$errors" >&2
      rm -f "$errors"
      echo "$0: the package lock was still held by another process after ${limit} s;" \
           "nothing was installed (QEN_APT_LOCK_WAIT sets the wait in seconds)" >&2
      return 1
    fi
    if [ -z "${waiting_said:-}" ]; then
      echo "$0: another process holds the package lock; waiting up to ${limit} s" >&2
      waiting_said=1
    fi
    sleep 2
  done
}

# Updates the package lists and installs the packages named.
install_packages() {
  export DEBIAN_FRONTEND=noninteractive
  command -v apt-get >/dev/null || return 0
  local waiting_said=
  apt_get_waiting update -qq
  apt_get_waiting install -y -qq "$@" >/dev/null
}
