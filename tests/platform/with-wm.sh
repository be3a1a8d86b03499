#!/bin/sh
# Runs a command on the current X display under openbox when PLEXMORA_WM=openbox, so focus, stacking and
# transient windows behave as on a desktop; otherwise runs it as it is. Exits 77 (skipped) when openbox is
# wanted and missing.
[ "${PLEXMORA_WM:-}" = openbox ] || exec "$@"
command -v openbox >/dev/null 2>&1 || { echo "openbox is not installed: skipped"; exit 77; }
command -v xprop >/dev/null 2>&1 || { echo "xprop is not installed: skipped"; exit 77; }
cfg=$(mktemp -d)
# No menus, no desktop margins, new windows focused: the defaults a test can rely on.
cat > "$cfg/rc.xml" <<'XML'
<?xml version="1.0"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <focus><focusNew>yes</focusNew><followMouse>no</followMouse></focus>
  <placement><policy>Smart</policy></placement>
  <desktops><number>1</number></desktops>
</openbox_config>
XML
# A loaded machine can take long to start it: waited for while it runs (two minutes at most); its own words if it
# ends first. Now and then openbox ends at once, unable to open a display that answers the moment after: it is started
# again then (three times at most), and says so.
starts=0
start_wm() {
    starts=$((starts + 1))
    openbox --sm-disable --config-file "$cfg/rc.xml" >"$cfg/openbox.log" 2>&1 &
    wm=$!
}
start_wm
i=0
until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; do
    i=$((i + 1))
    if ! kill -0 $wm 2>/dev/null && [ $starts -lt 3 ] && grep -q "Failed to open the display" "$cfg/openbox.log" &&
        xprop -root >/dev/null 2>&1; then
        echo "openbox could not open $DISPLAY, which answers now: started again"
        start_wm
    elif ! kill -0 $wm 2>/dev/null || [ $i -gt 1200 ]; then
        echo "openbox did not start:"
        cat "$cfg/openbox.log"
        xprop -root >/dev/null 2>&1 && echo "(the display $DISPLAY answers now)" || echo "(the display $DISPLAY does not answer)"
        kill $wm 2>/dev/null
        rm -rf "$cfg"
        exit 1
    fi
    sleep 0.1
done
"$@"
rc=$?
kill $wm 2>/dev/null
wait $wm 2>/dev/null
rm -rf "$cfg"
exit $rc
