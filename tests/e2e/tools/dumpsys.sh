#!/bin/sh
# The simulated device's dumpsys. The daemon runs `dumpsys window
# visible-apps` and then `dumpsys window policy` once per tick, so each
# visible-apps call opens the next tick; the counter in /e2e/state/tick is
# therefore the daemon's tick number.
#
# What the device shows comes from the harness, per tick, in /e2e/ticks/<n>/
# (an answer given for tick n holds until a later tick gives another):
#   apps, policy   the output of the two calls
#   action         run at the start of tick n, before answering: device
#                  changes such as a config edit (the daemon meets an edit
#                  made here at the start of tick n+1); its output is
#                  dropped, descriptor 9 reaches the daemon's stderr pipe
#   apps.after     run after the visible-apps answer (to hang, for instance)
#   policy.after   run after the policy answer
# and /e2e/ticks/stop holds the last tick: the next visible-apps call kills
# the daemon, so that a scenario ends at the same place every time.
#
# What it sees goes to /e2e/state/: ticks.log (a `tick` record per tick: n,
# start time in clock ticks since boot, its SigIgn mask, zombie children of
# the daemon, open descriptors of the daemon),
# pub.<k>.pkg and pub.<k>.pid (the publication files as tick k left them;
# 0 is start-up), calls.log (a `dumpsys` record per call: tick, one arg= per
# argument). Records are lines of the harness's format, escaped by the rule
# in harness/record_line.h.
T=/e2e/ticks
S=/e2e/state
# The daemon's pipe for standard error stays reachable as descriptor 9.
exec 9>&2 2>>"$S/dumpsys.err"

# A value as the record format writes it: every byte outside `!`..`~`, and
# `%` and `=`, as %HH. Plain values, the usual case, cost no process.
escaped() {
  case $1 in
  *[!A-Za-z0-9._/:,+-]*) ;;
  *)
    printf '%s' "$1"
    return
    ;;
  esac
  printf '%s' "$1" | od -An -v -tx1 | tr -s ' ' '\n' | while read -r hex; do
    case $hex in
    2[1-46-9a-f] | 3[0-9a-ce-f] | [4-6][0-9a-f] | 7[0-9a-e]) printf "\\$(printf %03o "0x$hex")" ;;
    ?*) printf '%%%s' "$(echo "$hex" | tr a-f A-F)" ;;
    esac
  done
}

dumpsys_record() {
  line="dumpsys tick=$n"
  for arg in "$@"; do
    line="$line arg=$(escaped "$arg")"
  done
  echo "$line" >> "$S/calls.log"
}

after_comm() {
  read -r stat < "/proc/$1/stat" || return 1
  echo "${stat##*") "}"
}

start_time() {
  set -- $(after_comm "$1")
  echo "${20}"
}

ignored_signals() {
  while read -r key value; do
    [ "$key" = SigIgn: ] && echo "$value"
  done < "/proc/$$/status"
}

zombie_children() {
  z=0
  kids=
  read -r kids < "/proc/$PPID/task/$PPID/children"
  for kid in $kids; do
    [ "$kid" = "$$" ] && continue
    set -- $(after_comm "$kid" 2>/dev/null)
    [ "$1" = Z ] && z=$((z + 1))
  done
  echo "$z"
}

daemon_descriptors() {
  set -- /proc/"$PPID"/fd/*
  echo "$#"
}

read -r n < "$S/tick"
case "$1 $2 $#" in
"window visible-apps 2")
  n=$((n + 1))
  # The copies first, the logs next, the counter last: whoever watches the
  # counter or the tick log finds everything before it complete.
  for f in pkg pid; do
    [ -f "/dev/topapp_rs/$f" ] && cat "/dev/topapp_rs/$f" > "$S/pub.$((n - 1)).$f"
  done
  dumpsys_record "$@"
  echo "tick n=$n start=$(start_time $$) sigign=$(ignored_signals) zombies=$(zombie_children)" \
    "fds=$(daemon_descriptors)" >> "$S/ticks.log"
  echo "$n" > "$S/tick"
  if [ -f "$T/stop" ]; then
    read -r last < "$T/stop"
    if [ "$n" -gt "$last" ]; then
      : > "$S/stopped"
      kill -KILL "$PPID"
      exit 0
    fi
  fi
  [ -f "$T/$n/apps" ] && echo "$n" > "$S/apps.from"
  [ -f "$T/$n/policy" ] && echo "$n" > "$S/policy.from"
  [ -f "$T/$n/action" ] && . "$T/$n/action" > /dev/null
  read -r from < "$S/apps.from"
  cat "$T/$from/apps"
  [ -f "$T/$n/apps.after" ] && . "$T/$n/apps.after"
  ;;
"window policy 2")
  dumpsys_record "$@"
  read -r from < "$S/policy.from"
  cat "$T/$from/policy"
  [ -f "$T/$n/policy.after" ] && . "$T/$n/policy.after"
  ;;
*)
  dumpsys_record "$@"
  exit 1
  ;;
esac
exit 0
