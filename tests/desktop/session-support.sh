# Shared by the session scripts: waits for windows by title.

# Waits up to 15 s for a visible window whose title holds the text; prints its id.
window_named() {
    i=0
    while [ $i -lt 150 ]; do
        id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1)
        [ -n "$id" ] && { echo "$id"; return 0; }
        sleep 0.1
        i=$((i + 1))
    done
    return 1
}
# Waits up to 10 s until no visible window's title holds the text.
gone() {
    i=0
    while [ $i -lt 100 ]; do
        xdotool search --onlyvisible --name "$1" >/dev/null 2>&1 || return 0
        sleep 0.1
        i=$((i + 1))
    done
    return 1
}
