# Run by the root manager late in boot. Waits for the boot to complete and the
# shared storage to be unlocked, then keeps the daemon running, with its
# standard error (and its profile scripts') in a bounded log beside the
# configuration.

MODDIR=${0%/*}
# shellcheck source=common.sh
. "$MODDIR/common.sh"

# Seconds between an exit of the daemon and its next start: long enough not
# to spin on a persistent error, short enough to pick up a fixed file soon.
restart_delay=10

# The daemon's lines, with a time stamp. When the log reaches its limit it
# becomes quillon.log.1, replacing the older one. The count is of characters,
# not bytes, which is close enough for a bound.
keep_log() {
  size=0
  [ -f "$log" ] && size=$(($(wc -c <"$log")))
  while IFS= read -r line; do
    if [ "$size" -ge "$log_limit" ]; then
      mv -f "$log" "$log.1"
      size=0
    fi
    line="$(date '+%Y-%m-%d %H:%M:%S') $line"
    printf '%s\n' "$line" >>"$log"
    size=$((size + ${#line} + 1))
  done
}

# The daemon has no normal exit: it stops only on an error, which it has
# just written to its standard error.
supervise() {
  version=$(sed -n 's/^version=//p' "$MODDIR/module.prop")
  while :; do
    echo "quillon $version starting"
    "$daemon" </dev/null 2>&1 >/dev/null
    echo "quillon exited with status $?; starting again in $restart_delay s"
    sleep "$restart_delay"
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

# Returns at once, whether or not the root manager waits for this script.
start </dev/null >/dev/null 2>&1 &
