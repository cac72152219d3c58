// Keyboard and mouse: the keys held down, the characters typed, and the
// mouse's position and buttons, drawn as they are read every frame. (The
// wheel, inp_mouse_axis(2), counts only while the mouse is captured: see
// g_program_settings.exclusiveMouse.)
//   type       the characters appear on the text line (Backspace deletes,
//              Return starts again)
//   mouse      the cross follows it; the button boxes light while held
//   Escape     ends the program (sys_show_screen does that by itself)
#include <tamblix.h>

namespace {

constexpr int kWidth = 640, kHeight = 480;

// A few keys drawn as boxes that light while held.
struct KeyBox {
  int code;
  const char* label;
  int x, y, width;
};
const KeyBox kBoxes[] = {
    {TMX_KEY_LEFT_SHIFT, "Shift", 20, 60, 90}, {TMX_KEY_LEFT_CTRL, "Ctrl", 120, 60, 80},
    {TMX_KEY_SPACE, "Space", 210, 60, 140},    {TMX_KEY_UP, "Up", 450, 40, 60},
    {TMX_KEY_LEFT, "Lt", 380, 80, 60},         {TMX_KEY_DOWN, "Dn", 450, 80, 60},
    {TMX_KEY_RIGHT, "Rt", 520, 80, 60},
};

BasicString g_typed;  // the characters typed so far
BasicString g_held;   // the codes of every key held, e.g. "42 205"
int g_mouse_x = 0, g_mouse_y = 0, g_left = 0, g_right = 0;

void settings() {
  g_program_settings.width = kWidth;
  g_program_settings.height = kHeight;
  g_program_settings.frameRate = 60;
  rt_app_name() = "Keyboard and mouse";
}

void read_input() {
  // Keys: inp_key tells whether a key was down when the frame began. The
  // codes are places on the keyboard, not letters (TMX_KEY_Z is the key
  // left of X whatever the layout). inp_key counts its calls: after 128 in
  // one frame it reads the keyboard anew, so this loop over every code also
  // sees a key that went down a moment ago.
  g_held = "";
  for (int code = 1; code < 256; ++code) {
    if (inp_key(code)) g_held += BasicString(code) + " ";
  }
  // Typed characters wait in a queue; inp_inkey takes them one at a time
  // and gives "" when none is left. They follow the layout and Shift.
  for (BasicString c = inp_inkey(); !c.empty(); c = inp_inkey()) {
    if (c[0] == 8) {  // Backspace
      if (!g_typed.empty()) g_typed = rt_mid(g_typed, 0, static_cast<int>(g_typed.length()) - 1);
    } else if (c[0] == 10) {  // Return
      g_typed = "";
    } else if (g_typed.length() < 36) {
      g_typed += c;
    }
  }
  // The mouse: its position in the window and the two buttons (1 held).
  inp_mouse_state(g_mouse_x, g_mouse_y, g_left, g_right);
}

void draw() {
  gfx_set_font(0, 1.0);  // the default font (smalfont.png, loaded at the start)
  gfx_print("Keys held:", 20, 20, 0);
  gfx_print(g_held, 190, 20, 0);
  for (const KeyBox& k : kBoxes) {
    gfx_draw_rect(k.x, k.y, k.width, 34, inp_key(k.code) ? TMX_GREEN : TMX_DARK_GREY);
    gfx_print(k.label, k.x + 8, k.y + 9, 0);
  }

  gfx_print("Typed:", 20, 150, 0);
  gfx_draw_rect(20, 174, 600, 30, gfx_rgb(30, 30, 60));
  gfx_print(g_typed + "_", 28, 182, 0);

  gfx_print(BasicString("Mouse at ") + g_mouse_x + ", " + g_mouse_y, 20, 230, 0);
  gfx_draw_rect(20, 260, 80, 50, g_left ? TMX_RED : TMX_DARK_GREY);
  gfx_print("Left", 28, 278, 0);
  gfx_draw_rect(110, 260, 80, 50, g_right ? TMX_RED : TMX_DARK_GREY);
  gfx_print("Right", 114, 278, 0);

  // A cross where the mouse is.
  gfx_draw_line(g_mouse_x - 12, g_mouse_y, g_mouse_x + 12, g_mouse_y, TMX_YELLOW);
  gfx_draw_line(g_mouse_x, g_mouse_y - 12, g_mouse_x, g_mouse_y + 12, TMX_YELLOW);
  gfx_set_pixel(g_mouse_x, g_mouse_y, TMX_WHITE);
}

void write_state(std::FILE* out) {
  std::fprintf(out, "{\"typed\":\"%s\",\"held\":\"%s\",\"mouse\":[%d,%d],\"left\":%d,\"right\":%d}", g_typed.c_str(),
               g_held.c_str(), g_mouse_x, g_mouse_y, g_left, g_right);
}

double main_routine() {
  sys_set_state_writer(write_state);
  gfx_clear_screen(gfx_rgb(20, 20, 28));
  for (;;) {
    read_input();
    draw();
    sys_show_screen();
  }
}

const SubEntry subs[] = {{nullptr, nullptr}};

}  // namespace

int main(int argc, char** argv) { return run_program(argc, argv, TamblixProgram{settings, main_routine, subs}); }
