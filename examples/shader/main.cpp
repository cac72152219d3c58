// Shader: five stars glow and pulse. The glow is made by a small fragment
// shader (glow.frag); the program only tells it how strong the glow is now,
// through the uniform `pulse`, before each star is drawn.
//
// Space switches the shader off and on, to compare. Escape ends the program.
#include <tamblix.h>

namespace {

constexpr int kStarSlot = 1;    // sprite slot of star.png (64 x 64, transparent around the star)
constexpr int kGlowShader = 0;  // shader slot 0..254
constexpr int kStars = 5;

int g_frame = 0;
int g_shader_built = 0;
bool g_shader_on = true;

void write_state(std::FILE* out) {
  std::fprintf(out, "{\"shader_built\": %d, \"shader_on\": %d}\n", g_shader_built, g_shader_on ? 1 : 0);
}

void settings() {
  g_program_settings.width = 640;
  g_program_settings.height = 360;
  g_program_settings.frameRate = 60;
  rt_app_name() = "Glowing stars";
}

double main_routine() {
  sys_set_state_writer(write_state);
  gfx_load_sprite("Media/star.png", kStarSlot);
  // A vertex and a fragment shader make one shader program in slot 0.
  // 1 when it was built; 0 when the graphics driver has no shaders or the
  // source has a mistake (with debug on, the compiler's messages go to the
  // debug output). The program still runs then: the stars just do not glow.
  g_shader_built = gfx_load_shader(kGlowShader, "Media/glow.vert", "Media/glow.frag");
  if (!g_shader_built) log_append("shader: the glow shader was not built; the stars are drawn plain\n");

  gfx_clear_screen(0x301808);  // dark blue (colours are 0xBBGGRR)
  bool space_was_down = false;

  for (;;) {
    ++g_frame;
    bool space_down = inp_key(TMX_KEY_SPACE) != 0;
    if (space_down && !space_was_down) g_shader_on = !g_shader_on;
    space_was_down = space_down;

    // Every frame starts on the fixed pipeline, so the shader is chosen anew.
    gfx_use_shader(g_shader_on ? kGlowShader : -1);
    for (int i = 0; i < kStars; ++i) {
      // Each star pulses at its own phase: 0 (no glow) .. 1 (full glow).
      // The frame count, not the clock, drives it, so a replay shows the
      // same picture every time.
      double pulse = 0.5 + 0.5 * rt_sin(g_frame * 4.0 + i * 72.0);
      // The uniform belongs to the shader in use and holds until it is set again.
      gfx_set_shader_float("pulse", pulse);
      // Twice the size (128 x 128), turning slowly. The sprite turns about
      // its centre, which is (x + 32, y + 32) for this 64 x 64 picture.
      gfx_rotozoom_sprite(kStarSlot, 48 + i * 120, 148, g_frame * 0.5, 2.0);
    }
    gfx_use_shader(-1);  // the text below without the glow

    gfx_set_font(0, 2);
    gfx_print(g_shader_on ? "glow shader on  (Space: off)" : "glow shader off  (Space: on)", 10, 10, 1);
    sys_show_screen();
  }
}

const SubEntry subs[] = {{nullptr, nullptr}};

}  // namespace

int main(int argc, char** argv) { return run_program(argc, argv, TamblixProgram{settings, main_routine, subs}); }
