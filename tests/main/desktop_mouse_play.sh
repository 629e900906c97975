#!/usr/bin/env bash
# Level 1 played by mouse in a real game window: Xvfb, the game with `--auto-start` (the boot's
# own start button) and `--enter-level 1 --seed S --print-play`, and only real X mouse events from xdotool (click Play,
# drag along the printed moves, click Next). Captures by ImageMagick's `import` at the start window,
# the board after its pop-in, mid-level and the counted win window are probed against the printed
# model: every printed piece shows its colour at its cell centre, the display's moves text is the
# model's, the win window's coins are within level 1's pay. Every wait is on a printed line or a
# window, each bounded; whatever fails names what it waited for. Exit 77: a tool is missing.
#   tests/main/desktop_mouse_play.sh path/to/glimmark [output-folder]
set -u

GAME=${1:?the glimmark executable}
OUT=${2:-}
SEED=7
WAIT=${DESKTOP_WAIT_SECONDS:-60}

for tool in Xvfb:xvfb xdotool:xdotool import:imagemagick convert:imagemagick; do
    if ! command -v "${tool%%:*}" >/dev/null 2>&1; then
        echo "skipped: ${tool%%:*} is missing (package ${tool##*:}; scripts/install-deps.sh installs it)"
        exit 77
    fi
done

