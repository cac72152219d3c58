// High scores: a table of the five best scores kept in a text file beside
// the program. It is read at the start, updated after every round and
// written back at once, so the next run starts with it.
//
// The game: tap Space as often as you can in five seconds. Enter plays
// again, Escape ends the program.
//
// The file is plain text, one score a line:
//   tapper scores
//   42
//   37
// Anyone can edit it, so every line is checked: a line that is not a whole
// number between 0 and 9999 is skipped, and a damaged file never stops the
// program.
#include <tamblix.h>

namespace {

constexpr int kTableSize = 5;
constexpr int kRoundFrames = 300;  // five seconds at 60 frames a second
constexpr int kMaxScore = 9999;
const char* const kFileName = "highscores.txt";
const char* const kHeader = "tapper scores";

int g_table[kTableSize];  // best first
int g_entries = 0;        // how many of the table are used

// What the last load and save did, for the screen and the test.
int g_loaded = 0, g_skipped = 0, g_saved = 0, g_rounds = 0, g_last_score = -1;

void write_state(std::FILE* out) {
  std::fprintf(out, "{\"loaded\": %d, \"skipped\": %d, \"saved\": %d, \"rounds\": %d, \"last_score\": %d, \"table\": [",
               g_loaded, g_skipped, g_saved, g_rounds, g_last_score);
  for (int i = 0; i < g_entries; ++i) std::fprintf(out, "%s%d", i ? ", " : "", g_table[i]);
  std::fprintf(out, "]}\n");
}

// A whole number 0..9999 and nothing else (spaces around it are allowed).
bool parse_score(const BasicString& line, int& score) {
  BasicString text = rt_trim_right(rt_trim_left(line, " \t"), " \t");
  if (text.empty() || text.length() > 4) return false;
  for (uint32_t i = 0; i < text.length(); ++i)
    if (text[i] < '0' || text[i] > '9') return false;
  score = text.to_int();
  return score <= kMaxScore;
}

// Puts the score into the table below the scores at least as high; its
// place 0..4, or -1 when the table is full of higher ones.
int insert_score(int score) {
  int place = g_entries;
  while (place > 0 && g_table[place - 1] < score) --place;
  if (place >= kTableSize) return -1;
  if (g_entries < kTableSize) ++g_entries;
  for (int i = g_entries - 1; i > place; --i) g_table[i] = g_table[i - 1];
  g_table[place] = score;
  return place;
}

// Reads the table through file channel 0. A channel read past the end of
// the file ends the program, so every read first checks the position
// against the file's size.
void load_table() {
  g_entries = g_loaded = g_skipped = 0;
  if (!sys_file_exists(kFileName)) return;  // the first run: no table yet
  if (!sys_open_file(0, kFileName, 1)) {
    log_append("highscore: the table cannot be opened; starting empty\n");
    return;
  }
  const int64_t size = sys_file_size(kFileName);
  BasicString line;
  bool first = true;
  while (sys_file_position(0) < size) {
    sys_read_line(0, line);  // at most 1024 bytes; a longer line is read in parts
    if (first && line == kHeader) {
      first = false;
      continue;
    }
    first = false;
    int score = 0;
    if (parse_score(line, score)) {
      insert_score(score);  // sorts the table, whatever order the file had
      ++g_loaded;
    } else {
      ++g_skipped;
    }
  }
  sys_close_file(0);
}

// Writes the whole table (mode 0 empties the file first).
void save_table() {
  g_saved = 0;
  if (!sys_open_file(0, kFileName, 0)) {
    log_append("highscore: the table cannot be written\n");
    return;
  }
  sys_write_line(0, kHeader);
  for (int i = 0; i < g_entries; ++i) sys_write_line(0, int_to_text(g_table[i]));
  sys_close_file(0);  // the bytes are on the disk now
  g_saved = 1;
}

void settings() {
  g_program_settings.width = 640;
  g_program_settings.height = 480;
  g_program_settings.frameRate = 60;
  rt_app_name() = "High scores";
}

void draw_table(int new_place) {
  gfx_set_font(0, 3);
  gfx_print("BEST TAPPERS", 200, 150, 1);
  for (int i = 0; i < g_entries; ++i) {
    BasicString row = int_to_text(i + 1) + ".  " + rt_format_int(4, g_table[i]);
    if (i == new_place) row += "  < you";
    gfx_print(row, 220, 190 + 30 * i, 1);
  }
  if (g_entries == 0) gfx_print("(empty)", 220, 190, 1);
}

double main_routine() {
  sys_set_state_writer(write_state);
  load_table();

  for (;;) {
    // ---- one round: count the presses of Space (a press is "up, then down") ----
    int score = 0, frames_left = kRoundFrames;
    bool space_was_down = inp_key(TMX_KEY_SPACE) != 0;
    while (frames_left > 0) {
      bool space_down = inp_key(TMX_KEY_SPACE) != 0;
      if (space_down && !space_was_down && score < kMaxScore) ++score;
      space_was_down = space_down;
      --frames_left;

      gfx_set_font(0, 3);
      gfx_print("TAP SPACE!", 220, 120, 1);
      gfx_print("taps: " + int_to_text(score), 220, 200, 1);
      gfx_draw_rect(120, 300, 400 * frames_left / kRoundFrames, 20, 0x00C0FF);  // time bar
      sys_show_screen();
    }

    // ---- the round is over: update the table and write it at once ----
    ++g_rounds;
    g_last_score = score;
    g_saved = 0;
    const int place = insert_score(score);
    if (place >= 0) save_table();

    // ---- show the table until Enter ----
    bool enter_was_down = inp_key(TMX_KEY_RETURN) != 0;
    for (;;) {
      bool enter_down = inp_key(TMX_KEY_RETURN) != 0;
      if (enter_down && !enter_was_down) break;
      enter_was_down = enter_down;
      gfx_set_font(0, 3);
      gfx_print("you tapped " + int_to_text(score), 200, 60, 1);
      draw_table(place);
      gfx_set_font(0, 2);
      gfx_print(g_saved ? "saved to highscores.txt" : "(not saved)", 200, 360, 1);
      gfx_print("Enter: again    Escape: end", 200, 400, 1);
      sys_show_screen();
    }
  }
}

const SubEntry subs[] = {{nullptr, nullptr}};

}  // namespace

int main(int argc, char** argv) { return run_program(argc, argv, TamblixProgram{settings, main_routine, subs}); }
