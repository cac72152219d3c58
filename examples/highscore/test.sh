# Runs the example several times in this scratch folder and checks that the
# table file carries the scores from one run to the next and that a damaged
# or full table is handled.
set -eu
# The program keeps highscores.txt beside itself: a copy of it here keeps
# the file in the scratch folder.
cp "$EXAMPLE_EXE" ./highscore
table=highscores.txt

# Runs the replay (ten taps, then the table) and checks the state against
# the JSON values given: run NAME 'EXPECTED' [more options].
run() {
  local name=$1 want=$2
  shift 2
  ./highscore --fast --replay "$EXAMPLE_SRC/replay.txt" --frames 330 --state-out "$name.json" "$@" > "$name.log" 2>&1 ||
    { echo "$name: exit code $?"; cat "$name.log"; exit 1; }
  python3 "$EXAMPLE_STATE_CHECK" "$name.json" "$want"
}

expect_file() {
  printf '%s\r\n' "$@" > want.txt
  cmp -s "$table" want.txt || { echo "table file:"; cat -A "$table"; echo "expected:"; cat -A want.txt; exit 1; }
}

# 1. No file yet: an empty table, the score saved.
rm -f "$table"
run first '{"loaded": 0, "skipped": 0, "saved": 1, "last_score": 10, "table": [10]}'
expect_file "tapper scores" 10

# 2. The second run reads what the first wrote.
run second '{"loaded": 1, "skipped": 0, "saved": 1, "table": [10, 10]}' --screenshot second.png
expect_file "tapper scores" 10 10

# 3. A damaged file: bad numbers, a line of 3000 bytes, every byte value,
#    zero bytes, no header. The valid line counts; the file is written anew.
python3 -c "
import sys
sys.stdout.buffer.write(b'-5\n99999\n12abc\n' + b'7' * 3000 + b'\n' + bytes(range(256)) + b'\n  55 \r\n\0\0\n')" > "$table"
run damaged '{"loaded": 1, "saved": 1, "table": [55, 10]}'
expect_file "tapper scores" 55 10

# 4. A full table of better scores: 10 does not get in, the file stays as it was.
printf 'tapper scores\r\n50\r\n40\r\n30\r\n20\r\n15\r\n' > "$table"
cp "$table" before.txt
run full '{"loaded": 5, "skipped": 0, "saved": 0, "table": [50, 40, 30, 20, 15]}'
cmp -s "$table" before.txt || { echo "a full table was rewritten"; exit 1; }

# The picture: the table after the second run.
if [ "$EXAMPLE_UPDATE" = 1 ]; then
  cp second.png "$EXAMPLE_PICTURE"
else
  "$EXAMPLE_COMPARE" second.png "$EXAMPLE_PICTURE" second-diff.png
fi
echo "highscore: all runs as expected"
