# Run by the root manager when the module is removed. Stops a daemon that is
# still running from this module, and the loop that would start it again, and
# removes the logs; the configuration file stays, so that a later install
# finds the user's settings again.

MODDIR=${0%/*}
# shellcheck source=common.sh
. "$MODDIR/common.sh"

for proc in /proc/[0-9]*; do
  command_line=$(tr '\0' ' ' <"$proc/cmdline" 2>/dev/null)
  case $command_line in
    *"$MODDIR/service.sh"*) kill "${proc#/proc/}" 2>/dev/null ;;
  esac
done
for proc in /proc/[0-9]*; do
  [ "$(readlink "$proc/exe" 2>/dev/null)" = "$daemon" ] && kill "${proc#/proc/}" 2>/dev/null
done
rm -f "$log" "$log.1"
rm -rf "${QUILLON_ROOT-}/dev/topapp_rs"
