// Text: bitmap fonts. A font image holds the characters in a grid of 16
// columns (character 65, "A", is in row 4, column 1); the engine measures
// each character's ink when it loads the image, so text can be drawn with
// even steps (kerning 0) or with each character as wide as its ink
// (kerning 1). Font slot 0 holds the default font from the start: the
// engine loads Media/smalfont.png when the program has one (this example
// gets the engine's, see examples/CMakeLists.txt), else a small built-in font.
//   Up / Down  make the greeting larger or smaller
//   Escape     ends the program (sys_show_screen does that by itself)
#include <tamblix.h>

namespace {

constexpr int kWidth = 640, kHeight = 480;

// Font slots 0..31.
constexpr int kDefaultFont = 0;  // loaded by the engine at the start
constexpr int kBigFont = 1;      // the game's font image, 32 x 32 pixels a character

// The greeting's scale, changed with Up and Down in steps of a quarter.
double g_scale = 1.0;
// Measured text widths, written to the state file for the test.
int g_width_fixed = 0, g_width_kerned = 0;

void settings() {
  g_program_settings.width = kWidth;
  g_program_settings.height = kHeight;
  g_program_settings.frameRate = 60;
  rt_app_name() = "Text";
}

// Text centred across the window: gfx_text_width gives its width in pixels
// at the current font's scale, with the same kerning as the print.
void print_centred(const BasicString& text, double y, int kerning) {
  const int width = gfx_text_width(text, kerning);
  gfx_print(text, (kWidth - width) / 2.0, y, kerning);
}

void write_state(std::FILE* out) {
  std::fprintf(out, "{\"scale\":%g,\"width_fixed\":%d,\"width_kerned\":%d}", g_scale, g_width_fixed, g_width_kerned);
}

double main_routine() {
  sys_set_state_writer(write_state);
  gfx_clear_screen(gfx_rgb(16, 32, 64));  // a dark blue
  // Loading makes the font current at scale 1.
  gfx_load_font("Media/Valk640.png", kBigFont);

  bool up_was_down = false, down_was_down = false;
  for (int frame = 1;; ++frame) {
    // Act once per press: only when the key goes down, not while it is held.
    const bool up = inp_key(TMX_KEY_UP), down = inp_key(TMX_KEY_DOWN);
    if (up && !up_was_down && g_scale < 3.0) g_scale += 0.25;
    if (down && !down_was_down && g_scale > 0.5) g_scale -= 0.25;
    up_was_down = up;
    down_was_down = down;

    // The same line twice: with even steps, then kerned. Kerned text is
    // narrower, as "i" and "l" take only the room of their ink.
    gfx_set_font(kBigFont, 1.0);
    g_width_fixed = gfx_text_width("Hill village", 0);
    g_width_kerned = gfx_text_width("Hill village", 1);
    gfx_print("Hill village", 20, 20, 0);
    gfx_print("Hill village", 20, 100, 1);
    // Widths are whole pixels; numbers join strings with +.
    gfx_set_font(kDefaultFont, 1.0);
    gfx_print(BasicString("even steps: ") + g_width_fixed + " pixels wide", 20, 60, 1);
    gfx_print(BasicString("kerned: ") + g_width_kerned + " pixels wide", 20, 140, 1);

    // Scaled and centred: the scale multiplies every character's size.
    gfx_set_font(kBigFont, g_scale);
    print_centred("Hello, world!", 210, 1);

    // The default font at three scales, kerned.
    double y = 290;
    for (double scale : {1.0, 1.5, 2.0}) {
      gfx_set_font(kDefaultFont, scale);
      double w = 0, h = 0;
      gfx_get_font_size(w, h);  // one character's cell at this scale
      gfx_print(BasicString("The default font at scale ") + scale, 20, y, 1);
      y += h + 4;
    }

    // Numbers that change every frame.
    gfx_set_font(kDefaultFont, 1.0);
    gfx_print(BasicString("Frame ") + frame, 20, 450, 1);
    sys_show_screen();
  }
}

const SubEntry subs[] = {{nullptr, nullptr}};

}  // namespace

int main(int argc, char** argv) { return run_program(argc, argv, TamblixProgram{settings, main_routine, subs}); }
