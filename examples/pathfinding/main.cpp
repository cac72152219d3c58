// Path-finding: a walker on a grid with walls goes to the cell you choose,
// along the path rt_find_path finds; the path is drawn while it walks.
//
// Choose the goal with the mouse (left click), or move the yellow cursor
// with the arrow keys and press Space. Escape ends the program.
#include <tamblix.h>

namespace {

constexpr int kCell = 32;              // pixels per cell
constexpr int kCols = 20, kRows = 15;  // 640 x 480 pixels
constexpr int kFramesPerStep = 6;      // the walker moves one cell every 6 frames

// The map as text: '#' is a wall, '.' open floor, ',' mud (slower to cross).
const char* const kMapText[kRows] = {
    "....................",  //
    ".#######....######..",  //
    ".#.....#.........#..",  //
    ".#.###.#.,,,,,,..#..",  //
    ".#.#...#.,,,,,,..#..",  //
    ".#.#.###.,,,,,,.##..",  //
    "...#.....,,,,,,.....",  //
    "####.#####.#######.#",  //
    "...#.....#.#.....#..",  //
    ".#.#####.#.#.###.#..",  //
    ".#.......#...#...#..",  //
    ".#########.###.###..",  //
    "...........#........",  //
    ".#########.#.######.",  //
    "...........#........",  //
};

// rt_find_path reads a map of cell costs: <= 0 is a wall, higher values
// cost more to enter. First index x (column), second index y (row).
BasicArray<int32_t> g_map;
// The path found: element (i, 0) is the x and (i, 1) the y of the i-th cell,
// from the walker's cell (i = 0) to the goal.
BasicArray<int32_t> g_path;
int g_path_length = 0;  // cells in g_path; 0: no path
int g_path_index = 0;   // the path cell the walker stands on

int g_walker_x = 0, g_walker_y = 0;    // walker's cell
int g_cursor_x = 19, g_cursor_y = 14;  // keyboard cursor's cell
int g_goal_x = -1, g_goal_y = -1;      // last goal asked for
int g_searches = 0, g_no_path = 0;     // for the test

void write_state(std::FILE* out) {
  std::fprintf(out,
               "{\"walker\": [%d, %d], \"goal\": [%d, %d], \"cursor\": [%d, %d], \"path_length\": %d, "
               "\"searches\": %d, \"no_path\": %d}\n",
               g_walker_x, g_walker_y, g_goal_x, g_goal_y, g_cursor_x, g_cursor_y, g_path_length, g_searches,
               g_no_path);
}

void settings() {
  g_program_settings.width = kCols * kCell;
  g_program_settings.height = kRows * kCell;
  g_program_settings.frameRate = 60;
  rt_app_name() = "Path-finding";
}

void build_map() {
  g_map.dim(kCols, kRows);
  for (int y = 0; y < kRows; ++y)
    for (int x = 0; x < kCols; ++x) {
      char c = kMapText[y][x];
      g_map(x, y) = c == '#' ? 0 : c == ',' ? 9 : 1;  // mud costs about twice as much
    }
}

// Asks for a path from the walker to (x, y).
void go_to(int x, int y) {
  g_goal_x = x;
  g_goal_y = y;
  ++g_searches;
  // Weight 0: the cheapest path (mud is avoided when a detour is cheaper).
  g_path_length = rt_find_path(g_map, g_path, 0.0, g_walker_x, g_walker_y, x, y);
  // 0 also when the goal is a wall or the walker is already there.
  if (g_path_length == 0) ++g_no_path;
  g_path_index = 0;
}

int cell_colour(int x, int y) {
  // Colours are 0xBBGGRR.
  char c = kMapText[y][x];
  if (c == '#') return 0x505050;
  if (c == ',') return 0x20507A;
  return 0x306030;
}

void draw() {
  for (int y = 0; y < kRows; ++y)
    for (int x = 0; x < kCols; ++x) gfx_draw_rect(x * kCell, y * kCell, kCell - 1, kCell - 1, cell_colour(x, y));

  // The rest of the path as lines between the cell centres.
  for (int i = g_path_index; i + 1 < g_path_length; ++i) {
    int x1 = g_path(i, 0) * kCell + kCell / 2, y1 = g_path(i, 1) * kCell + kCell / 2;
    int x2 = g_path(i + 1, 0) * kCell + kCell / 2, y2 = g_path(i + 1, 1) * kCell + kCell / 2;
    gfx_draw_line(x1, y1, x2, y2, 0xFFFFFF);
    gfx_draw_rect(x2 - 2, y2 - 2, 5, 5, 0xFFFFFF);
  }
  if (g_goal_x >= 0) gfx_draw_rect(g_goal_x * kCell + 8, g_goal_y * kCell + 8, 16, 16, 0x2020FF);  // red goal

  // Cursor: a yellow frame of four lines.
  int cx = g_cursor_x * kCell, cy = g_cursor_y * kCell;
  gfx_draw_line(cx, cy, cx + kCell - 1, cy, 0x00FFFF);
  gfx_draw_line(cx + kCell - 1, cy, cx + kCell - 1, cy + kCell - 1, 0x00FFFF);
  gfx_draw_line(cx + kCell - 1, cy + kCell - 1, cx, cy + kCell - 1, 0x00FFFF);
  gfx_draw_line(cx, cy + kCell - 1, cx, cy, 0x00FFFF);

  // The walker: a light blue square.
  gfx_draw_rect(g_walker_x * kCell + 6, g_walker_y * kCell + 6, kCell - 12, kCell - 12, 0xFFC060);
}

double main_routine() {
  sys_set_state_writer(write_state);
  build_map();

  // Keys act once per press: remember which were down last frame.
  bool was_down[256] = {};
  auto pressed = [&](int key) {
    bool down = inp_key(key) != 0;
    bool result = down && !was_down[key];
    was_down[key] = down;
    return result;
  };
  bool mouse_was_down = false;
  int frame = 0;

  for (;;) {
    ++frame;
    // Keyboard cursor.
    if (pressed(TMX_KEY_LEFT) && g_cursor_x > 0) --g_cursor_x;
    if (pressed(TMX_KEY_RIGHT) && g_cursor_x < kCols - 1) ++g_cursor_x;
    if (pressed(TMX_KEY_UP) && g_cursor_y > 0) --g_cursor_y;
    if (pressed(TMX_KEY_DOWN) && g_cursor_y < kRows - 1) ++g_cursor_y;
    if (pressed(TMX_KEY_SPACE)) go_to(g_cursor_x, g_cursor_y);

    // Mouse: a click picks the cell under the pointer.
    int mx = 0, my = 0, left = 0, right = 0;
    inp_mouse_state(mx, my, left, right);
    if (left && !mouse_was_down && mx >= 0 && my >= 0 && mx < kCols * kCell && my < kRows * kCell) {
      g_cursor_x = mx / kCell;
      g_cursor_y = my / kCell;
      go_to(g_cursor_x, g_cursor_y);
    }
    mouse_was_down = left != 0;

    // One step along the path every few frames.
    if (frame % kFramesPerStep == 0 && g_path_index + 1 < g_path_length) {
      ++g_path_index;
      g_walker_x = g_path(g_path_index, 0);
      g_walker_y = g_path(g_path_index, 1);
    }

    draw();
    sys_show_screen();
  }
}

const SubEntry subs[] = {{nullptr, nullptr}};

}  // namespace

int main(int argc, char** argv) { return run_program(argc, argv, TamblixProgram{settings, main_routine, subs}); }
