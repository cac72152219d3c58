// Joystick: the stick's two axes, the hat (the digital direction pad) and
// the buttons of joystick 0, drawn as they are read every frame. A dot
// moves with the stick like a game's hero would.
//   Escape  ends the program (sys_show_screen does that by itself)
// Without a joystick the window says so. Joysticks count from 0; the engine
// reads them at every sys_show_screen.
#include <tamblix.h>

namespace {

constexpr int kWidth = 640, kHeight = 480;
constexpr int kJoy = 0;       // the first joystick
constexpr int kButtons = 12;  // buttons drawn (a joystick has up to 32)

// The dot the stick moves, and what the test compares at the end.
double g_dot_x = 480, g_dot_y = 240;
double g_x = 0, g_y = 0;
int g_hat_x = 0, g_hat_y = 0;
unsigned g_buttons = 0;  // bit b set: button b held

void settings() {
  g_program_settings.width = kWidth;
  g_program_settings.height = kHeight;
  g_program_settings.frameRate = 60;
  rt_app_name() = "Joystick";
}

// The stick: a square with a cross-hair at (x, y), each -1..1 (right and down
// are positive).
void draw_stick(int cx, int cy) {
  const int half = 80;
  gfx_draw_rect(cx - half, cy - half, 2 * half, 2 * half, TMX_DARK_GREY);
  gfx_draw_line(cx - half, cy, cx + half, cy, TMX_WHITE);
  gfx_draw_line(cx, cy - half, cx, cy + half, TMX_WHITE);
  const int px = cx + static_cast<int>(g_x * half), py = cy + static_cast<int>(g_y * half);
  gfx_draw_rect(px - 6, py - 6, 12, 12, TMX_YELLOW);
}

// The hat: a 3 x 3 pad whose lit square is the direction (-1, 0, 1 each way).
void draw_hat(int cx, int cy) {
  for (int dy = -1; dy <= 1; ++dy) {
    for (int dx = -1; dx <= 1; ++dx) {
      const bool lit = dx == g_hat_x && dy == g_hat_y;
      gfx_draw_rect(cx + dx * 34 - 15, cy + dy * 34 - 15, 30, 30, lit ? TMX_GREEN : TMX_DARK_GREY);
    }
  }
}

// The buttons: one box each, red while held.
void draw_buttons(int x, int y) {
  for (int b = 0; b < kButtons; ++b) {
    const bool held = (g_buttons >> b) & 1u;
    gfx_draw_rect(x + b * 48, y, 40, 40, held ? TMX_RED : TMX_DARK_GREY);
    gfx_print(BasicString(b), x + b * 48 + 4, y + 12, 0);
  }
}

void write_state(std::FILE* out) {
  std::fprintf(out, "{\"x\":%.3f,\"y\":%.3f,\"hat_x\":%d,\"hat_y\":%d,\"buttons\":%u,\"dot_x\":%.1f,\"dot_y\":%.1f}",
               g_x, g_y, g_hat_x, g_hat_y, g_buttons, g_dot_x, g_dot_y);
}

double main_routine() {
  sys_set_state_writer(write_state);
  gfx_clear_screen(gfx_rgb(24, 24, 24));
  gfx_set_font(0, 1.0);  // the default font (smalfont.png, loaded at the start)
  for (;;) {
    if (inp_joy_count() <= kJoy) {
      gfx_print("No joystick found.", 20, 20, 0);
      sys_show_screen();
      continue;
    }
    // The axes as numbers -1..1, the hat as -1, 0 or 1 each way, the
    // buttons as 1 (held) or 0.
    g_x = inp_joy_x(kJoy);
    g_y = inp_joy_y(kJoy);
    g_hat_x = inp_joy_digi_x(kJoy);
    g_hat_y = inp_joy_digi_y(kJoy);
    g_buttons = 0;
    for (int b = 0; b < 32; ++b) {
      if (inp_joy_button(kJoy, b)) g_buttons |= 1u << b;
    }
    // A stick rests near the middle but rarely exactly there: small values
    // (the dead zone) do not move the dot.
    if (g_x > 0.15 || g_x < -0.15) g_dot_x += 4 * g_x;
    if (g_y > 0.15 || g_y < -0.15) g_dot_y += 4 * g_y;
    // The hat moves it a pixel at a time.
    g_dot_x += g_hat_x;
    g_dot_y += g_hat_y;
    // The dot stays in its box.
    if (g_dot_x < 405) g_dot_x = 405;
    if (g_dot_x > 615) g_dot_x = 615;
    if (g_dot_y < 125) g_dot_y = 125;
    if (g_dot_y > 275) g_dot_y = 275;

    // The name the device gives (a replayed joystick has none).
    const BasicString name = inp_joy_name(kJoy);
    gfx_print(name.empty() ? BasicString("Joystick 0") : name, 20, 20, 0);
    gfx_print("Stick", 20, 70, 0);
    draw_stick(120, 200);
    gfx_print("Hat", 260, 70, 0);
    draw_hat(300, 200);
    draw_buttons(28, 360);
    gfx_draw_rect(400, 120, 220, 160, gfx_rgb(30, 40, 70));
    gfx_draw_rect(static_cast<int>(g_dot_x) - 5, static_cast<int>(g_dot_y) - 5, 10, 10, TMX_YELLOW);
    sys_show_screen();
  }
}

const SubEntry subs[] = {{nullptr, nullptr}};

}  // namespace

int main(int argc, char** argv) { return run_program(argc, argv, TamblixProgram{settings, main_routine, subs}); }
