#!/bin/sh
# Runs inside window-xvfb.sh (PLEXMORA_SESSION=icons-session.sh, under openbox): a custom icon group made from the
# sidebar, as a user goes. With the Plan branch selected the sidebar's Icons tab shows the groups, titled above their
# icons, and the "Custom icons" row; its edit button opens the Custom Icons window, where "+" adds a group and Done
# keeps it: the user's icon library holds the group, and the edit button now in the sidebar (the new group's) opens
# the window again.
program=$1
shot=$2
here=$(dirname "$0")
. "$here/session-support.sh"
need_atspi
session_begin
cp tests/data/model/welcome.zvd "$work/welcome.zvd"
click_in() { xdotool mousemove --window "$1" "$2" "$3" click 1; }
# The edit buttons: the dark marks in the sidebar's column of edit buttons, below its tab bar; prints "X Y" of the
# lowest.
lowest_edit_button() {
    eval "$(xdotool getwindowgeometry --shell "$win")"
    set -- $("$shot" "$win" --bounds 000000 110 $((WIDTH - 40)) 110 24 $((HEIGHT - 160))) || return 1
    echo $((($1 + $3) / 2)) "$4"
}

"$program" "$work/welcome.zvd" &
app=$!
win=$(window_named "welcome.zvd") || fail "no window"
xdotool windowactivate --sync "$win" 2>/dev/null
root_at "$win" >/dev/null || fail "the map was not drawn"
plan=$(centre_of "Plan") || fail "no Plan branch"
click_in "$win" $plan
/usr/bin/python3 "$(dirname "$0")/atspi-press.py" selected plexmora welcome.zvd Plan >/dev/null ||
    fail "the click did not select Plan"
eval "$(xdotool getwindowgeometry --shell "$win")"
# The sidebar's tabs: Branch, Objects, Icons; Icons is the last, at the sidebar's right.
repainted "$win" click_in "$win" $((WIDTH - 50)) 88 || fail "the Icons tab showed nothing"
set -- $(lowest_edit_button) || fail "no Custom icons edit button in the Icons tab"
"$shot" "$win" --save "$work/groups.before" >/dev/null 2>&1
click_in "$win" "$1" "$2"
panel=$(window_named "Custom Icons") || fail "the edit button did not open the Custom Icons window"
# Placed and drawn: two looks alike.
steady "$panel" || fail "the Custom Icons window kept changing"
eval "$(xdotool getwindowgeometry --shell "$panel")"
# "+" at the bottom left, Done at the bottom right.
click_in "$panel" 26 $((HEIGHT - 24))
click_in "$panel" $((WIDTH - 48)) $((HEIGHT - 24))
gone "Custom Icons" || fail "Done did not close the Custom Icons window"
grep -rqs "New Icon Group" "$work/data" "$work/config" || fail "the user's icon library does not hold the new group"
echo "made a custom icon group from the Icons tab"
# The sidebar shows the new group: the window looks otherwise than before the Custom Icons window opened.
new_group_shown() {
    "$shot" "$win" --save "$work/groups.after" >/dev/null 2>&1 && ! cmp -s "$work/groups.before" "$work/groups.after"
}
wait_for new_group_shown || fail "the sidebar did not show the new group"
steady "$win" || fail "the sidebar kept changing after the new group"
set -- $(lowest_edit_button) || fail "no edit button after the new group"
click_in "$win" "$1" "$2"
window_named "Custom Icons" >/dev/null || fail "the new group's edit button does not open it"
echo "PASS"
