# The root manager's Action button (and the web page's "start again"): shows
# how quillon is doing and starts it again when it waits or has stopped.

case $0 in
  */*) MODDIR=$(cd "${0%/*}" && pwd) ;;
  *) MODDIR=$(pwd) ;;
esac
# shellcheck source=common.sh
. "$MODDIR/common.sh"

# Seconds to wait for the supervisor to act on the request.
answer_wait=8

when() {
  [ -n "$1" ] || return 0
  date -d "@$1" '+%Y-%m-%d %H:%M:%S' 2>/dev/null || echo "$1"
}

# Waits until the status shows a state other than $1 (or the time is up).
await_change() {
  tries=0
  while [ "$(status_value state)" = "$1" ] && [ "$tries" -lt "$answer_wait" ]; do
    sleep 1
    tries=$((tries + 1))
  done
}

state=$(status_value state)
if ! running_supervisor >/dev/null; then
  echo "- Starting quillon's supervisor (it was not running)"
  sh "$MODDIR/service.sh"
  await_change "$state"
elif [ -e "$MODDIR/remove" ]; then
  echo "- The module is to be removed at the next reboot; quillon stays stopped"
elif [ -e "$MODDIR/disable" ]; then
  echo "- The module is disabled; switch it on in the root manager to start quillon"
elif [ "$state" != running ]; then
  echo "- Starting quillon again"
  : >"$wake_file"
  await_change "$state"
fi

state=$(status_value state)
echo "State: ${state:-unknown} since $(when "$(status_value since)")"
pid=$(status_value pid)
[ -n "$pid" ] && echo "Process: $pid"
echo "Restarts since boot: $(status_value restarts)"
reason=$(status_value reason)
[ -n "$reason" ] && echo "Why: $reason"
error=$(status_value error)
[ -n "$error" ] && echo "Last error: $error"

echo
if [ -f "$publication_dir/pkg" ]; then
  pkg=$(cat "$publication_dir/pkg")
  echo "Tracked app: ${pkg:-none} (pid $(cat "$publication_dir/pid" 2>/dev/null))"
  run_check --explain "$pkg" --live 2>&1
else
  echo "Tracked app: none yet ($publication_dir is missing)"
fi

echo
echo "Last lines of $log:"
tail -n 10 "$log" 2>/dev/null || echo "(no log yet)"
exit 0