WORK=$(mktemp -d /tmp/glimmark-desktop.XXXXXX)
XVFB_PID=""
GAME_PID=""
cleanup() {
    [ -n "$GAME_PID" ] && kill "$GAME_PID" 2>/dev/null && wait "$GAME_PID" 2>/dev/null
    [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null && wait "$XVFB_PID" 2>/dev/null
    rm -rf "$WORK"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*" >&2
    echo "--- the game printed:" >&2
    tail -n 20 "$WORK/play.txt" >&2 2>/dev/null
    exit 1
}

# A display of our own: Xvfb tells its number once it listens.
Xvfb -displayfd 3 -screen 0 720x1280x24 -nolisten tcp 3>"$WORK/display" 2>"$WORK/xvfb.log" &
XVFB_PID=$!
for _ in $(seq 1 100); do
    [ -s "$WORK/display" ] && break
    kill -0 "$XVFB_PID" 2>/dev/null || fail "Xvfb did not start: $(cat "$WORK/xvfb.log")"
    sleep 0.1
done
[ -s "$WORK/display" ] || fail "waited 10 s for Xvfb to report its display"
export DISPLAY=":$(head -n1 "$WORK/display")"

# CTest runs with the dummy video driver; the game's window needs the X11 one.
SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy "$GAME" --data-dir "$WORK/data" --renderer software \
    --auto-start --enter-level 1 --seed "$SEED" --print-play >"$WORK/play.txt" 2>"$WORK/game.log" &
GAME_PID=$!

# Waits until a printed line matches (the count-th such line), bounded; prints the line.
wait_line() {
    local pattern=$1 count=${2:-1} what=$3 deadline=$((SECONDS + WAIT))
    while :; do
        local line
        line=$(grep -E -- "$pattern" "$WORK/play.txt" | sed -n "${count}p")
        if [ -n "$line" ]; then
            echo "$line"
            return 0
        fi
        kill -0 "$GAME_PID" 2>/dev/null || fail "the game ended while waiting for $what"
        [ $SECONDS -ge $deadline ] && fail "waited ${WAIT} s for $what"
        sleep 0.05
    done
}
lines_of() { grep -c -E -- "$1" "$WORK/play.txt"; }

WID=$(timeout "$WAIT" xdotool search --sync --onlyvisible --pid "$GAME_PID" 2>/dev/null | head -n1)
[ -n "$WID" ] || fail "waited ${WAIT} s for the game's window"

point_of() {  # a button's x y from a window line
    echo "$1" | tr ' ' '\n' | grep "^$2@" | head -n1 | cut -d@ -f2 | tr ',' ' '
}
click() {  # a press held a little, as a finger does, so the game sees it down and up in different frames
    xdotool mousemove --window "$WID" $1 $2 sleep 0.1 mousedown 1 sleep 0.1 mouseup 1
}
drag() {  # x1 y1 x2 y2, in a few steps so the game sees the finger move
    local x1=$1 y1=$2 x2=$3 y2=$4
    xdotool mousemove --window "$WID" "$x1" "$y1" sleep 0.1 mousedown 1 sleep 0.05
    for f in 1 2 3 4; do
        xdotool mousemove --window "$WID" $((x1 + (x2 - x1) * f / 4)) $((y1 + (y2 - y1) * f / 4)) sleep 0.03
    done
    xdotool sleep 0.05 mouseup 1
}
capture() {  # name: the window now, as PNG
    import -window "$WID" "$WORK/$1.png" 2>/dev/null || fail "import could not capture $1"
    [ -n "$OUT" ] && cp "$WORK/$1.png" "$OUT/desktop-$1.png"
}
# Every printed piece shows its colour near its cell centre (the nearest of samples around it:
# a piece's middle is shaded darker than its fill).
probe_pieces() {  # name rest-line
    local pieces
    pieces=$(echo "$2" | tr ' ' '\n' | grep '^pieces=' | cut -d= -f2 | tr ';' '\n')
    [ -n "$pieces" ] || fail "$1: no pieces printed"
    convert "$WORK/$1.png" -depth 8 txt:- | awk -v want="$pieces" '
        function h2(t,   v, j, d) {
            v = 0
            for (j = 1; j <= 2; j++) { d = index("0123456789abcdef", tolower(substr(t, j, 1))) - 1; v = v * 16 + d }
            return v
        }
        BEGIN {
            n = split(want, rows, "\n")
            for (i = 1; i <= n; i++) {
                split(rows[i], a, ":"); split(a[1], p, ",")
                for (dy = -16; dy <= 16; dy += 4) for (dx = -16; dx <= 16; dx += 4) owner[(p[1] + dx) "," (p[2] + dy)] = i
                colour[i] = a[2]; best[i] = 1e9
            }
            fill["Red"] = "232 80 91"; fill["Green"] = "108 192 74"; fill["Cyan"] = "53 188 208"
            fill["Purple"] = "156 106 222"; fill["Yellow"] = "255 216 77"; fill["Orange"] = "243 156 52"
        }
        /^[0-9]/ {
            split($1, xy, "[,:]"); key = xy[1] "," xy[2]
            if (!(key in owner)) next
            i = owner[key]
            hex = ""
            for (k = 2; k <= NF; k++) if ($k ~ /^#[0-9A-Fa-f][0-9A-Fa-f][0-9A-Fa-f][0-9A-Fa-f][0-9A-Fa-f][0-9A-Fa-f]/) { hex = $k; break }
            if (hex == "") next
            c[1] = h2(substr(hex, 2, 2)); c[2] = h2(substr(hex, 4, 2)); c[3] = h2(substr(hex, 6, 2))
            for (name in fill) {
                split(fill[name], f, " ")
                d = (c[1] > f[1] ? c[1] - f[1] : f[1] - c[1]) + (c[2] > f[2] ? c[2] - f[2] : f[2] - c[2]) + (c[3] > f[3] ? c[3] - f[3] : f[3] - c[3])
                if (d < best[i]) { best[i] = d; seen[i] = name }
            }
        }
        END {
            bad = 0
            for (i = 1; i <= n; i++) if (seen[i] != colour[i] || best[i] >= 60) { bad++; print "  " rows[i] " shows " seen[i] " (" best[i] ")" }
            if (bad) exit 1
        }' || fail "$1: pieces do not show their colours"
}
probe_moves() {  # rest-line: the display shows the model's moves left
    local moves hud
    moves=$(echo "$1" | tr ' ' '\n' | grep '^moves=' | cut -d= -f2)
    hud=$(echo "$1" | tr ' ' '\n' | grep '^hud=' | cut -d= -f2)
    [ "$moves" = "$hud" ] || fail "the display shows $hud moves, the model has $moves"
}

start=$(wait_line '^window Match3StartMenu ' 1 "the start window") || exit 1
capture start-window
play=$(point_of "$start" PlayButton)
[ -n "$play" ] || fail "no Play button printed"
click $play

rests=0
while :; do
    rest=$(wait_line '^rest |^window Match3Win ' $((rests + 1)) "rest $((rests + 1)) or the win window") || exit 1
    case "$rest" in window*) break ;; esac
    rests=$((rests + 1))
    if [ $rests -eq 1 ]; then capture board; probe_pieces board "$rest"; probe_moves "$rest"; fi
    if [ $rests -eq 3 ]; then capture board-mid-level; probe_pieces board-mid-level "$rest"; probe_moves "$rest"; fi
    best=$(echo "$rest" | tr ' ' '\n' | grep '^best=' | cut -d= -f2)
    [ "$best" = none ] && fail "rest $rests has no move"
    from=${best%%>*}
    to=${best##*>}
    drag ${from%,*} ${from#*,} ${to%,*} ${to#*,}
    [ $rests -gt 30 ] && fail "30 moves and no win"
done
win=$(wait_line '^window Match3Win ' 1 "the win window") || exit 1
capture win-window
coins=$(echo "$win" | tr ' ' '\n' | grep '^coins=' | cut -d= -f2)
{ [ -n "$coins" ] && [ "$coins" -ge 105 ] && [ "$coins" -le 136 ]; } || fail "the win window shows '$coins' coins"
next=$(point_of "$win" NextButton)
[ -n "$next" ] || fail "no Next button printed"
click $next
wait_line '^window Match3StartMenu ' 2 "the next level's start window" >/dev/null || exit 1
echo "won level 1 in $rests moves by mouse, $coins coins"
exit 0
