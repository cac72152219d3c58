// A small program on the engine for the font image tests: loads the font image
// given after "--" into font slot 1, prints text with it and reports on
// standard output what the engine measured and drew, one "name value" a line.
#include <cstdio>
#include <string>

#include "tamblix.h"

namespace {

std::string g_font;

void settings() {
  g_program_settings = {320, 200, 0, 0, 60, 0, 0};
  rt_app_name() = BasicString("Font probe");
}

void report(const char* name, long value) { std::printf("%s %ld\n", name, value); }

// Pixels of the rectangle that are not the black of the cleared frame.
long inked_pixels(int width, int height) {
  long n = 0;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if (gfx_get_pixel(x, y) != 0) ++n;
  return n;
}

double probe_main() {
  gfx_load_font(BasicString(g_font.c_str()), 1);
  report("error", g_error_state.code);
  report("font", gfx_get_font());
  int cw = 0, ch = 0;
  gfx_get_font_size(cw, ch);
  report("cell_width", cw);
  report("cell_height", ch);
  report("hello_kerned", gfx_text_width(BasicString("Hello"), 1));
  report("hello_cells", gfx_text_width(BasicString("Hello"), 0));
  report("i", gfx_text_width(BasicString("i"), 1));
  report("W", gfx_text_width(BasicString("W"), 1));
  // The frame starts black; "W" leaves ink in its cell, a space none.
  gfx_print(BasicString(" "), 0, 0, 1);
  report("space_ink", inked_pixels(cw, ch));
  gfx_print(BasicString("W"), 0, 0, 1);
  report("W_ink", inked_pixels(cw, ch));
  std::fflush(stdout);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i + 1 < argc; ++i)
    if (std::string(argv[i]) == "--") g_font = argv[i + 1];
  static const TamblixProgram program{&settings, &probe_main, nullptr, true};
  return run_program(argc, argv, program);
}
