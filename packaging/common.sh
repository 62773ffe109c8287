# shellcheck shell=sh disable=SC2034 # the variables are for the scripts that source this file
# Paths and helpers shared by customize.sh, service.sh and uninstall.sh, which
# source this file after setting MODDIR to the module folder.
#
# QUILLON_ROOT is empty on a device; the packaging test sets it to a
# temporary tree that stands in for the device's file system.

storage=${QUILLON_ROOT-}/data/media/0
config_dir=$storage/Android/quillon
config=$config_dir/config.toml
log=$config_dir/quillon.log
# The log and its one older generation each stay near this size.
log_limit=65536

daemon=$MODDIR/quillon
default_config=$MODDIR/config.toml

# With file-based encryption the shared storage shows its real names only
# once the user has unlocked the device after boot.
storage_ready() {
  [ -d "$storage/Android" ]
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
