// Star catcher: the small complete game that the guide "Your first game"
// builds step by step. Stars fall from the sky; the hero catches them for
// points. Every star that reaches the ground costs a life; after the third
// the game is over and the best score is kept in a file. Enter plays again.
//
// Keys: Left and Right move the hero, Enter starts a new game after the
// game is over, Escape ends the program.
//
// The comments "// [name]" mark the parts the guide shows.
#include <tamblix.h>

namespace {

// [constants]
constexpr int kWidth = 640, kHeight = 400;  // window size in pixels: the background's

// Slots: the engine keeps pictures, sounds and fonts in numbered slots.
constexpr int kHeroSlot = 1;    // sprite slot: the hero's frames
constexpr int kStarSlot = 2;    // sprite slot: the star's frames
constexpr int kCatchSound = 1;  // sound slot: a star caught
constexpr int kMissSound = 2;   // sound slot: a star lost
constexpr int kFont = 1;        // font slot

constexpr int kGroundY = 390;  // the hero stands on this line
constexpr int kHeroSpeed = 5;  // pixels per frame
constexpr int kMaxStars = 8;   // stars falling at the same time
constexpr int kStartLives = 3;
const char* const kBestFile = "best.txt";
// [constants]

// [state]
struct Star {
  bool falling;  // false: this entry is free
  double x, y;   // top-left corner of the 32 x 32 picture
  double speed;  // pixels per frame
};

Star g_stars[kMaxStars];
int g_hero_x = kWidth / 2 - 16;  // left edge of the 32-pixel-wide hero
bool g_facing_right = true;
int g_step = 0;   // frames spent walking, for the run cycle
int g_frame = 0;  // frames since the game started
int g_score = 0, g_lives = kStartLives, g_best = 0;
int g_caught = 0, g_missed = 0;
bool g_game_over = false;
bool g_enter_was_down = false;
// [state]

// [settings]
// Called by the engine before the window opens.
void settings() {
  g_program_settings.width = kWidth;
  g_program_settings.height = kHeight;
  g_program_settings.frameRate = 60;  // sys_show_screen waits so each frame lasts 1/60 s
  rt_app_name() = "Star catcher";     // the window's title
}
// [settings]

// [state_writer]
// With --state-out FILE the engine calls this at the end; the tests compare
// these values.
void write_state(std::FILE* out) {
  std::fprintf(out, "{\"score\": %d, \"lives\": %d, \"best\": %d, \"caught\": %d, \"missed\": %d, \"game_over\": %d}\n",
               g_score, g_lives, g_best, g_caught, g_missed, g_game_over ? 1 : 0);
}
// [state_writer]

// [load]
void load_media() {
  // A 640 x 400 picture the engine draws first in every frame.
  gfx_load_background("Media/bkg.png");
  // The same image twice, cut into frames of different sizes: 32 x 64 for
  // the hero (row 0 faces left, row 1 right: frames 16..31) and 32 x 32 for
  // the star (the four frames 112..115 of a turning star).
  gfx_load_anim("Media/hero.png", kHeroSlot, 32, 64);
  gfx_load_anim("Media/hero.png", kStarSlot, 32, 32);
  // Each sound can play twice at the same time.
  snd_load("Media/Goal Get - Up.wav", kCatchSound, 2);
  snd_load("Media/Death 1.wav", kMissSound, 2);
  // A font image: 16 columns of characters.
  gfx_load_font("Media/Valk640.png", kFont);
}
// [load]

// [hero]
void move_hero() {
  bool walking = false;
  if (inp_key(TMX_KEY_LEFT) && g_hero_x > 0) {
    g_hero_x -= kHeroSpeed;
    g_facing_right = false;
    walking = true;
  }
  if (inp_key(TMX_KEY_RIGHT) && g_hero_x < kWidth - 32) {
    g_hero_x += kHeroSpeed;
    g_facing_right = true;
    walking = true;
  }
  g_step = walking ? g_step + 1 : 0;
}

void draw_hero() {
  // Frame 0 stands still; frames 1..7 are the run cycle, a new one every 3 frames.
  int frame = g_step == 0 ? 0 : 1 + (g_step / 3) % 7;
  if (g_facing_right) frame += 16;
  gfx_draw_anim(kHeroSlot, frame, g_hero_x, kGroundY - 64);
}
// [hero]

// [stars]
// A new star at a random place above the window; later stars fall faster.
void drop_star() {
  for (Star& s : g_stars) {
    if (s.falling) continue;
    s.falling = true;
    s.x = rt_rnd(kWidth - 32);  // rt_rnd(n): a whole number 0..n
    s.y = -32;
    s.speed = 2.0 + rt_rnd(10) / 10.0 + g_score / 100.0;
    return;
  }
}

void update_stars() {
  // A new star every 40 frames at first, every 15 at the most.
  int every = 40 - g_score / 20;
  if (every < 15) every = 15;
  if (g_frame % every == 0) drop_star();

  for (Star& s : g_stars) {
    if (!s.falling) continue;
    s.y += s.speed;
    // Caught: the star's box (a little smaller than its picture) touches the hero's.
    if (rt_box_collide(int(s.x) + 6, int(s.y) + 6, 20, 20, g_hero_x + 4, kGroundY - 56, 24, 56)) {
      s.falling = false;
      g_score += 10;
      ++g_caught;
      snd_play(kCatchSound, 0.0, 1.0);  // pan 0: centre; volume 1: full
    } else if (s.y > kGroundY) {
      s.falling = false;
      --g_lives;
      ++g_missed;
      snd_play(kMissSound, 0.0, 1.0);
    }
  }
}

void draw_stars() {
  // The four frames of the turning star, one after another and back.
  static const int kTurn[6] = {112, 113, 114, 115, 114, 113};
  for (const Star& s : g_stars)
    if (s.falling) gfx_draw_anim(kStarSlot, kTurn[(g_frame / 5) % 6], int(s.x), int(s.y));
}
// [stars]

// [text]
void draw_score() {
  gfx_set_font(kFont, 0.75);  // three quarters of the font image's size
  gfx_print("SCORE " + int_to_text(g_score), 12, 8, 1);
  BasicString lives = "LIVES " + int_to_text(g_lives);
  // Right-aligned: the text's width in pixels tells where it has to start.
  gfx_print(lives, kWidth - 12 - gfx_text_width(lives, 1), 8, 1);
}
// [text]

// [best]
// The best score is line 0 of best.txt, beside the program. A missing or
// damaged file gives 0 (to_int reads the leading digits, or 0).
int load_best() {
  BasicString line;
  if (sys_get_file_line(kBestFile, 0, line) != 0) return 0;  // no file yet
  int best = line.to_int();
  return best > 0 ? best : 0;
}

// Line files are written back when the program ends (or when another line
// file is used), so the score is safe even if the next game is never played.
void save_best() { sys_put_file_line(kBestFile, 0, int_to_text(g_best)); }
// [best]

// [new_game]
void new_game() {
  for (Star& s : g_stars) s.falling = false;
  g_score = 0;
  g_lives = kStartLives;
  g_frame = 0;
  g_game_over = false;
}
// [new_game]

// [game_over]
void end_game() {
  g_game_over = true;
  if (g_score > g_best) {
    g_best = g_score;
    save_best();
  }
}

void draw_game_over() {
  gfx_draw_rect(120, 100, 400, 180, 0x301010);  // a dark blue panel (colours are 0xBBGGRR)
  gfx_set_font(kFont, 1.0);
  const BasicString title = "GAME OVER";
  gfx_print(title, (kWidth - gfx_text_width(title, 1)) / 2, 120, 1);
  gfx_set_font(kFont, 0.75);
  const BasicString best = "BEST " + int_to_text(g_best);
  gfx_print(best, (kWidth - gfx_text_width(best, 1)) / 2, 180, 1);
  const BasicString again = "ENTER: PLAY AGAIN";
  gfx_print(again, (kWidth - gfx_text_width(again, 1)) / 2, 230, 1);
}

// True once per press of Enter.
bool enter_pressed() {
  bool down = inp_key(TMX_KEY_RETURN) != 0;
  bool pressed = down && !g_enter_was_down;
  g_enter_was_down = down;
  return pressed;
}
// [game_over]

// [main]
double main_routine() {
  sys_set_state_writer(write_state);
  load_media();
  g_best = load_best();
  new_game();

  for (;;) {
    // 1. Update the game.
    if (!g_game_over) {
      ++g_frame;
      move_hero();
      update_stars();
      if (g_lives <= 0) end_game();
    } else if (enter_pressed()) {
      new_game();
    }

    // 2. Draw it (the background is already there).
    draw_stars();
    draw_hero();
    draw_score();
    if (g_game_over) draw_game_over();

    // 3. Show the frame; the engine reads the keys, waits for the next
    //    frame's time and ends the program when Escape is down.
    sys_show_screen();
  }
}
// [main]

const SubEntry subs[] = {{nullptr, nullptr}};

}  // namespace

// [entry]
int main(int argc, char** argv) { return run_program(argc, argv, TamblixProgram{settings, main_routine, subs}); }
// [entry]
