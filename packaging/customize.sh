# Sourced by the root manager's installer after it has unpacked the zip into
# $MODPATH. The installer provides ui_print, abort and set_perm.

# shellcheck disable=SC2034 # read by common.sh
MODDIR=$MODPATH
# shellcheck source=common.sh
. "$MODPATH/common.sh"

version=$(sed -n 's/^version=//p' "$MODPATH/module.prop")
abi=$(getprop ro.product.cpu.abi)
case $abi in
  arm64-v8a | armeabi-v7a) ;;
  *) abort "! quillon $version has no build for the ABI '$abi'" ;;
esac
ui_print "- Installing quillon $version for $abi"

for binary in "$daemon" "$check"; do
  mv -f "$MODPATH/bin/$abi/${binary##*/}" "$binary" || abort "! The zip holds no ${binary##*/} for $abi"
done
rm -rf "${MODPATH:?}/bin"
# The manager gives the web page its own permissions and label: webroot/ is
# left to it.
set_perm "$MODPATH" 0 0 0755
for entry in "$MODPATH"/*; do
  [ "$entry" = "$MODPATH/webroot" ] && continue
  set_perm_recursive "$entry" 0 0 0755 0644
done
set_perm "$daemon" 0 0 0755
set_perm "$check" 0 0 0755

if [ -e "$config" ]; then
  ui_print "- Keeping the configuration at $config"
elif ! storage_ready; then
  ui_print "- Shared storage is locked; the default configuration"
  ui_print "  will be installed at $config at the next boot"
elif install_default_config; then
  ui_print "- Installed the default configuration at $config"
else
  ui_print "! Could not install the default configuration at $config;"
  ui_print "  the next boot tries again"
fi
if [ ! -e "$descriptor" ]; then
  ui_print "! No power profile is installed: $descriptor is missing."
  ui_print "  quillon waits until one is there; the module's examples/"
  ui_print "  folder holds a small one. The Action button shows the state."
fi
ui_print "- quillon starts at the next boot; it logs to $log"
