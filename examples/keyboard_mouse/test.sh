# The keyboard and mouse example with real input: the program runs on the
# test's display, xdotool moves the mouse, holds a button, types (with a
# mistake put right by Backspace) and holds Shift and Right. After a second,
# in which the program draws all of that, Escape ends it: the engine ends a
# program at the first frame that finds Escape down, before showing it, so
# the last picture and the state hold the input before Escape.
# (tests/examples/test_examples.cpp describes the variables.)
set -u
shot="$EXAMPLE_OUT/keyboard_mouse.png"
state="$EXAMPLE_OUT/state.json"
"$EXAMPLE_EXE" --screenshot "$shot" --state-out "$state" > "$EXAMPLE_OUT/output.txt" 2>&1 &
program=$!

fail() {
  echo "$*"
  kill "$program" 2> /dev/null
  cat "$EXAMPLE_OUT/output.txt"
  exit 1
}

window=$(timeout 60 xdotool search --sync --onlyvisible --name '^Keyboard and mouse$' | head -n 1)
[ -n "$window" ] || fail "the window did not appear"
timeout 20 xdotool windowfocus --sync "$window" || fail "the window did not take the focus"
xdotool mousemove --window "$window" 400 330 || fail "xdotool could not move the mouse"
xdotool mousedown 1
xdotool type --delay 5 'Hello, worlx'
xdotool key BackSpace
xdotool type --delay 5 'd!'
xdotool keydown Shift_L keydown Right
sleep 1
# Held, not tapped: a tap between two frames would not be seen.
xdotool keydown Escape

wait "$program"
code=$?
[ "$code" -eq 0 ] || fail "the program ended with $code"
xdotool keyup Escape keyup Right keyup Shift_L mouseup 1

if [ "$EXAMPLE_UPDATE" = 1 ]; then
  cp "$shot" "$EXAMPLE_PICTURE"
  sed 's/"frames":[0-9]*,//' "$state" > "$EXAMPLE_SRC/expect.json"
  echo "took the picture and the state anew"
  exit 0
fi
# The number of frames depends on how fast the input came: not compared.
sed 's/"frames":[0-9]*,//' "$state" | cmp -s - "$EXAMPLE_SRC/expect.json" || {
  echo "the state differs from expect.json:"
  cat "$state"
  exit 1
}
$EXAMPLE_COMPARE "$shot" "$EXAMPLE_PICTURE" "$EXAMPLE_OUT/keyboard_mouse-difference.png"
