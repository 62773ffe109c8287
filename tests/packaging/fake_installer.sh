# What a root manager does when it installs a module zip, reduced to what
# customize.sh relies on: unpack everything but META-INF into $MODPATH, offer
# ui_print, abort, set_perm and set_perm_recursive, then source customize.sh.
#   sh fake_installer.sh <zip> <module folder>
ZIPFILE=$1
MODPATH=$2
export ZIPFILE MODPATH

ui_print() { echo "$1"; }
abort() {
  echo "$1"
  exit 1
}
# owner group mode [context]; there is no SELinux here.
set_perm() {
  chown "$2:$3" "$1" && chmod "$4" "$1"
}
set_perm_recursive() {
  find "$1" -type d -exec chown "$2:$3" {} + -exec chmod "$4" {} +
  find "$1" -type f -exec chown "$2:$3" {} + -exec chmod "$5" {} +
}

rm -rf "$MODPATH"
mkdir -p "$MODPATH"
unzip -q -o "$ZIPFILE" -x 'META-INF/*' -d "$MODPATH" || abort "! cannot unpack $ZIPFILE"
# shellcheck source=/dev/null
. "$MODPATH/customize.sh"
