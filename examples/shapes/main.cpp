// Shapes: a window and the drawing commands that need no picture file -
// filled rectangles, lines, single pixels and a polygon whose corners each
// have their own colour. The hand of the clock turns by one step a frame.
// Escape ends the program: sys_show_screen ends it by itself when Escape is
// down (and on Alt+F4).
#include <tamblix.h>

namespace {

constexpr int kWidth = 640, kHeight = 480;
// A colour is one number, 0xBBGGRR: red in the lowest byte, blue in the
// highest. gfx_rgb(r, g, b) makes one from red, green and blue (each 0..255);
// the common ones have names (TMX_RED, TMX_YELLOW, ...).
constexpr int kBackground = gfx_rgb(16, 24, 48);

// What the test of this example checks at the end (see write_state).
int g_frames_drawn = 0;
int g_red_box_pixel = -1;     // the colour read back from inside the red box
int g_background_pixel = -1;  // ... from a place where nothing is drawn

// The program's settings, read once before the window opens.
void settings() {
  g_program_settings.width = kWidth;
  g_program_settings.height = kHeight;
  g_program_settings.frameRate = 60;
  rt_app_name() = "Shapes";
}

// A row of filled rectangles in the named colours. x and y are the top-left
// corner in window pixels (0, 0 is the top-left of the window).
void draw_rectangles() {
  const int colours[] = {TMX_RED, TMX_ORANGE, TMX_YELLOW, TMX_GREEN, TMX_CYAN, TMX_BLUE, TMX_MAGENTA};
  int x = 20;
  for (int colour : colours) {
    gfx_draw_rect(x, 20, 70, 50, colour);
    x += 86;
  }
  // gfx_rgb mixes any colour from red, green and blue, each 0..255.
  gfx_draw_rect(20, 90, 600, 10, gfx_rgb(90, 90, 120));
}

// A fan of lines from one corner, each a little more green than the last.
void draw_lines() {
  for (int i = 0; i <= 10; ++i) {
    gfx_draw_line(20, 460, 20 + i * 20, 300, gfx_rgb(255, i * 25, 0));
  }
}

// Single pixels: a wave, one pixel per column, drawn with rt_sin (degrees).
void draw_pixels() {
  for (int x = 300; x < 620; ++x) {
    const int y = 190 + static_cast<int>(30 * rt_sin(x * 3.0));
    gfx_set_pixel(x, y, TMX_WHITE);
  }
}

// Polygons are built from corners between gfx_start_poly and gfx_end_poly.
// Slot -1: no picture on it. Mode 1: every three corners make a triangle;
// mode 0: a fan, every corner after the second makes a triangle with the
// first corner and the one before it. The colours of the corners are blended
// across the inside.
void draw_polygons() {
  gfx_start_poly(-1, 1);
  gfx_poly_vertex(380, 260, 0, 0, TMX_RED);
  gfx_poly_vertex(480, 440, 0, 0, TMX_GREEN);
  gfx_poly_vertex(280, 440, 0, 0, TMX_BLUE);
  gfx_end_poly();

  // A hexagon as a fan around its white centre.
  const int cx = 560, cy = 370, r = 60;
  gfx_start_poly(-1, 0);
  gfx_poly_vertex(cx, cy, 0, 0, TMX_WHITE);
  const int rim[] = {TMX_RED, TMX_YELLOW, TMX_GREEN, TMX_CYAN, TMX_BLUE, TMX_MAGENTA, TMX_RED};
  for (int i = 0; i <= 6; ++i) {
    gfx_poly_vertex(cx + r * rt_cos(i * 60.0), cy + r * rt_sin(i * 60.0), 0, 0, rim[i]);
  }
  gfx_end_poly();
}

// A clock face: a circle of pixels and a hand that turns 6 degrees a frame.
// It counts frames instead of reading the clock, so a replayed run shows the
// same picture at the same frame.
void draw_clock(int frame) {
  const int cx = 150, cy = 200, r = 50;
  for (int a = 0; a < 360; a += 3) {
    gfx_set_pixel(cx + static_cast<int>(r * rt_cos(a)), cy + static_cast<int>(r * rt_sin(a)), TMX_YELLOW);
  }
  const double angle = frame * 6.0 - 90.0;  // starts pointing up
  gfx_draw_line(cx, cy, cx + static_cast<int>(45 * rt_cos(angle)), cy + static_cast<int>(45 * rt_sin(angle)),
                TMX_WHITE);
}

// The values the test compares: --state-out FILE writes them as JSON at the end.
void write_state(std::FILE* out) {
  std::fprintf(out, "{\"frames_drawn\":%d,\"red_box_pixel\":%d,\"background_pixel\":%d}", g_frames_drawn,
               g_red_box_pixel, g_background_pixel);
}

double main_routine() {
  sys_set_state_writer(write_state);
  // Every frame starts cleared to this colour.
  gfx_clear_screen(kBackground);
  for (int frame = 0;; ++frame) {
    draw_rectangles();
    draw_lines();
    draw_pixels();
    draw_polygons();
    draw_clock(frame);
    // gfx_get_pixel reads back what is drawn so far this frame.
    g_red_box_pixel = gfx_get_pixel(55, 45);
    g_background_pixel = gfx_get_pixel(630, 470);
    ++g_frames_drawn;
    // Shows the frame and waits until the next one is due.
    sys_show_screen();
  }
}

const SubEntry subs[] = {{nullptr, nullptr}};

}  // namespace

int main(int argc, char** argv) { return run_program(argc, argv, TamblixProgram{settings, main_routine, subs}); }
