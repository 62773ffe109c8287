# shellcheck shell=sh disable=SC2034 # the variables are for the scripts that source this file
# Paths and helpers shared by the module's scripts, which source this file
# after setting MODDIR to the module folder.
#
# QUILLON_ROOT is empty on a device; the packaging test sets it to a
# temporary tree that stands in for the device's file system.

storage=${QUILLON_ROOT-}/data/media/0
config_dir=$storage/Android/quillon
config=$config_dir/config.toml
log=$config_dir/quillon.log
# The log and its one older generation each stay near this size.
log_limit=65536
descriptor=${QUILLON_ROOT-}/data/powercfg.json
publication_dir=${QUILLON_ROOT-}/dev/topapp_rs

# On tmpfs, so it starts empty at every boot: written by the supervisor in
# service.sh (root), readable by everyone.
status_dir=${QUILLON_ROOT-}/dev/quillon
status_file=$status_dir/status
# The supervisor's process id, while one runs.
supervisor_file=$status_dir/supervisor
# Makes a waiting or stopped supervisor look again at once (action.sh).
wake_file=$status_dir/wake

daemon=$MODDIR/quillon
check=$MODDIR/quillon-check
default_config=$MODDIR/config.toml

# With file-based encryption the shared storage shows its real names only
# once the user has unlocked the device after boot.
storage_ready() {
  [ -d "$storage/Android" ]
}

# quillon-check on the fixed paths (under QUILLON_ROOT in the test).
run_check() {
  if [ -n "${QUILLON_ROOT-}" ]; then
    "$check" --root "$QUILLON_ROOT" "$@"
  else
    "$check" "$@"
  fi
}

# The value of KEY in the status file, or nothing.
status_value() {
  sed -n "s/^$1=//p" "$status_file" 2>/dev/null
}

# The supervisor's pid, when it still runs.
running_supervisor() {
  [ -f "$supervisor_file" ] || return 1
  read -r supervisor_pid <"$supervisor_file" || return 1
  case $(tr '\0' ' ' <"/proc/$supervisor_pid/cmdline" 2>/dev/null) in
    *"$MODDIR/service.sh"*) echo "$supervisor_pid" ;;
    *) return 1 ;;
  esac
}

# Best effort: outside Android (and in the test) media_rw and its SELinux
# label do not exist. Owned by media_rw, the folder and the file can be edited
# by the user through the shared storage.
give_to_media_rw() {
  chown 1023:1023 "$@" 2>/dev/null
  chcon u:object_r:media_rw_data_file:s0 "$@" 2>/dev/null
  return 0
}

# Never replaces a file that is already there: it is the user's.
install_default_config() {
  [ -e "$config" ] && return 0
  mkdir -p "$config_dir" || return 1
  chmod 0775 "$config_dir"
  cp "$default_config" "$config.new" || return 1
  chmod 0664 "$config.new"
  give_to_media_rw "$config_dir" "$config.new"
  mv -f "$config.new" "$config"
}
