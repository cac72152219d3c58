// Sound: sound effects played with a pan (left to right) and a volume, and
// music that plays, pauses and stops.
//   1, 2, 3       play a sound effect
//   Left / Right  move the pan: -1 is all left, 0 the middle, 1 all right
//   Up / Down     louder / softer: 0 is silent, 1 full volume
//   M             start the music (looping) or stop it
//   P             pause or resume the music
//   Escape        ends the program (sys_show_screen does that by itself)
// The window shows the settings; text uses the default font of font slot 0
// (smalfont.png in the program's Media folder, loaded at the start).
#include <tamblix.h>

namespace {

constexpr int kWidth = 640, kHeight = 480;

// The sound effects: slots 0..4095, each loaded from a WAV file.
struct Effect {
  int key;           // the key that plays it
  const char* file;  // in Media/ beside the program
  const char* label;
};
const Effect kEffects[] = {
    {TMX_KEY_1, "Media/Jump Hup High 1.wav", "1  jump"},
    {TMX_KEY_2, "Media/Goal Get - Up.wav", "2  goal"},
    {TMX_KEY_3, "Media/Obstacle Hits Floor 1.wav", "3  crash"},
};
constexpr int kEffectCount = 3;

double g_pan = 0.0;     // -1..1
double g_volume = 0.8;  // 0..1
bool g_music_on = false, g_music_paused = false;
int g_plays = 0;         // sounds started
int g_not_played = 0;    // snd_play found no free voice or no sound device
int g_last_effect = -1;  // the effect played last, for the highlight

void settings() {
  g_program_settings.width = kWidth;
  g_program_settings.height = kHeight;
  g_program_settings.frameRate = 60;
  rt_app_name() = "Sound";
}

// True on the frame a key goes down (held keys do not repeat).
bool pressed(int key) {
  static bool was_down[256] = {};
  const bool down = inp_key(key) != 0;
  const bool result = down && !was_down[key];
  was_down[key] = down;
  return result;
}

void handle_keys() {
  for (int i = 0; i < kEffectCount; ++i) {
    if (!pressed(kEffects[i].key)) continue;
    // snd_play returns the channel it plays on (slot * 256 + voice), or -1
    // when it could not play.
    const int channel = snd_play(i, g_pan, g_volume);
    if (channel >= 0)
      ++g_plays;
    else
      ++g_not_played;
    g_last_effect = i;
  }
  if (pressed(TMX_KEY_LEFT) && g_pan > -1.0) g_pan -= 0.25;
  if (pressed(TMX_KEY_RIGHT) && g_pan < 1.0) g_pan += 0.25;
  if (pressed(TMX_KEY_UP) && g_volume < 1.0) g_volume += 0.1;
  if (pressed(TMX_KEY_DOWN) && g_volume > 0.05) g_volume -= 0.1;
  if (g_volume > 1.0) g_volume = 1.0;
  if (g_volume < 0.05) g_volume = 0.0;
  if (pressed(TMX_KEY_M)) {
    if (g_music_on) {
      mus_stop();
    } else {
      mus_play("Media/music.mp3", 1);  // 1: loop at the end
    }
    g_music_on = !g_music_on;
    g_music_paused = false;
  }
  // The program keeps its own paused flag: paused music is still loaded.
  if (pressed(TMX_KEY_P) && g_music_on) {
    g_music_paused = !g_music_paused;
    mus_pause(g_music_paused ? 1 : 0);
  }
}

void label(const BasicString& text, int x, int y) { gfx_print(text, x, y, 1); }

void draw() {
  gfx_set_font(0, 1.0);
  label("Sound effects", 20, 20);
  for (int i = 0; i < kEffectCount; ++i) {
    const int y = 60 + i * 30;
    if (i == g_last_effect) gfx_draw_rect(16, y - 4, 200, 24, gfx_rgb(60, 60, 120));
    label(kEffects[i].label, 24, y);
  }
  label(BasicString("played: ") + g_plays, 260, 60);

  // The pan as a slider from L to R.
  label("Pan", 20, 180);
  gfx_draw_line(120, 188, 520, 188, TMX_GREY);
  const int knob = 320 + static_cast<int>(g_pan * 200);
  gfx_draw_rect(knob - 6, 178, 12, 20, TMX_YELLOW);
  label("L", 100, 180);
  label("R", 530, 180);

  // The volume as a bar.
  label("Volume", 20, 240);
  gfx_draw_rect(120, 240, 400, 16, gfx_rgb(50, 50, 50));
  gfx_draw_rect(120, 240, static_cast<int>(g_volume * 400 + 0.5), 16, TMX_GREEN);

  // The music.
  label("Music", 20, 320);
  const char* state = !g_music_on ? "stopped" : g_music_paused ? "paused" : "playing";
  label(state, 120, 320);
  gfx_draw_rect(300, 316, 24, 24, !g_music_on ? TMX_GREY : g_music_paused ? TMX_ORANGE : TMX_GREEN);

  gfx_set_font(0, 0.75);
  label("1 2 3 play   Left Right pan   Up Down volume   M music   P pause   Esc end", 20, 450);
}

void write_state(std::FILE* out) {
  std::fprintf(out, "{\"pan\":%g,\"volume\":%.2f,\"music\":\"%s\",\"plays\":%d,\"not_played\":%d}", g_pan, g_volume,
               !g_music_on      ? "stopped"
               : g_music_paused ? "paused"
                                : "playing",
               g_plays, g_not_played);
}

double main_routine() {
  sys_set_state_writer(write_state);
  gfx_clear_screen(gfx_rgb(20, 20, 30));
  // Each effect may sound twice at once (a third press while two still
  // play finds no free voice).
  for (int i = 0; i < kEffectCount; ++i) snd_load(kEffects[i].file, i, 2);
  for (;;) {
    handle_keys();
    draw();
    sys_show_screen();
  }
}

const SubEntry subs[] = {{nullptr, nullptr}};

}  // namespace

int main(int argc, char** argv) { return run_program(argc, argv, TamblixProgram{settings, main_routine, subs}); }
