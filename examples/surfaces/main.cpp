// Surfaces: a small pixel-art scene is drawn into an off-screen surface of
// 160 x 120 pixels, and that surface is then drawn onto the window three
// times as large, with hard square pixels.
//
// Keys: Left and Right walk the hero, S switches between sharp and smooth
// scaling, Escape ends the program.
#include <tamblix.h>

namespace {

// The low-resolution picture and how much larger it appears in the window.
constexpr int kLowWidth = 160, kLowHeight = 120, kScale = 3;

// Sprite slots. The surface's picture lives in a sprite slot like any image.
constexpr int kHeroSlot = 1, kSurfaceSlot = 2;
// Surface numbers are separate from sprite slots: 0..31.
constexpr int kSurface = 0;

// Colours are 0xBBGGRR: the red part is the lowest byte.
constexpr int kSky = 0xE0B070, kSun = 0x40E0FF, kHill = 0x308040, kFarHill = 0x60A070, kGround = 0x205070;

// What the program remembers between frames.
int g_hero_x = 60;  // hero's left edge in low-resolution pixels
bool g_facing_right = true;
int g_step = 0;       // counts frames while walking, for the run cycle
bool g_sharp = true;  // sharp (nearest pixel) or smooth scaling
bool g_s_was_down = false;
int g_surface_made = 0;  // what gfx_create_screen answered

// Values the test reads back with --state-out.
void write_state(std::FILE* out) {
  std::fprintf(out, "{\"surface_made\": %d, \"hero_x\": %d, \"facing_right\": %d, \"sharp\": %d}\n", g_surface_made,
               g_hero_x, g_facing_right ? 1 : 0, g_sharp ? 1 : 0);
}

void settings() {
  g_program_settings.width = kLowWidth * kScale;
  g_program_settings.height = kLowHeight * kScale;
  g_program_settings.frameRate = 60;
  rt_app_name() = "Surfaces";
}

// Everything here is drawn in the surface's own small pixels.
void draw_scene() {
  gfx_draw_rect(0, 0, kLowWidth, kLowHeight, kSky);
  gfx_draw_rect(120, 14, 16, 16, kSun);
  // Hills made of stacked rectangles: a staircase outline looks "pixel art".
  for (int i = 0; i < 8; ++i) {
    gfx_draw_rect(10 + i * 4, 70 - i * 3, 64 - i * 8, 4 + i * 3, kFarHill);
    gfx_draw_rect(80 + i * 5, 80 - i * 3, 70 - i * 10, 4 + i * 3, kHill);
  }
  gfx_draw_rect(0, 96, kLowWidth, kLowHeight - 96, kGround);

  // The hero atlas has 32 x 64 frames: row 0 faces left, row 1 (frames
  // 16..31) faces right; frame 0 stands, frames 1..7 run. Drawn at half
  // size, 16 x 32 low-resolution pixels.
  int frame = (g_step == 0) ? 0 : 1 + (g_step / 4) % 7;
  if (g_facing_right) frame += 16;
  gfx_stretch_anim(kHeroSlot, frame, g_hero_x, 96 - 32, 16, 32);
}

double main_routine() {
  sys_set_state_writer(write_state);
  gfx_load_anim("Media/hero.png", kHeroSlot, 32, 64);

  // Surface 0 gets a 160 x 120 picture, kept in sprite slot 2.
  g_surface_made = gfx_create_screen(kSurface, kSurfaceSlot, kLowWidth, kLowHeight);
  if (!g_surface_made) log_append("surfaces: no off-screen surface; nothing to scale\n");

  for (;;) {
    // Walking.
    bool walking = false;
    if (inp_key(TMX_KEY_LEFT) && g_hero_x > 0) {
      --g_hero_x;
      g_facing_right = false;
      walking = true;
    }
    if (inp_key(TMX_KEY_RIGHT) && g_hero_x < kLowWidth - 16) {
      ++g_hero_x;
      g_facing_right = true;
      walking = true;
    }
    g_step = walking ? g_step + 1 : 0;

    // S switches the scaling once per press, not once per frame.
    bool s_down = inp_key(TMX_KEY_S) != 0;
    if (s_down && !g_s_was_down) g_sharp = !g_sharp;
    g_s_was_down = s_down;

    // 1. Draw into the surface: everything goes there until gfx_use_screen(-1).
    gfx_use_screen(kSurface);
    draw_scene();

    // 2. Back to the window, and draw the surface's sprite three times as large.
    gfx_use_screen(-1);
    // Sharp scaling repeats each pixel; smooth scaling blends neighbours.
    // The engine turns smoothing back on at every frame's start.
    gfx_smooth_shading(g_sharp ? 0 : 1);
    gfx_draw_sprite_scaled(kSurfaceSlot, 0, 0, kLowWidth * kScale, kLowHeight * kScale);

    // 3. Text is drawn straight onto the window, at full resolution.
    gfx_set_font(0, 2);
    gfx_print(g_sharp ? "sharp x3  (S: smooth)" : "smooth x3  (S: sharp)", 8, 8, 1);

    sys_show_screen();  // Escape ends the program here
  }
}

const SubEntry subs[] = {{nullptr, nullptr}};

}  // namespace

int main(int argc, char** argv) { return run_program(argc, argv, TamblixProgram{settings, main_routine, subs}); }
