// Sprites: pictures loaded from a file into numbered slots and drawn whole,
// frame by frame (animation), larger, turned and mirrored. The picture is
// the game's hero atlas: 512 x 256 pixels holding frames of 32 x 64 pixels,
// 16 to a row; the top row faces left, the second row faces right.
//   Left / Right  run the hero along the floor
//   Escape        ends the program (sys_show_screen does that by itself)
#include <tamblix.h>

namespace {

constexpr int kWidth = 640, kHeight = 480;

// Sprite slots: numbers the program chooses for its pictures.
constexpr int kAtlasSlot = 1;  // the whole picture
constexpr int kHeroSlot = 2;   // the same picture cut into frames

// Frames of the hero atlas (frame number = row * 16 + column).
constexpr int kFramesPerRow = 16;
constexpr int kFrameWidth = 32, kFrameHeight = 64;
constexpr int kStand = 0;     // standing
constexpr int kRunFirst = 1;  // the run cycle: frames 1..7
constexpr int kRunFrames = 7;
constexpr int kTumble = 10;                  // curled into a ball
constexpr int kFacingRight = kFramesPerRow;  // add to a frame for the right-facing row

constexpr int kFloorY = 440;  // the hero's feet stand here

// The hero, moved by the arrow keys.
int g_hero_x = 300;
bool g_facing_right = true;
int g_run_frame = 0;  // 0..6: the step of the run cycle
int g_steps = 0;      // frames spent running

void settings() {
  g_program_settings.width = kWidth;
  g_program_settings.height = kHeight;
  g_program_settings.frameRate = 60;
  rt_app_name() = "Sprites";
}

// Left and Right run; no key: stand. Counting frames (not reading the clock)
// keeps a replayed run the same on every machine.
void move_hero() {
  const bool left = inp_key(TMX_KEY_LEFT), right = inp_key(TMX_KEY_RIGHT);
  if (left != right) {
    g_facing_right = right;
    g_hero_x += right ? 3 : -3;
    if (g_hero_x < 0) g_hero_x = 0;
    if (g_hero_x > kWidth - kFrameWidth) g_hero_x = kWidth - kFrameWidth;
    ++g_steps;
    // A new step of the run cycle every 4 frames.
    g_run_frame = (g_steps / 4) % kRunFrames;
  } else {
    g_steps = 0;
  }
}

int hero_frame() {
  const bool running = g_steps > 0;
  const int frame = running ? kRunFirst + g_run_frame : kStand;
  return frame + (g_facing_right ? kFacingRight : 0);
}

// The whole atlas at half size in the top-left corner, with a yellow box
// around the frame the hero shows now.
void draw_atlas() {
  gfx_draw_sprite_scaled(kAtlasSlot, 10, 10, 256, 128);
  const int frame = hero_frame();
  const int x = 10 + (frame % kFramesPerRow) * kFrameWidth / 2;
  const int y = 10 + (frame / kFramesPerRow) * kFrameHeight / 2;
  const int w = kFrameWidth / 2, h = kFrameHeight / 2;
  gfx_draw_line(x, y, x + w, y, TMX_YELLOW);
  gfx_draw_line(x + w, y, x + w, y + h, TMX_YELLOW);
  gfx_draw_line(x + w, y + h, x, y + h, TMX_YELLOW);
  gfx_draw_line(x, y + h, x, y, TMX_YELLOW);
}

// One frame drawn in several ways.
void draw_showcase(int tick) {
  // As it is: gfx_draw_anim draws one frame at its own size.
  gfx_draw_anim(kHeroSlot, kStand + kFacingRight, 320, 40);
  // Mirrored: a negative width draws the frame from right to left. The
  // right-facing frame, mirrored, looks like the atlas's own left-facing one
  // drawn beside it.
  gfx_stretch_anim(kHeroSlot, kStand + kFacingRight, 370 + kFrameWidth, 40, -kFrameWidth, kFrameHeight);
  gfx_draw_anim(kHeroSlot, kStand, 410, 40);
  // Scaled: twice and three times the size.
  gfx_stretch_anim(kHeroSlot, kStand + kFacingRight, 460, 10, 2 * kFrameWidth, 2 * kFrameHeight);
  gfx_stretch_anim(kHeroSlot, kStand + kFacingRight, 540, 10, 3 * kFrameWidth, 3 * kFrameHeight);
  // Turned: the tumble frame spins about its centre, 5 degrees a frame
  // (clockwise), at 1.5 times its size.
  gfx_rotozoom_anim(kHeroSlot, kTumble + kFacingRight, 150, 220, tick * 5.0, 1.5);
}

// The values the test compares at the end (--state-out).
void write_state(std::FILE* out) {
  std::fprintf(out, "{\"hero_x\":%d,\"facing_right\":%s,\"frame\":%d}", g_hero_x, g_facing_right ? "true" : "false",
               hero_frame());
}

double main_routine() {
  sys_set_state_writer(write_state);
  gfx_clear_screen(gfx_rgb(40, 44, 60));
  // The whole picture in one slot, and the same file cut into frames of
  // 32 x 64 in another. Paths are relative to the program's folder.
  gfx_load_sprite("Media/hero.png", kAtlasSlot);
  gfx_load_anim("Media/hero.png", kHeroSlot, kFrameWidth, kFrameHeight);
  for (int tick = 0;; ++tick) {
    move_hero();
    draw_atlas();
    draw_showcase(tick);
    gfx_draw_rect(0, kFloorY, kWidth, kHeight - kFloorY, gfx_rgb(70, 60, 50));
    gfx_draw_anim(kHeroSlot, hero_frame(), g_hero_x, kFloorY - kFrameHeight);
    sys_show_screen();
  }
}

const SubEntry subs[] = {{nullptr, nullptr}};

}  // namespace

int main(int argc, char** argv) { return run_program(argc, argv, TamblixProgram{settings, main_routine, subs}); }
