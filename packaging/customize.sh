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

mv -f "$MODPATH/bin/$abi/quillon" "$daemon" || abort "! The zip holds no binary for $abi"
rm -rf "${MODPATH:?}/bin"
set_perm_recursive "$MODPATH" 0 0 0755 0644
set_perm "$daemon" 0 0 0755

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
ui_print "- quillon starts at the next boot; it logs to $log"
