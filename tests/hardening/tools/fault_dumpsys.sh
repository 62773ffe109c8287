#!/bin/sh
# Fault hooks in front of the harness's scripted dumpsys, which is installed
# beside this one as dumpsys.scripted. Before it answers, the hook
# /e2e/faults/<tick>/<call>.before is sourced, with this call's own standard
# streams: the scripted dumpsys sends its standard error to a log at once,
# so only here can a tick flood the daemon's stderr pipe.
#
# Each visible-apps call also notes the daemon's resident memory, as
# "<tick> <VmHWM kB> <VmRSS kB> <RssAnon kB>", in /e2e/state/memory.log.
read -r n < /e2e/state/tick
if [ "$2" = visible-apps ]; then
  n=$((n + 1))
  {
    printf '%s' "$n"
    while read -r key value unit; do
      case "$key" in VmHWM: | VmRSS: | RssAnon:) printf ' %s' "$value" ;; esac
    done < "/proc/$PPID/status"
    echo
  } >> /e2e/state/memory.log
fi
[ -f "/e2e/faults/$n/$2.before" ] && . "/e2e/faults/$n/$2.before"
exec /e2e/bin/dumpsys.scripted "$@"
