# Run by the root manager late in boot. Waits for the boot to complete and the
# shared storage to be unlocked, then supervises the daemon: it starts it once
# quillon-check finds the power profile in place, starts it again when it
# ends, stops it while the module is disabled or removed, and keeps a status
# file and the module's description up to date. The daemon's standard error
# (and its profile scripts') goes to a bounded log beside the configuration.

MODDIR=${0%/*}
# shellcheck source=common.sh
. "$MODDIR/common.sh"

# Seconds between an exit of the daemon and its next start: long enough not
# to spin on a persistent error, short enough to pick up a fixed file soon.
restart_delay=10
# Seconds between two checks while the power profile is missing.
recheck_delay=10
# Seconds between two looks at the daemon and the module's flags.
poll=2

prop=$MODDIR/module.prop
about="Switches the power profile to suit the app in the foreground."
last_error_file=$status_dir/last_error
synced_file=$status_dir/synced
removed_reason="the module is removed; it goes at the next reboot"
disabled_reason="the module is disabled"

# The daemon's lines, with a time stamp. When the log reaches its limit it
# becomes quillon.log.1, replacing the older one. The count is of characters,
# not bytes, which is close enough for a bound. Nothing is written once the
# module is to be removed: its logs are being deleted.
keep_log() {
  size=0
  [ -f "$log" ] && size=$(($(wc -c <"$log")))
  while IFS= read -r line; do
    case $line in
      "Error: "*) printf '%s\n' "$line" >"$last_error_file" ;;
      "quillon exited with status "*) : >"$synced_file" ;;
    esac
    [ -e "$MODDIR/remove" ] && continue
    if [ "$size" -ge "$log_limit" ]; then
      mv -f "$log" "$log.1"
      size=0
    fi
    line="$(date '+%Y-%m-%d %H:%M:%S') $line"
    printf '%s\n' "$line" >>"$log"
    size=$((size + ${#line} + 1))
  done
}

one_line() {
  printf '%s' "$1" | tr '\n\r' '  '
}

# The module's line in the manager's list, rewritten only when it changes.
describe() {
  case $state in
    running) text="Running (pid $pid). $about" ;;
    *) text="$(one_line "$state: $reason"). $about" ;;
  esac
  [ "$text" = "$description" ] && return 0
  description=$text
  while IFS= read -r prop_line || [ -n "$prop_line" ]; do
    case $prop_line in
      description=*) printf 'description=%s\n' "$text" ;;
      *) printf '%s\n' "$prop_line" ;;
    esac
  done <"$prop" >"$prop.new" && mv -f "$prop.new" "$prop"
}

# set_state STATE REASON: the status file, replaced whole. The description
# goes first, so whoever sees the new state sees the new description too.
set_state() {
  if [ "$1" != "$state" ]; then
    state=$1
    since=$(date +%s)
  fi
  reason=$2
  describe
  mkdir -p "$status_dir"
  chmod 0755 "$status_dir"
  {
    echo "state=$state"
    echo "pid=$pid"
    echo "since=$since"
    echo "restarts=$restarts"
    echo "error=$(one_line "$error")"
    echo "reason=$(one_line "$reason")"
  } >"$status_file.new"
  chmod 0644 "$status_file.new"
  mv -f "$status_file.new" "$status_file"
}

# The first of the given checks that quillon-check failed: sets problem to
# its words and problem_error to the daemon's line it gave, or empties both.
first_problem() {
  problem=
  problem_error=
  while IFS= read -r check_line; do
    if [ -n "$problem" ]; then
      case $check_line in "Error: "*) problem_error=$check_line ;; esac
      [ -n "$problem_error" ] && return 0
      continue
    fi
    for kind in "$@"; do
      case $check_line in "$kind FAILED: "*) problem=${check_line#"$kind FAILED: "} ;; esac
    done
  done <<EOF
$check_output
EOF
  return 0
}

stop_daemon() {
  [ -n "$pid" ] || return 0
  kill "$pid" 2>/dev/null
  wait "$pid"
  pid=
}

# The module is switched off, or to be removed at the next boot: nothing
# runs, and a removal takes the logs in shared storage with it now, since at
# that boot the storage is still locked.
stand_down() {
  was_running=$pid
  stop_daemon
  if [ "$1" = remove ]; then
    rm -f "$log" "$log.1"
    set_state stopped "$removed_reason"
  else
    [ -n "$was_running" ] && echo "quillon stops: $disabled_reason"
    set_state stopped "$disabled_reason"
  fi
}

try_start() {
  # shellcheck disable=SC2119 # the setup form takes no arguments
  check_output=$(run_check 2>&1)
  first_problem descriptor script
  if [ -n "$problem" ]; then
    error=$problem_error
    if [ "$problem" != "$waiting_for" ]; then
      echo "quillon waits: $problem; checking again every $recheck_delay s"
      waiting_for=$problem
    fi
    set_state waiting "$problem"
    countdown=$recheck_delay
    return
  fi
  waiting_for=
  rm -f "$synced_file"
  echo "quillon $version starting"
  "$daemon" </dev/null 2>&1 >/dev/null &
  pid=$!
  set_state running ""
}

# Waits until keep_log has handled every line before the exit notice, so
# that the daemon's last "Error:" line is on record. Bounded: the logger may
# be slow, but it is never absent.
await_log() {
  tries=0
  while [ ! -e "$synced_file" ] && [ "$tries" -lt 5 ]; do
    sleep 1
    tries=$((tries + 1))
  done
}

daemon_ended() {
  wait "$pid"
  code=$?
  pid=
  restarts=$((restarts + 1))
  echo "quillon exited with status $code; starting again in $restart_delay s"
  await_log
  [ -f "$last_error_file" ] && error=$(cat "$last_error_file")
  # shellcheck disable=SC2119 # the setup form takes no arguments
  check_output=$(run_check 2>&1)
  first_problem descriptor script config
  if [ -z "$problem" ]; then
    if [ "$code" -gt 128 ]; then
      problem="quillon was ended by signal $((code - 128))"
    else
      problem="quillon ended with status $code"
    fi
  fi
  set_state restarting "$problem; it starts again in $restart_delay s"
  countdown=$restart_delay
}

supervise() {
  version=$(sed -n 's/^version=//p' "$prop")
  state='' pid='' since='' restarts=0 error='' reason='' description='' waiting_for=''
  countdown=0
  mkdir -p "$status_dir"
  read -r self _ </proc/self/stat
  echo "$self" >"$supervisor_file"
  trap 'stop_daemon; exit 0' TERM INT
  while :; do
    if [ -e "$MODDIR/remove" ]; then
      [ "$reason" = "$removed_reason" ] || stand_down remove
    elif [ -e "$MODDIR/disable" ]; then
      [ "$reason" = "$disabled_reason" ] || stand_down disable
    elif [ -n "$pid" ]; then
      kill -0 "$pid" 2>/dev/null || daemon_ended
    else
      if [ -e "$wake_file" ]; then
        rm -f "$wake_file"
        countdown=0
      fi
      [ "$countdown" -le 0 ] && try_start
    fi
    sleep "$poll"
    countdown=$((countdown - poll))
  done
}

start() {
  until [ "$(getprop sys.boot_completed)" = 1 ]; do sleep 1; done
  until storage_ready; do sleep 1; done
  install_default_config
  mkdir -p "$config_dir"
  # The daemon runs dumpsys and sh by name; the system's own come first.
  PATH=/system/bin:/system/xbin:/vendor/bin:$PATH
  export PATH
  # Keeps no mount point busy.
  cd / || return
  supervise | keep_log
}

# One supervisor at a time: action.sh may start this script again.
running_supervisor >/dev/null && exit 0
# Returns at once, whether or not the root manager waits for this script. In
# a subshell: a function put in the background keeps the shell's saved copies
# of the caller's output open (ash and dash both), so a caller that reads to
# the end, as the Action button does, would wait as long as the supervisor.
(start) </dev/null >/dev/null 2>&1 &
