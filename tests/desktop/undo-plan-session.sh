#!/bin/sh
# Runs inside window-xvfb.sh (PLEXMORA_SESSION=undo-plan-session.sh, under openbox): undo gives a task that became a
# summary its own schedule back, on the sample project, with keys and clicks only; each result read from the saved
# file and compared byte for byte with the task elements of the sample as shipped.
# 1. Kick-off moved below Requirements (Map > Move Down) and indented into it (Ctrl+]): Requirements is a summary.
#    Ctrl+Z until the outline is the sample's again: Requirements, Launch and the project's root task are as shipped
#    (3 days, its cost, the project's end).
# 2. Tab on the milestone Launch adds a sub-branch, Escape keeps it: Launch is a summary. Ctrl+Z: Launch is the
#    0-day milestone on 30 April again and the project ends when it did.
# 3. Brainstorm under Launch, still selected (Shift+Ctrl+B), "One", Return, "Two", Return, Escape: one Ctrl+Z takes "Two" away and
#    leaves no empty idea behind; a second one takes "One": Launch and the root task are as shipped.
program=$1
shot=$2
here=$(dirname "$0")
. "$here/session-support.sh"
need_atspi
session_begin
file="$work/project.zvd"
cp examples/project.zvd "$file"
# The branch outline without the count line and the tasks' dates.
outline() { "$program" --outline "$1" 2>/dev/null | sed -e "\$d" -e 's/ \[.*\]$//'; }
# The "task" element of the branch titled $2 in the package $1, as the file holds it.
task_of() {
    unzip -p "$1" contents.xml | /usr/bin/python3 -c '
import re, sys
text = sys.stdin.read()
at = text.find("<title xml:space=\"preserve\">" + sys.argv[1] + "</title>")
match = re.compile(r"<task [^>]*/>|<task [^>]*[^/]>.*?</task>", re.S).search(text, at) if at >= 0 else None
print(match.group(0) if match else "none")' "$2"
}
shipped="$work/shipped.zvd"
cp examples/project.zvd "$shipped"
# Fails unless the tasks named are as shipped.
as_shipped() {
    what=$1
    shift
    for title in "$@"; do
        now=$(task_of "$file" "$title")
        was=$(task_of "$shipped" "$title")
        [ "$now" = "$was" ] || fail "$what: the task of $title is
$now
and not as shipped
$was"
    done
}
save() { save_file "$file" "$1"; }
# Clicks the branch titled $1 and waits until it is selected.
select_branch() {
    at=$(centre_of "$1") || fail "no branch $1 on the screen"
    set -- "$1" $at
    xdotool mousemove --window "$win" "$2" "$3" click 1
    /usr/bin/python3 "$here/atspi-press.py" selected plexmora "" "$1" >/dev/null || fail "the click did not select $1"
}
# Presses the keys and waits until the window has changed and settled.
keys() { repainted "$win" xdotool key --delay 40 "$@" || fail "$* changed nothing"; }
# Ctrl+Z until the outline is the shipped one, $1 times at most; prints how many it took.
undo_to_shipped() {
    n=0
    while [ "$(outline "$file")" != "$(outline "$shipped")" ]; do
        [ $n -ge "$1" ] && fail "$n times Ctrl+Z did not give back the shipped outline:
$(outline "$file")"
        keys ctrl+z
        n=$((n + 1))
        save "Ctrl+S did not save after Ctrl+Z"
    done
    echo $n
}

"$program" "$file" 2>"$work/err" &
app=$!
win=$(window_named "project.zvd") || fail "no window"
gone '^Plexmora$' || fail "the splash stayed on the screen"
focus "$win"
steady "$win" || fail "the window did not settle"

# 1. Kick-off into Requirements.
select_branch "Kick-off"
menu_item Map "Move Down"
keys ctrl+bracketright
save "Ctrl+S did not save the indented Kick-off"
outline "$file" | grep -q '^      Kick-off$' || fail "Kick-off is not below Requirements:
$(outline "$file")"
[ "$(task_of "$file" Requirements)" != "$(task_of "$shipped" Requirements)" ] ||
    fail "Requirements did not become a summary"
steps=$(undo_to_shipped 4) || exit 1
as_shipped "Ctrl+Z $steps times after the indent" Requirements Kick-off Plan Launch "Website relaunch"
echo "indent and undo: Requirements has its own schedule and cost back"

# 2. A sub-branch under Launch.
select_branch "Launch"
keys Tab
xdotool key Escape
save "Ctrl+S did not save the sub-branch"
[ "$(task_of "$file" Launch)" != "$(task_of "$shipped" Launch)" ] || fail "Launch did not become a summary"
steps=$(undo_to_shipped 2) || exit 1
[ "$steps" -eq 1 ] || fail "the sub-branch took $steps times Ctrl+Z"
as_shipped "Ctrl+Z after a sub-branch" Launch "Website relaunch"
echo "sub-branch and undo: Launch is the milestone again"

# 3. Brainstorm under Launch, which the undo left selected.
/usr/bin/python3 "$here/atspi-press.py" selected plexmora "" Launch >/dev/null || fail "the undo did not leave Launch selected"
keys shift+ctrl+b
xdotool type --delay 40 "One"
keys Return
xdotool type --delay 40 "Two"
keys Return
keys Escape
save "Ctrl+S did not save the brainstorm"
ideas=$(outline "$file" | sed -n '/^  Launch$/,$p')
[ "$ideas" = "  Launch
    One
    Two" ] || fail "the brainstorm under Launch gave:
$ideas"
keys ctrl+z
save "Ctrl+S did not save after Ctrl+Z"
ideas=$(outline "$file" | sed -n '/^  Launch$/,$p')
[ "$ideas" = "  Launch
    One" ] || fail "one Ctrl+Z after the brainstorm gave:
$ideas"
steps=$(undo_to_shipped 2) || exit 1
[ "$steps" -eq 1 ] || fail "the first idea took $steps times Ctrl+Z"
as_shipped "Ctrl+Z after a brainstorm" Launch "Website relaunch"
echo "brainstorm and undo: one Ctrl+Z per idea, Launch is the milestone again"
kill -0 "$app" 2>/dev/null || fail "the program ended"
echo "PASS"
