# Plays the recorded game (game over at frame 760, Enter at 780) in this
# scratch folder and checks the score, the best-score file across runs and
# the picture of the game-over screen.
set -eu
# The game keeps best.txt beside itself: a copy of it (and its Media/) here
# keeps the file in the scratch folder.
cp "$EXAMPLE_EXE" ./first_game
cp -r "$(dirname "$EXAMPLE_EXE")/Media" ./Media

# play NAME FRAMES 'EXPECTED JSON VALUES' [options]; runs $program.
program=./first_game
play() {
  local name=$1 frames=$2 want=$3
  shift 3
  "$program" --fast --replay "$EXAMPLE_SRC/replay.txt" --frames "$frames" --state-out "$name.json" "$@" \
    > "$name.log" 2>&1 || { echo "$name: exit code $?"; cat "$name.log"; exit 1; }
  python3 "$EXAMPLE_STATE_CHECK" "$name.json" "$want"
}

best_file_is() {
  [ "$(tr -d '\r' < best.txt)" = "$1" ] || { echo "best.txt holds '$(cat best.txt)', expected '$1'"; exit 1; }
}

over='"score": 150, "lives": 0, "caught": 15, "missed": 3, "game_over": 1'

# No file yet: the game's score becomes the best and is written.
rm -f best.txt
play first 775 "{$over, \"best\": 150}" --screenshot over.png
best_file_is 150

# Enter after the game over starts a new game; the best stays.
play again 800 '{"score": 0, "lives": 3, "game_over": 0, "best": 150}'

# A higher best in the file is kept; damaged files count as no best.
printf '500\r\n' > best.txt
play higher 775 "{$over, \"best\": 500}"
best_file_is 500
for damaged in 'abc' '-7' '' "$(printf '\001\377\376')"; do
  printf '%s\r\n' "$damaged" > best.txt
  play damaged 775 "{$over, \"best\": 150}"
  best_file_is 150
done

# The guide shows this program in parts (\snippet), step by step; put
# together in the guide's order as it says (constants and variables at the
# top, functions in the order shown, the entry point last), the parts must
# make a program that compiles at the end of the guide.
python3 - "$EXAMPLE_SRC/main.cpp" "$EXAMPLE_SRC/../../docs/guide.md" > guide_order.cpp <<'PY'
import re, sys
source = open(sys.argv[1]).read()
names = re.findall(r"\\snippet first_game/main\.cpp (\w+)", open(sys.argv[2]).read())
def part(name):
    m = re.search(r"// \[" + name + r"\]\n(.*?)// \[" + name + r"\]\n", source, re.S)
    if not m:
        sys.exit(f"the guide shows the part '{name}', which main.cpp does not mark")
    return m.group(1)
top = [n for n in names if n in ("constants", "state")]
rest = [n for n in names if n not in top and n != "entry"]
print("#include <tamblix.h>\nnamespace {")
print("".join(part(n) for n in top + rest))
print("const SubEntry subs[] = {{nullptr, nullptr}};\n}  // namespace")
print(part("entry"))
PY
prefix=$(dirname "$EXAMPLE_EXE")/../../prefix
c++ -std=c++20 -fsyntax-only -I"$prefix/include" guide_order.cpp > guide_order.log 2>&1 ||
  { echo "the guide's parts in its order do not compile:"; cat guide_order.log; exit 1; }

# The guide's own project (CMakeLists.txt beside main.cpp) against the same
# installed engine, and its one-file game alone in an empty folder. The
# example tests install the engine into <work>/prefix beside <work>/build.
# (A sanitizer build's library needs the sanitizer in every program that
# links it; the guide's plain project is checked with the plain build.)
if nm "$prefix"/lib*/libtamblix_static.a 2> /dev/null | grep -q -m 1 '__asan_\|__ubsan_'; then
  echo "note: the installed engine is a sanitizer build; the guide's project was not built"
elif grep -qs 'Tamblix::tamblix_static' "$prefix"/lib*/cmake/Tamblix/TamblixTargets.cmake; then
  { cmake -S "$EXAMPLE_SRC" -B standalone -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_BUILD_TYPE=Release &&
    cmake --build standalone; } > standalone.log 2>&1 || { echo "the guide's project did not build"; cat standalone.log; exit 1; }
  mkdir one
  cp standalone/star_catcher-packed one/
  cd one
  program=./star_catcher-packed
  play packed 775 "{$over, \"best\": 150}"
  best_file_is 150
  cd ..
else
  echo "note: the installed engine has no static library; the one-file game was not built"
fi

if [ "$EXAMPLE_UPDATE" = 1 ]; then
  cp over.png "$EXAMPLE_PICTURE"
else
  "$EXAMPLE_COMPARE" over.png "$EXAMPLE_PICTURE" over-diff.png
fi
echo "first_game: played as recorded"
