# Run by the root manager when it deletes the module: at the boot after the
# user tapped Remove, early (post-fs-data), with the shared storage still
# locked and nothing of quillon running. The supervisor deleted the logs in
# shared storage when the remove flag appeared; this removes what this boot
# can reach. The configuration file stays, so that a later install finds the
# user's settings again. It must not fail: the manager deletes the module
# folder whatever this script does.

MODDIR=${0%/*}
# shellcheck source=common.sh
. "$MODDIR/common.sh"

# Some managers run this while the system is up: then stop the supervisor
# (which stops the daemon) first.
if supervisor=$(running_supervisor); then
  kill "$supervisor" 2>/dev/null
fi
pid=$(status_value pid)
if [ -n "$pid" ] && [ "$(readlink "/proc/$pid/exe" 2>/dev/null)" = "$daemon" ]; then
  kill "$pid" 2>/dev/null
fi
if storage_ready; then
  rm -f "$log" "$log.1"
fi
rm -rf "$publication_dir" "$status_dir"
exit 0
