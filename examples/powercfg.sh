#!/system/bin/sh
# An example profile script. It changes nothing on the device: it only logs
# what quillon asks of it, which shows the contract between the two.
#
# quillon runs `sh -c "<entry> <mode>"`, where <entry> is the "entry" text of
# /data/powercfg.json, so the mode's name is the last argument. The app in
# the foreground comes in the environment: $pkg is its package name (empty
# before the first app is seen) and $pid its process id (-1 at start-up).
# quillon does not wait for the script and ignores its exit status. What it
# writes to standard error lands in quillon.log when the module started it.
#
# A real profile would set CPU and GPU frequencies, governors and the like
# here, one set per mode.

# shellcheck disable=SC2154 # pid and pkg come from quillon
mode=$1
case $mode in
  init | standby | powersave | balance | performance | fast | pedestal) ;;
  *)
    echo "powercfg: unknown mode '$mode'" >&2
    exit 1
    ;;
esac
echo "powercfg: mode $mode for ${pkg:-no app} (pid $pid)" >&2
